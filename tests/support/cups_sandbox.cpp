// A private cupsd with one raw queue delivering to a listener of the test's
// own. See cups_sandbox.h.

#include "tests/support/cups_sandbox.h"

#include <cstdlib>
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Runs a throwaway cupsd for a test and captures what its queue delivers. Start writes the
// configuration into a new folder, starts the daemon, waits for its socket, opens a loopback
// listener and then lets lpadmin create a queue pointing at that listener. The order matters: the
// configuration needs the socket path, and the queue needs the listener's port. A job's bytes
// reach ListenLoop on its own thread, which queues them under the mutex for ReceivedBytes. Failed
// steps go through Fail, which collects the logs before Stop removes the folder.
extern char** environ;

namespace dravo::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The messages for a late socket and a late admin command spell out 15 s, so they must change
// together with these two values.
constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kAdminTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(20);

// The program `name` in /usr/sbin, /sbin or along PATH; empty when absent.
std::string FindProgram(const std::string& name) {
  // The system folders come first because the PATH of an ordinary user often leaves them out.
  std::vector<std::string> folders = {"/usr/sbin", "/sbin", "/usr/local/sbin"};
  if (const char* path = getenv("PATH")) {
    std::stringstream list(path);
    std::string folder;
    while (std::getline(list, folder, ':')) folders.push_back(folder);
  }
  for (const auto& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The environment of this process with CUPS_SERVER set to `server`.
std::vector<std::string> EnvironmentWith(const std::string& server) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // An inherited entry is dropped, not just followed by the new one, since a lookup in a list
    // with duplicates usually finds the first.
    if (std::strncmp(*e, "CUPS_SERVER=", 12) != 0) env.emplace_back(*e);
  }
  env.push_back("CUPS_SERVER=" + server);
  return env;
}

// The pointers lead into the given strings, so those must outlive the result and stay unchanged.
// The closing null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Starts `argv` with `env`, output appended to `logPath`; the child gets
// SIGTERM when this process dies. Returns the pid, or -1.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& logPath) {
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return -1;
  // Both arrays are built before the fork, because allocating memory in the child is not allowed
  // there.
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent id
    // reveals that case.
    if (getppid() != parent) _exit(126);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    execve(args[0], args.data(), envp.data());
    // Reached only when execve fails. Spawn has returned a valid pid by then, so the failure shows
    // up later as exit status 127.
    _exit(127);
  }
  close(log);
  return pid;
}

// Waits up to `timeout` for `pid`; its exit status, or -1 on timeout (the
// process is then still running).
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137 and cannot
    // pass for success.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return -2;
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(kPollStep);
  }
}

// Holds no more than count lines in memory while reading. A file that cannot be opened gives an
// empty text, and Log then omits that section.
std::string LastLines(const std::string& path, std::size_t count) {
  std::ifstream in(path);
  std::deque<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
    if (lines.size() > count) lines.pop_front();
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Flushing here brings a write error to light before the result is returned.
  return static_cast<bool>(out.flush());
}

}  // namespace

CupsSandbox::~CupsSandbox() { Stop(); }

bool CupsSandbox::Fail(const std::string& why) {
  why_ = "CUPS sandbox: " + why;
  // The log has to be read before Stop, which normally deletes the folder it is in.
  const std::string log = Log();
  if (!log.empty()) why_ += "\n" + log;
  Stop();
  return false;
}

std::string CupsSandbox::Log() const {
  if (folder_.empty()) return {};
  std::string out;
  const std::string daemonLog = LastLines(folder_ + "/log/error_log", 30);
  if (!daemonLog.empty()) out += "--- cupsd error_log (last lines)\n" + daemonLog;
  const std::string output = LastLines(folder_ + "/output.log", 30);
  if (!output.empty()) out += "--- cupsd and admin output\n" + output;
  return out;
}

