// Reading a stream under the input limits.

#include "files/input_limits.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace dravo {

std::size_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  std::size_t bytes = pages > 0 && pageSize > 0
                          ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
                          : 0;
  // A control group's limit ("max" when there is none).
  std::ifstream group("/sys/fs/cgroup/memory.max");
  unsigned long long limit = 0;
  if (group >> limit && limit > 0 && (bytes == 0 || limit < bytes)) {
    bytes = static_cast<std::size_t>(limit);
  }
  return bytes;
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  if (bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

StreamRead ReadStreamBounded(int fd, std::size_t maxBytes) {
  constexpr std::size_t kBlock = 65536;
  StreamRead result;
  std::string bytes;
  char buffer[kBlock];
  for (;;) {
    // One byte more than the limit is asked for, to see that there is one.
    const std::size_t room = maxBytes - bytes.size() + 1;
    const ssize_t n = read(fd, buffer, room < kBlock ? room : kBlock);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.systemError = errno;
      return result;
    }
    if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
      result.tooLarge = true;
      return result;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace dravo
