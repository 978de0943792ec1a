// A file read whole into memory, refused when it is no regular file or too
// large.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/text_reader.h"

namespace dravo {

std::optional<std::string> ReadWholeFile(const std::string& path, FileReadError& error,
                                         std::size_t maxBytes) {
  const off_t limit = static_cast<off_t>(std::min<std::size_t>(maxBytes, INT64_MAX));
  auto fail = [&](ReadFailure kind, int err, std::string reason) -> std::optional<std::string> {
    error.failure = kind;
    error.systemError = err;
    error.systemReason = std::move(reason);
    return std::nullopt;
  };
  auto refuseKind = [&](const struct stat& st) -> bool {
    if (S_ISDIR(st.st_mode)) {
      fail(ReadFailure::CannotOpen, EISDIR, std::strerror(EISDIR));
      return true;
    }
    if (!S_ISREG(st.st_mode)) {
      // A FIFO, socket or device would wait or never end.
      fail(ReadFailure::CannotOpen, 0, "Not a regular file");
      return true;
    }
    if (st.st_size > limit) {
      fail(ReadFailure::CannotOpen, EFBIG, std::strerror(EFBIG));
      return true;
    }
    return false;
  };

  if (path.empty() || path.find('\0') != std::string::npos) {
    return fail(ReadFailure::CannotOpen, ENOENT, std::strerror(ENOENT));
  }
  // Look before opening, so that no device is ever opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  if (refuseKind(st)) return std::nullopt;

  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  // The name may have been replaced between the look and the open.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(ReadFailure::CannotOpen, err, std::strerror(err));
  }
  if (refuseKind(st)) {
    ::close(fd);
    return std::nullopt;
  }

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(ReadFailure::ReadError, err, std::strerror(err));
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(limit)) {
      ::close(fd);
      return fail(ReadFailure::ReadError, EFBIG, std::strerror(EFBIG));
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);  // read-only: nothing can be lost at close
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& systemReason) {
  FileReadError error;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) systemReason = error.systemReason;
  return bytes;
}

}  // namespace dravo
