// Reading a stream under the input limits.

#include "files/input_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace dravo {

// Finds the lowest known bound on the program's memory, turns it into caps on an input's bytes and
// stars, and reads a descriptor under the byte cap. A budget of 0 means unknown until
// InputLimitsFor puts 8 GiB in its place. Budget and limits are computed on first use and kept, so
// later changes to the environment or resource limits have no effect.
std::size_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  std::size_t bytes = pages > 0 && pageSize > 0
                          ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
                          : 0;
  // A control group's limit ("max" when there is none).
  std::ifstream group("/sys/fs/cgroup/memory.max");
  unsigned long long limit = 0;
  // The text "max" fails to parse as a number, which leaves the physical memory in force.
  if (group >> limit && limit > 0 && (bytes == 0 || limit < bytes)) {
    bytes = static_cast<std::size_t>(limit);
  }
  return bytes;
}

std::optional<std::size_t> ParseMemorySize(std::string_view text) {
  std::size_t value = 0, digits = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    // Keeps value * 10 + 9 within SIZE_MAX, so the next step cannot wrap whichever digit follows.
    if (value > (SIZE_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
  }
  if (digits == 0 || value == 0) return std::nullopt;
  const std::string_view unit = text.substr(digits);
  int shift = 0;
  if (unit == "K" || unit == "k") shift = 10;
  else if (unit == "M" || unit == "m") shift = 20;
  else if (unit == "G" || unit == "g") shift = 30;
  else if (!unit.empty()) return std::nullopt;
  // Refuses a value whose high bits the shift would lose; "512M" passes and gives 512 << 20 =
  // 536870912.
  if (value > (SIZE_MAX >> shift)) return std::nullopt;
  return value << shift;
}

std::size_t MemoryBudgetBytes() {
  static const std::size_t budget = [] {
    std::size_t bytes = MachineMemoryBytes();
    const auto lower = [&bytes](std::size_t limit) {
      // While bytes is 0 nothing is known yet, so the first nonzero limit is taken whatever its
      // size.
      if (limit > 0 && (bytes == 0 || limit < bytes)) bytes = limit;
    };
    rlimit address{};
    if (getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY) {
      lower(static_cast<std::size_t>(address.rlim_cur));
    }
    if (const char* text = std::getenv(kMemoryVariable)) {
      if (const std::optional<std::size_t> set = ParseMemorySize(text)) lower(*set);
    }
    return bytes;
  }();
  return budget;
}

InputLimits InputLimitsFor(std::size_t budgetBytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  constexpr std::size_t kUnknownBudget = std::size_t{8} << 30;
  const std::size_t budget = budgetBytes != 0 ? budgetBytes : kUnknownBudget;
  InputLimits limits;
  // Whole mebibytes, as the messages write them.
  limits.bytes = std::max(budget / 8 / kMebibyte * kMebibyte, kFewestInputBytes);
  // With 8 GiB, a quarter is 2 GiB, which at 1024 bytes a star allows 2097152 stars.
  limits.stars = std::max(budget / 4 / kBytesPerInputStar, kFewestInputStars);
  return limits;
}

InputLimits MachineInputLimits() {
  static const InputLimits limits = InputLimitsFor(MemoryBudgetBytes());
  return limits;
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1} << 20;
  if (bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MB";
  return std::to_string(bytes) + " bytes";
}

StreamRead ReadStreamBounded(int fd, std::size_t maxBytes) {
  if (maxBytes == 0) maxBytes = MachineInputLimits().bytes;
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
    // bytes never grows past maxBytes, so this subtraction cannot wrap.
    if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
      result.tooLarge = true;
      return result;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // Set only at end of stream, so a partial read is never handed back as a whole input.
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace dravo
