#include "predict/time_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace dravo {
namespace {

// Widest digit of a pass: 2048 counters (8 KiB) stay in the first-level
// cache beside the keys streamed through it.
constexpr unsigned kMostDigitBits = 11;

// Below this many keys an insertion sort is as fast and needs no counters.
constexpr std::size_t kFewestForRadix = 64;

// A pass costs its counters beside its keys: fewer keys take narrower
// digits, about as many values as there are keys (at least 16), so that a
// group of a few hundred keys is not sorted through thousands of counters.
constexpr unsigned kFewestDigitBits = 4;

// Counters that fit this many stay on the stack (8 KiB) rather than in an
// allocation of their own.
constexpr std::size_t kCountersOnStack = 1024;

}  // namespace

void SortTimeKeys(TimeKey* first, std::size_t count, TimeKey* scratch) {
  if (count < kFewestForRadix) {
    // Stable: a key moves only past greater ones.
    for (std::size_t k = 1; k < count; ++k) {
      const TimeKey key = first[k];
      std::size_t at = k;
      for (; at > 0 && first[at - 1].Key() > key.Key(); --at) first[at] = first[at - 1];
      first[at] = key;
    }
    return;
  }
  // The bits in which some keys differ: only those need passes.
  uint64_t all = ~uint64_t{0}, any = 0;
  for (std::size_t k = 0; k < count; ++k) {
    all &= first[k].Key();
    any |= first[k].Key();
  }
  const uint64_t differ = all ^ any;
  if (differ == 0) return;
  const unsigned lowest = static_cast<unsigned>(std::countr_zero(differ));
  const unsigned bits = 64 - static_cast<unsigned>(std::countl_zero(differ)) - lowest;
  const unsigned fit = std::max(kFewestDigitBits, static_cast<unsigned>(std::bit_width(count)) - 1);
  const unsigned widest = std::min(kMostDigitBits, fit);
  const unsigned passes = (bits + widest - 1) / widest;
  const unsigned width = (bits + passes - 1) / passes;
  const uint64_t mask = (uint64_t{1} << width) - 1;

  // Every pass's counts in one read of the keys.
  const std::size_t counters = std::size_t{passes} << width;
  std::size_t onStack[kCountersOnStack];
  std::vector<std::size_t> allocated;
  std::size_t* counts = onStack;
  if (counters > kCountersOnStack) {
    allocated.resize(counters);
    counts = allocated.data();
  }
  std::fill(counts, counts + counters, std::size_t{0});
  for (std::size_t k = 0; k < count; ++k) {
    const uint64_t key = first[k].Key() >> lowest;
    for (unsigned p = 0; p < passes; ++p) ++counts[(std::size_t{p} << width) + ((key >> (p * width)) & mask)];
  }
  TimeKey* from = first;
  TimeKey* to = scratch;
  for (unsigned p = 0; p < passes; ++p) {
    std::size_t* place = counts + (std::size_t{p} << width);
    std::size_t sum = 0;
    for (std::size_t d = 0; d <= mask; ++d) {
      const std::size_t n = place[d];
      place[d] = sum;
      sum += n;
    }
    const unsigned shift = lowest + p * width;
    for (std::size_t k = 0; k < count; ++k) {
      to[place[(from[k].Key() >> shift) & mask]++] = from[k];
    }
    std::swap(from, to);
  }
  if (from != first) std::memcpy(first, from, count * sizeof(TimeKey));
}

}  // namespace dravo
