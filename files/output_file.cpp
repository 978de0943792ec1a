// The output: a regular file complete or absent (a temporary file renamed
// into place), anything else written in place.

#include "files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace dravo {
namespace {

// Written in blocks of this many bytes, the stop test asked between them.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// The most symbolic links followed (the system's own limit).
constexpr int kMaxLinks = 40;

bool Failure(std::string& reason, int error) {
  reason = std::strerror(error);
  return false;
}

WriteOutcome WriteAll(int fd, const std::string& bytes, std::string& reason,
                      const std::function<bool()>& stopped) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (stopped && stopped()) return WriteOutcome::Stopped;
    const std::size_t size = std::min(kBlockBytes, bytes.size() - done);
    const ssize_t n = write(fd, bytes.data() + done, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Failure(reason, errno);
      return WriteOutcome::Failed;
    }
    done += static_cast<std::size_t>(n);
  }
  return WriteOutcome::Written;
}

// The temporary file a signal must remove: its name, set only while
// signals are blocked, read by the handler.
std::array<char, PATH_MAX + 1> g_temporary{};
volatile sig_atomic_t g_haveTemporary = 0;
constexpr std::array<int, 5> kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGINT};

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (g_haveTemporary != 0) unlink(g_temporary.data());
  g_haveTemporary = 0;
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The ending signals held back for a moment.
struct Blocked {
  sigset_t old{};
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;
};

// While it lives, an ending signal removes the temporary file first. A
// SIGINT someone else already hears (the progress line's Ctrl-C) is left to
// them: they stop the write through the stop test.
class TemporaryGuard {
 public:
  TemporaryGuard() {
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
      struct sigaction action {};
      sigaction(kEndingSignals[k], nullptr, &old_[k]);
      if (kEndingSignals[k] == SIGINT && old_[k].sa_handler != SIG_DFL) continue;
      if (old_[k].sa_handler == SIG_IGN) continue;
      action.sa_handler = RemoveTemporaryAndEnd;
      sigemptyset(&action.sa_mask);
      sigaction(kEndingSignals[k], &action, nullptr);
    }
  }
  ~TemporaryGuard() {
    Forget();
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) sigaction(kEndingSignals[k], &old_[k], nullptr);
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

  // Creates the temporary file from `name` (ending in XXXXXX); -1 on failure.
  int Create(std::string& name) {
    const Blocked blocked;
    const int fd = mkstemp(name.data());
    if (fd >= 0 && name.size() < g_temporary.size()) {
      std::memcpy(g_temporary.data(), name.c_str(), name.size() + 1);
      g_haveTemporary = 1;
    }
    return fd;
  }
  // Renames the temporary file to `path`; errno on failure.
  int Install(const std::string& name, const std::string& path) {
    const Blocked blocked;
    const int error = rename(name.c_str(), path.c_str()) == 0 ? 0 : errno;
    if (error == 0) g_haveTemporary = 0;
    return error;
  }
  void Forget() {
    const Blocked blocked;
    g_haveTemporary = 0;
  }

 private:
  std::array<struct sigaction, kEndingSignals.size()> old_{};
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Where `path` leads through its symbolic links. `magic`: a link of /proc
// or /dev/fd was passed (/dev/stdout), whose target is no path to replace.
struct LinkTarget {
  std::string path;
  bool magic = false;
};
bool FollowLinks(std::string path, LinkTarget& target, std::string& reason) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target.path = path;
      return true;
    }
    if (StartsWith(path, "/proc/") || StartsWith(path, "/dev/fd/")) target.magic = true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return Failure(reason, errno);
    link.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (!StartsWith(link, "/") && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    if (StartsWith(link, "/proc/")) target.magic = true;
    path = link;
  }
  return Failure(reason, ELOOP);
}

// A socket has no open(): it is connected to and written.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// A device, FIFO, socket or /dev/stdout: opened as it is and written.
WriteOutcome WriteInPlace(const std::string& path, bool socket, bool truncate, const OutputWriter& writer,
                          std::string& reason, const std::function<bool()>& stopped) {
  const int fd = socket ? ConnectSocket(path)
                        : open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
  if (fd < 0) {
    Failure(reason, errno);
    return WriteOutcome::Failed;
  }
  WriteOutcome outcome = writer(fd, reason, stopped);
  if (close(fd) != 0 && outcome == WriteOutcome::Written && errno != EINTR) {
    Failure(reason, errno);
    outcome = WriteOutcome::Failed;
  }
  return outcome;
}

// The temporary file's name beside `path`: a point, the name, a point and
// six random characters, the name shortened so that the whole fits the
// folder's longest name.
std::string TemporaryName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t room = (longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX) - 8;
  if (base.size() > room) base.resize(room);
  return folder + "." + base + ".XXXXXX";
}

// The owner, group and mode of the file replaced, as far as the user may
// give them (set-id bits only with the owner kept); else 0666 less the umask.
void TakeOwnership(int fd, const struct stat* old) {
  if (old == nullptr) {
    const mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
    return;
  }
  mode_t mode = old->st_mode & 07777;
  if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  (void)fchmod(fd, mode);
}

