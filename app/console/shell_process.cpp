// The shell escape's process.

#include "app/console/shell_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/console/terminal_signals.h"

namespace dravo {
namespace {

// Waits for the shell. After an ending signal it has 2 s to end, then it is
// killed.
void WaitForShell(pid_t child) {
  constexpr int kGraceMs = 2000;
  constexpr int kStepMs = 20;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, 0);
    if (done == child || (done < 0 && errno != EINTR)) return;
    if (g_signalDuringShell != 0) break;
  }
  for (int waited = 0; waited < kGraceMs; waited += kStepMs) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || done < 0) return;
    usleep(kStepMs * 1000);
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The program's handlers while the shell runs: Ctrl-C and Ctrl-\ are the
// shell's; SIGTERM and SIGHUP are passed on to it.
struct ShellSignals {
  struct sigaction interrupt {}, quit {}, terminate {}, hangup {};

  ShellSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
    struct sigaction pass {};
    pass.sa_handler = PassToShell;
    sigfillset(&pass.sa_mask);
    g_signalDuringShell = 0;
    sigaction(SIGTERM, &pass, &terminate);
    sigaction(SIGHUP, &pass, &hangup);
  }
  ShellSignals(const ShellSignals&) = delete;
  ShellSignals& operator=(const ShellSignals&) = delete;
  ~ShellSignals() {
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
    sigaction(SIGTERM, &terminate, nullptr);
    sigaction(SIGHUP, &hangup, nullptr);
  }
};

// The child: the signals as a shell expects them, then the shell; a failed
// exec is told through `report`.
[[noreturn]] void ExecShell(const char* shell, int report) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGTTOU, SIGTTIN}) {
    sigaction(signalNumber, &standard, nullptr);
  }
  execl(shell, shell, static_cast<char*>(nullptr));
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
  _exit(127);
}

// Starts the shell and waits for it; false with `failure` set when it
// could not start. The child reports a failed exec through a pipe; a
// successful exec closes it unseen.
bool StartAndWait(const std::string& shellPath, std::string& failure) {
  int report[2] = {-1, -1};
  if (pipe(report) != 0) return false;
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    ExecShell(shellPath.c_str(), report[1]);
  }
  close(report[1]);
  bool started = false;
  if (child > 0) {
    g_shellChild = child;
    if (g_signalDuringShell != 0) kill(child, g_signalDuringShell);  // came before it was known
    int error = 0;
    ssize_t got = 0;
    do {
      got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    started = got == 0;
    if (!started) failure = shellPath + ": " + std::strerror(error);
    WaitForShell(child);
    g_shellChild = 0;
  } else {
    failure = shellPath + ": " + std::strerror(errno);
  }
  close(report[0]);
  return started;
}

// Takes the terminal back in case the shell left another process group in
// the foreground.
void TakeTerminalBack() {
  sigset_t blockTtou, previous;
  sigemptyset(&blockTtou);
  sigaddset(&blockTtou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &blockTtou, &previous);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

std::string ShellPath(std::string& failure) {
  const char* variable = std::getenv("SHELL");
  const std::string shell = variable == nullptr || *variable == '\0' ? "/bin/sh" : variable;
  if (shell[0] == '/') return shell;
  if (shell.find('/') != std::string::npos) {
    failure = "SHELL=" + shell + " is a relative path; give the full path, e.g. /bin/sh";
    return {};
  }
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // never the working folder
    const std::string candidate = folder + "/" + shell;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  failure = shell + ": not found in the folders of PATH";
  return {};
}

bool RunShellProcess(const std::string& shellPath, std::string& failure) {
  bool started = false;
  {
    const ShellSignals signals;
    started = StartAndWait(shellPath, failure);
  }
  TakeTerminalBack();
  if (g_signalDuringShell != 0) {
    // The shell has ended; the terminal gets its modes from before the
    // program back, and the program ends as that signal asks.
    if (g_haveSavedModes != 0) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
    _exit(128 + g_signalDuringShell);
  }
  return started;
}

}  // namespace dravo
