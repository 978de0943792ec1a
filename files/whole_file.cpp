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
#include <utility>

#include "files/text_reader.h"

namespace dravo {
namespace {

// Says in `error` that the read failed: what failed, the system's error
// number (0 for none) and its text.
void Fail(FileReadError& error, ReadFailure kind, int err, std::string reason) {
  error.failure = kind;
  error.systemError = err;
  error.systemReason = std::move(reason);
}

// True, with the reason in `error`, when `st` is no file to read: a folder,
// anything but a regular file, or more than `limit` bytes.
bool RefusedKind(const struct stat& st, off_t limit, FileReadError& error) {
  if (S_ISDIR(st.st_mode)) {
    Fail(error, ReadFailure::CannotOpen, EISDIR, std::strerror(EISDIR));
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    // A FIFO, socket or device would wait or never end.
    Fail(error, ReadFailure::CannotOpen, 0, "Not a regular file");
    return true;
  }
  if (st.st_size > limit) {
    Fail(error, ReadFailure::CannotOpen, EFBIG, std::strerror(EFBIG));
    return true;
  }
  return false;
}

// Reads `fd` to its end into `bytes`; false, with the reason in `error`,
// on a read error or past `limit` bytes. Leaves `fd` open.
bool ReadToEnd(int fd, off_t limit, std::string& bytes, FileReadError& error) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Fail(error, ReadFailure::ReadError, err, std::strerror(err));
      return false;
    }
    if (got == 0) return true;
    if (bytes.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(limit)) {
      Fail(error, ReadFailure::ReadError, EFBIG, std::strerror(EFBIG));
      return false;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, FileReadError& error,
                                         std::size_t maxBytes) {
  const off_t limit = static_cast<off_t>(std::min<std::size_t>(maxBytes, INT64_MAX));
  auto fail = [&error](ReadFailure kind, int err) -> std::optional<std::string> {
    Fail(error, kind, err, std::strerror(err));
    return std::nullopt;
  };
  if (path.empty() || path.find('\0') != std::string::npos) {
    return fail(ReadFailure::CannotOpen, ENOENT);
  }
  // Look before opening, so that no device is ever opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(ReadFailure::CannotOpen, errno);
  if (RefusedKind(st, limit, error)) return std::nullopt;

  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(ReadFailure::CannotOpen, errno);
  // The name may have been replaced between the look and the open.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(ReadFailure::CannotOpen, err);
  }
  if (RefusedKind(st, limit, error)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  const bool read = ReadToEnd(fd, limit, bytes, error);
  ::close(fd);  // read-only: nothing can be lost at close
  if (!read) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& systemReason) {
  FileReadError error;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) systemReason = error.systemReason;
  return bytes;
}

}  // namespace dravo