bool CupsSandbox::WriteConfiguration() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log"}) {
    fs::create_directories(folder_ + "/" + sub, error);
    if (error) return Fail("cannot create " + folder_ + "/" + sub + ": " + error.message());
  }
  // The folder must be reachable for the job user; the temporary folder of
  // the jobs writable by it.
  chmod(folder_.c_str(), 0755);
  // The leading 1 is the sticky bit: everyone may create files here, but may not remove those of
  // other users.
  chmod((folder_ + "/spool/tmp").c_str(), 01777);

  std::string userName;
  std::string groupName;
  if (geteuid() == 0) {
    // cupsd refuses to run its jobs as root.
    if (getpwnam("lp") == nullptr || getgrnam("lp") == nullptr) return Fail("no lp user or group");
    userName = "lp";
    groupName = "lp";
  } else {
    // Without root rights cupsd cannot switch to another account, so its jobs run as the current
    // user and group.
    const passwd* me = getpwuid(geteuid());
    const group* mine = getgrgid(getegid());
    if (me == nullptr || mine == nullptr) return Fail("cannot name the current user and group");
    userName = me->pw_name;
    groupName = mine->gr_name;
  }

  // With abort-job a failed delivery ends that job, instead of being retried or stopping the
  // queue.
  const std::string cupsd =
      "# A private server for one test: one Unix socket, no network, no\n"
      "# authentication, every operation allowed to every local client.\n"
      "Listen " + socketPath_ + "\n"
      "LogLevel debug\n"
      "MaxLogSize 0\n"
      "Browsing No\n"
      "BrowseLocalProtocols none\n"
      "WebInterface No\n"
      "DefaultAuthType None\n"
      "DefaultEncryption Never\n"
      "ErrorPolicy abort-job\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
  const std::string files =
      "User " + userName + "\n"
      "Group " + groupName + "\n"
      "SystemGroup root\n"
      "ServerRoot " + folder_ + "/conf\n"
      "RequestRoot " + folder_ + "/spool\n"
      "TempDir " + folder_ + "/spool/tmp\n"
      "CacheDir " + folder_ + "/cache\n"
      "StateDir " + folder_ + "/state\n"
      "AccessLog " + folder_ + "/log/access_log\n"
      "ErrorLog " + folder_ + "/log/error_log\n"
      "PageLog " + folder_ + "/log/page_log\n";
  if (!WriteFile(folder_ + "/conf/cupsd.conf", cupsd) ||
      !WriteFile(folder_ + "/conf/cups-files.conf", files)) {
    return Fail("cannot write the configuration in " + folder_ + "/conf");
  }
  return true;
}

bool CupsSandbox::StartDaemon() {
  const std::string program = FindProgram("cupsd");
  if (program.empty()) return Fail("cupsd is not installed (Debian package cups-daemon)");
  // -f keeps cupsd in the foreground. Otherwise it would detach, and daemon_ would hold the pid of
  // a process that has already ended.
  daemon_ = Spawn({program, "-f", "-c", folder_ + "/conf/cupsd.conf", "-s", folder_ + "/conf/cups-files.conf"},
                  EnvironmentWith(socketPath_), folder_ + "/output.log");
  if (daemon_ < 0) return Fail("cannot start " + program + ": " + std::strerror(errno));
  return WaitForSocket();
}

// Waits until the daemon accepts connections on its socket.
bool CupsSandbox::WaitForSocket() {
  const auto end = Clock::now() + kStartTimeout;
  while (Clock::now() < end) {
    int status = 0;
    if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
      // waitpid has reaped the process, so its pid may be reused; clearing it keeps Stop from
      // signalling a stranger.
      daemon_ = -1;
      return Fail("cupsd ended at start (status " + std::to_string(status) + ")");
    }
    // Each attempt takes a new socket, since the state of one whose connect has failed is
    // unspecified.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
    const bool up = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (up) return true;
    std::this_thread::sleep_for(kPollStep);
  }
  return Fail("cupsd did not open " + socketPath_ + " within 15 s");
}

bool CupsSandbox::StartListener() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return Fail(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // 127.0.0.1 only
  address.sin_port = 0;                              // any free port
  socklen_t length = sizeof address;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 4) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return Fail(std::string("listener on 127.0.0.1: ") + std::strerror(errno));
  }
  port_ = ntohs(address.sin_port);
  // A previous Stop may have left this set, so it is cleared before the thread starts; otherwise
  // the loop would end at once.
  stopping_ = false;
  listener_ = std::thread([this] { ListenLoop(); });
  return true;
}

