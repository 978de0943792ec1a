// Output that is complete or absent: a temporary file renamed into place.

#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dravo {
namespace {

// One write may take fewer bytes than asked, so the loop resumes at `done`; on failure, earlier
// bytes may already be out.
bool WriteAll(int fd, const std::string& bytes, std::string& reason) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& reason) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Empty for an empty path or one ending in a slash, such as "out/".
  if (base.empty()) {
    reason = "the name is a folder";
    return false;
  }
  struct stat old {};
  const bool replacing = stat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    reason = "Is a directory";
    return false;
  }
  // "out/a.csv" gives "out/.a.csv.XXXXXX": the same folder, since rename cannot cross file
  // systems. mkstemp overwrites the X's in place.
  std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  mode_t mode = 0;
  if (replacing) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file as 0600, hence the explicit mode; the comma expression stores the
  // reason and yields false.
  bool ok = fchmod(fd, mode) == 0 || (reason = std::strerror(errno), false);
  ok = ok && WriteAll(fd, bytes, reason);
  // Flushed before the rename, so that `path` never names data still unwritten after a crash.
  if (ok && fsync(fd) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  // Closed even after a failure, whose earlier reason is kept.
  if (close(fd) != 0 && ok) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool WriteStandardOutput(const std::string& bytes, std::string& reason) {
  return WriteAll(STDOUT_FILENO, bytes, reason);
}

}  // namespace dravo
