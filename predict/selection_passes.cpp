#include "predict/selection_passes.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "predict/thread_run.h"
#include "predict/time_keys.h"

namespace dravo {
namespace {

// An event leaves its slot only when picked, or pushed out: pushed out when
// the pass of its slot takes another event, to that event's slot (a later
// one). takenFrom[j] is the slot pass j takes its event from (j or later),
// so the slot of a not yet picked event before pass j is found by following
// takenFrom from its first slot while below j.
//
// The walkers' share: kBlock entries of the time order at a time, a block
// started once the followed passes are at most kLead blocks behind it (the
// walk then leaves the follower only the steps through the passes it made
// since, whose entries are still in the cache).
constexpr std::size_t kBlock = std::size_t{1} << 13;
constexpr std::size_t kLead = 24;

struct Passes {
  std::vector<uint32_t>& byTime;
  std::size_t finite;
  std::vector<uint32_t> takenFrom;
  // Per entry of the time order, a slot on its event's walk (valid when its
  // block is marked ready): every step before it lies below the passes
  // followed when it was found, and below the entry's own pass.
  std::unique_ptr<uint32_t[]> walked;
  std::unique_ptr<std::atomic<bool>[]> ready;
  std::atomic<std::size_t> followed{0};  // passes whose takenFrom is set
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<unsigned> roles{0};

