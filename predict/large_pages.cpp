#include "predict/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace dravo {
namespace {

// The system's large page on x86-64, and its base page.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;

}  // namespace

void AdviseLargePages(void* data, std::size_t bytes) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = begin + bytes;
  if (end < from + 2 * kLargePage) return;
  // The advice's result is not needed: without large pages the table is
  // made in base pages, as without the advice.
  (void)madvise(reinterpret_cast<void*>(from), (end - from) & ~(kPage - 1), MADV_HUGEPAGE);
}

}  // namespace dravo