// Accepts connections one after another; each is read to its end and kept
// as one job's bytes.
void CupsSandbox::ListenLoop() {
  while (!stopping_) {
    pollfd waiting{listenFd_, POLLIN, 0};
    // The wait is cut into steps of 100 ms so that the thread notices stopping_ soon and Stop can
    // join it.
    if (poll(&waiting, 1, 100) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::string bytes;
    char buffer[4096];
    while (!stopping_) {
      pollfd data{fd, POLLIN, 0};
      const int ready = poll(&data, 1, 100);
      if (ready < 0) break;
      // Silence does not end a job, as the sender may pause; only a close, an error or Stop does.
      if (ready == 0) continue;
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;  // the sender has finished (or failed)
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    {
      // The lock covers only the hand-over, so a reader is never held up by a slow connection.
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(bytes));
    }
    arrived_.notify_all();
  }
}

// Runs one admin program against the private daemon, which it finds through CUPS_SERVER. A failure
// only sets why_ and leaves the daemon running; the caller decides whether to stop.
bool CupsSandbox::Command(const std::string& program, const std::vector<std::string>& args) {
  const std::string path = FindProgram(program);
  if (path.empty()) {
    why_ = "CUPS sandbox: " + program + " is not installed (Debian package cups-client)";
    return false;
  }
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, EnvironmentWith(socketPath_), folder_ + "/output.log");
  if (pid < 0) {
    why_ = "CUPS sandbox: cannot start " + path;
    return false;
  }
  const int status = WaitFor(pid, kAdminTimeout);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    why_ = "CUPS sandbox: " + program + " did not finish within 15 s";
    return false;
  }
  if (status != 0) {
    why_ = "CUPS sandbox: " + program + " failed with status " + std::to_string(status);
    return false;
  }
  return true;
}

bool CupsSandbox::Start() {
  Stop();
  why_.clear();
  char pattern[] = "/tmp/dravo-cups.XXXXXX";  // short: a socket path has at most 107 bytes
  if (mkdtemp(pattern) == nullptr) return Fail(std::string("mkdtemp: ") + std::strerror(errno));
  folder_ = pattern;
  socketPath_ = folder_ + "/cups.sock";
  if (!WriteConfiguration() || !StartDaemon() || !StartListener()) return false;
  const std::string device = "socket://127.0.0.1:" + std::to_string(port_);
  // After -p, -E enables the queue and lets it accept jobs; placed before it, the option would ask
  // for encryption instead. The second command makes the queue the default.
  if (!Command("lpadmin", {"-p", kQueueName, "-E", "-v", device}) ||
      !Command("lpadmin", {"-d", kQueueName})) {
    // Command has already put the prefix in front and Fail adds it again, so it is cut off here.
    return Fail(why_.substr(std::strlen("CUPS sandbox: ")));
  }
  return true;
}

// Each part is released only if it is held, so repeated calls and a half-finished Start are fine.
// The thread is joined before its socket is closed, or it could poll a descriptor number that has
// been reused.
void CupsSandbox::Stop() {
  if (listener_.joinable()) {
    stopping_ = true;
    listener_.join();
  }
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
  }
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    if (WaitFor(daemon_, kStopTimeout) == -1) {
      kill(daemon_, SIGKILL);
      waitpid(daemon_, nullptr, 0);
    }
    daemon_ = -1;
  }
  // With the variable set, to any value, the folder stays on disk for inspection.
  if (!folder_.empty() && getenv("DRAVO_KEEP_CUPS_SANDBOX") == nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

// Takes out the oldest job, so each is handed over once. One that has already arrived is returned
// without waiting; nullopt means none came in time.
std::optional<std::string> CupsSandbox::ReceivedBytes(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [this] { return !jobs_.empty(); })) return std::nullopt;
  std::string bytes = std::move(jobs_.front());
  jobs_.pop_front();
  return bytes;
}

}  // namespace dravo::testing

// Only the exact values count: CI=true or DRAVO_REQUIRE_CUPS=1, but not CI=1. The null checks come
// first because a std::string cannot be built from a null pointer.
bool CupsSandboxRequired() {
  const char* ci = std::getenv("CI");
  const char* required = std::getenv("DRAVO_REQUIRE_CUPS");
  return (ci != nullptr && std::string(ci) == "true") ||
         (required != nullptr && std::string(required) == "1");
}
