// The selection passes followed on the time order: in threads, where the
// walkers run ahead of the follower, the same slots as on one thread, and
// both the same as following every exchange, on a table too large for the
// plain selection sort with equal-time groups all through it (so across
// the walkers' blocks) and a few +infinity times, tied too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "predict/selection_passes.h"

namespace dravo {
namespace {

// Each exchange followed, with a table of where every event is: pass i
// picks the group member in the lowest slot and exchanges it with slot i.
std::vector<uint32_t> EveryExchange(const std::vector<uint32_t>& byTime, std::size_t finite) {
  const std::size_t count = byTime.size();
  std::vector<uint32_t> slotOf(count), eventIn(count);
  std::iota(slotOf.begin(), slotOf.end(), 0u);
  std::iota(eventIn.begin(), eventIn.end(), 0u);
  uint32_t i = 0;
  for (std::size_t from = 0; from < finite;) {
    std::size_t to = from + 1;
    while (to < finite && (byTime[to] & kSameTime) != 0) ++to;
    for (std::size_t pass = from; pass < to; ++pass, ++i) {
      uint32_t picked = byTime[from] & kIndexBits;
      for (std::size_t g = from; g < to; ++g) {
        const uint32_t member = byTime[g] & kIndexBits;
        if (slotOf[member] >= i && (slotOf[picked] < i || slotOf[member] < slotOf[picked])) picked = member;
      }
      const uint32_t m = slotOf[picked];
      const uint32_t pushed = eventIn[i];
      eventIn[m] = pushed;
      slotOf[pushed] = m;
      eventIn[i] = picked;
      slotOf[picked] = i;
    }
    from = to;
  }
  return eventIn;
}

TEST(SelectionPasses, ThreadsAndOneThreadFollowEveryExchange) {
  constexpr std::size_t kCount = 300000;
  constexpr std::size_t kInfinite = 40;
  std::mt19937 random(77);
  std::vector<uint32_t> byTime(kCount);
  std::iota(byTime.begin(), byTime.end(), 0u);
  std::shuffle(byTime.begin(), byTime.end(), random);
  // Groups of one to five equal times, a third of the events in one.
  std::uniform_int_distribution<int> size(-8, 5);
  for (std::size_t g = 0; g < kCount;) {
    const std::size_t n = static_cast<std::size_t>(std::max(1, size(random)));
    for (std::size_t k = 1; k < n && g + k < kCount; ++k) byTime[g + k] |= kSameTime;
    g += n;
  }
  const std::size_t finite = kCount - kInfinite;
  byTime[finite] &= kIndexBits;  // the first +infinity time starts a group of its own

  const std::vector<uint32_t> expected = EveryExchange(byTime, finite);
  for (const unsigned threads : {1u, 2u, 4u, 15u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::vector<uint32_t> followed = byTime;
    FollowSelectionPasses(followed, finite, threads);
    ASSERT_EQ(followed, expected);
  }
}

}  // namespace
}  // namespace dravo