  uint32_t SlotBefore(uint32_t slot, std::size_t pass) const {
    while (slot < pass) slot = takenFrom[slot];
    return slot;
  }
  // Where the walk of entry g starts: its walked slot when found, else
  // its first slot.
  uint32_t Start(std::size_t g) const {
    return ready && ready[g / kBlock].load(std::memory_order_acquire) ? walked[g] : byTime[g] & kIndexBits;
  }
  void Walk();
  void Follow(std::vector<std::pair<std::size_t, uint32_t>>& groupPicks);
};

void Passes::Walk() {
  const std::size_t blocks = (finite + kBlock - 1) / kBlock;
  for (std::size_t b; (b = nextBlock.fetch_add(1)) < blocks;) {
    const std::size_t first = b * kBlock;
    // No more than kLead blocks ahead of the follower (which sets followed
    // to the largest size once it is through: no sum of it is formed).
    const std::size_t waitBelow = first > kLead * kBlock ? first - kLead * kBlock : 0;
    std::size_t known = followed.load(std::memory_order_acquire);
    while (known < waitBelow) {
      std::this_thread::yield();
      known = followed.load(std::memory_order_acquire);
    }
    if (known >= first) continue;  // the follower is there already
    const std::size_t last = std::min(finite, first + kBlock);
    for (std::size_t g = first; g < last; ++g) {
      uint32_t slot = byTime[g] & kIndexBits;
      while (slot < known) slot = takenFrom[slot];
      walked[g] = slot;
    }
    ready[b].store(true, std::memory_order_release);
  }
}

// The passes in order. A group of equal times is picked in the order of
// its members' slots at its turn, which stay while it is placed (the
// lowest is picked first, and the events pushed out are not members). The
// group's order is kept in groupPicks (entry, event) for byTime, which the
// walkers read meanwhile.
void Passes::Follow(std::vector<std::pair<std::size_t, uint32_t>>& groupPicks) {
  constexpr std::size_t kAhead = 16;  // fetched early, a hint only
  constexpr std::size_t kTellEvery = 1024;
  std::vector<TimeKey> group, groupScratch;  // slot now and member, of one group
  for (std::size_t first = 0; first < finite;) {
    std::size_t to = first + 1;
    while (to < finite && (byTime[to] & kSameTime) != 0) ++to;
    if (to - first == 1) {
      if (first + kAhead < finite) __builtin_prefetch(&takenFrom[Start(first + kAhead)]);
      takenFrom[first] = SlotBefore(Start(first), first);
    } else {
      group.clear();
      for (std::size_t g = first; g < to; ++g) {
        group.push_back({0, SlotBefore(Start(g), first), byTime[g] & kIndexBits});
      }
      groupScratch.resize(group.size());
      SortTimeKeys(group.data(), group.size(), groupScratch.data());  // by the slot (distinct)
      for (std::size_t g = first; g < to; ++g) {
        groupPicks.emplace_back(g, group[g - first].slot);
        takenFrom[g] = group[g - first].low;
      }
    }
    if (to / kTellEvery != first / kTellEvery) followed.store(to, std::memory_order_release);
    first = to;
  }
}

// On one thread, every exchange followed with a table of where each event
// is now and one of which event each slot holds (for a table within the
// cache, faster than following takenFrom, whose walks wait on each step).
// The same group rule as Follow.
std::vector<uint32_t> EveryExchange(const std::vector<uint32_t>& byTimeIn, std::size_t finite) {
  std::vector<uint32_t> byTime = byTimeIn;
  const std::size_t count = byTime.size();
  std::vector<uint32_t> slotOf(count), eventIn(count);  // event -> its slot now, slot -> its event
  for (std::size_t k = 0; k < count; ++k) slotOf[k] = eventIn[k] = static_cast<uint32_t>(k);
  constexpr std::size_t kAhead = 16;  // fetched early, a hint only
  std::vector<TimeKey> group, groupScratch;
  uint32_t i = 0;  // the next pass's slot
  for (std::size_t from = 0; from < finite;) {
    std::size_t to = from + 1;
    while (to < finite && (byTime[to] & kSameTime) != 0) ++to;
    for (std::size_t g = from; g < to; ++g) byTime[g] &= kIndexBits;
    if (to - from > 1) {
      group.clear();
      for (std::size_t g = from; g < to; ++g) group.push_back({0, slotOf[byTime[g]], byTime[g]});
      groupScratch.resize(group.size());
      SortTimeKeys(group.data(), group.size(), groupScratch.data());
      for (std::size_t g = from; g < to; ++g) byTime[g] = group[g - from].slot;
    }
    for (std::size_t g = from; g < to; ++g, ++i) {
      if (g + kAhead < finite) {
        __builtin_prefetch(&slotOf[byTime[g + kAhead] & kIndexBits]);
        __builtin_prefetch(&slotOf[eventIn[i + kAhead]]);
        __builtin_prefetch(&eventIn[slotOf[byTime[g + kAhead / 2] & kIndexBits]]);
      }
      const uint32_t picked = byTime[g];
      const uint32_t m = slotOf[picked];
      if (m == i) continue;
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

}  // namespace

void FollowSelectionPasses(std::vector<uint32_t>& byTime, std::size_t finite, unsigned threads) {
  const std::size_t count = byTime.size();
  if (threads <= 1 || finite <= 2 * kBlock) {
    byTime = EveryExchange(byTime, finite);
    return;
  }
  Passes passes{byTime, finite, {}, {}, {}};
  passes.takenFrom.reserve(count);
  TouchPages(passes.takenFrom.data(), count * sizeof(uint32_t), threads);
  passes.takenFrom.resize(count);
  std::vector<std::pair<std::size_t, uint32_t>> groupPicks;
  passes.walked = std::make_unique_for_overwrite<uint32_t[]>(finite);
  const std::size_t blocks = (finite + kBlock - 1) / kBlock;
  passes.ready = std::make_unique<std::atomic<bool>[]>(blocks);
  RunOnThreads(threads, [&] {
    if (passes.roles.fetch_add(1) != 0) {
      passes.Walk();
      return;
    }
    // The walkers wait on the follower: told it is through, even when it
    // fails.
    struct Through {
      Passes& p;
      ~Through() { p.followed.store(~std::size_t{0}, std::memory_order_release); }
    } through{passes};
    passes.Follow(groupPicks);
  });
  ReleasePages(passes.walked.get(), finite * sizeof(uint32_t), threads);
  // Pass j leaves in slot j the event it picks; the events of +infinity
  // stay in the slots the exchanges left them in.
  for (const auto& [g, event] : groupPicks) byTime[g] = event;
  if (finite < count) {
    const std::vector<uint32_t> unpicked(byTime.begin() + static_cast<std::ptrdiff_t>(finite), byTime.end());
    for (const uint32_t flagged : unpicked) {
      const uint32_t event = flagged & kIndexBits;
      byTime[passes.SlotBefore(event, finite)] = event;
    }
  }
  ReleasePages(passes.takenFrom.data(), count * sizeof(uint32_t), threads);
}

}  // namespace dravo