// Copies all of `from` to `to` from their starts; errno, or 0.
int CopyAll(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) return errno;
      if (w > 0) done += w;
    }
  }
}

// A file with other hard links is written in place, so that every name of
// it sees the new output: the complete temporary file is copied over it
// once room for the whole is made sure of, the ending signals held back
// meanwhile. errno, or 0.
int CopyOver(const std::string& temporary, const std::string& path) {
  const int from = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return errno;
  const int to = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (to < 0) {
    const int error = errno;
    close(from);
    return error;
  }
  struct stat st {};
  int error = fstat(from, &st) == 0 ? 0 : errno;
  if (error == 0 && st.st_size > 0) {
    error = posix_fallocate(to, 0, st.st_size);
    if (error == EOPNOTSUPP || error == EINVAL) error = 0;  // a file system without it
  }
  if (error == 0) {
    const Blocked blocked;
    error = CopyAll(from, to);
    if (error == 0 && ftruncate(to, st.st_size) != 0) error = errno;
    if (error == 0 && fsync(to) != 0) error = errno;
  }
  close(from);
  if (close(to) != 0 && error == 0) error = errno;
  return error;
}

WriteOutcome Replace(const std::string& path, const struct stat* old, const OutputWriter& writer,
                     std::string& reason, const std::function<bool()>& stopped) {
  TemporaryGuard guard;
  std::string temporary = TemporaryName(path);
  const int fd = guard.Create(temporary);
  if (fd < 0) {
    Failure(reason, errno);
    return WriteOutcome::Failed;
  }
  TakeOwnership(fd, old);
  WriteOutcome outcome = WriteOutcome::Failed;
  try {
    outcome = writer(fd, reason, stopped);
  } catch (...) {
    // Memory ran out while the output was made: no temporary file stays.
    close(fd);
    unlink(temporary.c_str());
    guard.Forget();
    throw;
  }
  if (outcome == WriteOutcome::Written && fsync(fd) != 0) outcome = (Failure(reason, errno), WriteOutcome::Failed);
  if (close(fd) != 0 && outcome == WriteOutcome::Written) outcome = (Failure(reason, errno), WriteOutcome::Failed);
  if (outcome == WriteOutcome::Written && stopped && stopped()) outcome = WriteOutcome::Stopped;
  const bool linked = old != nullptr && old->st_nlink > 1;
  if (outcome == WriteOutcome::Written) {
    if (const int error = linked ? CopyOver(temporary, path) : guard.Install(temporary, path); error != 0) {
      outcome = (Failure(reason, error), WriteOutcome::Failed);
    }
  }
  if (outcome != WriteOutcome::Written || linked) {
    unlink(temporary.c_str());
    guard.Forget();
  }
  return outcome;
}

// The descriptor a name stands for: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N (the program's own, written as they are).
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!StartsWith(path, folder)) continue;
    const std::string number = path.substr(std::strlen(folder));
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(number);
  }
  return -1;
}

}  // namespace

WriteOutcome WriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason,
                             const std::function<bool()>& stopped) {
  return WriteOutputWith(path, BytesWriter(bytes), reason, stopped);
}

WriteOutcome WriteOutputWith(const std::string& path, const OutputWriter& writer, std::string& reason,
                             const std::function<bool()>& stopped) {
  if (path.empty() || path.back() == '/') {
    reason = std::strerror(EISDIR);
    return WriteOutcome::Failed;
  }
  if (const int fd = DescriptorNamed(path); fd >= 0 && fcntl(fd, F_GETFD) != -1) {
    return writer(fd, reason, stopped);
  }
  LinkTarget target;
  if (!FollowLinks(path, target, reason)) return WriteOutcome::Failed;
  struct stat old {};
  const bool exists = stat(target.path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    reason = std::strerror(EISDIR);
    return WriteOutcome::Failed;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    return WriteInPlace(target.magic ? path : target.path, S_ISSOCK(old.st_mode), false, writer, reason, stopped);
  }
  if (target.magic) return WriteInPlace(path, false, true, writer, reason, stopped);
  return Replace(target.path, exists ? &old : nullptr, writer, reason, stopped);
}

void RemoveTemporaryNow() {
  if (g_haveTemporary != 0) unlink(g_temporary.data());
  g_haveTemporary = 0;
}

bool WriteStandardOutput(const std::string& bytes, std::string& reason) {
  return WriteAll(STDOUT_FILENO, bytes, reason, {}) == WriteOutcome::Written;
}

OutputWriter BytesWriter(const std::string& bytes) {
  return [&bytes](int fd, std::string& reason, const std::function<bool()>& stopped) {
    return WriteAll(fd, bytes, reason, stopped);
  };
}

std::optional<std::string> InputAtOutput(const std::string& output, const std::vector<NamedInput>& inputs) {
  struct stat out {};
  if (output == "-" || stat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return std::nullopt;
  for (const NamedInput& input : inputs) {
    struct stat in {};
    const int got = input.standardInput ? fstat(STDIN_FILENO, &in) : stat(input.path.c_str(), &in);
    if (got == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) return input.role;
  }
  return std::nullopt;
}

}  // namespace dravo
