#include "predict/event_order.h"
#include "predict/parallel_merge.h"
#include "predict/selection_passes.h"
#include "predict/thread_run.h"

#include <algorithm>
#include <stdexcept>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "astro/calendar.h"
#include "predict/time_keys.h"

namespace dravo {
namespace {

// The running minimum of every selection pass starts here. A finite
// sentinel such as 9999999999 (which no ReducedJD reaches) gives the same
// order on every table of real times; +infinity also sorts later times (an
// absurd epoch with a huge period) after all others instead of leaving a
// stale slot behind.
constexpr double kNoTimeYet = std::numeric_limits<double>::infinity();

// The key a slot is ordered by: its JD, with a NaN (never produced by the
// search) treated like +infinity, so that it is never selected either.
double OrderKey(double jd) { return std::isnan(jd) ? kNoTimeYet : jd; }

// The fields the sort moves, out of their slot for a moment.
struct MovedFields {
  double JD = 0;
  uint32_t Star = 0;
  double Azim = 0;
  double Alt = 0;
  MinimumType Type = MinimumType::Primary;
};

MovedFields TakeFields(const MinimumEvent& e) { return {e.JD, e.Star, e.Azim, e.Alt, e.Type}; }

void PutFields(MinimumEvent& e, const MovedFields& f) {
  e.JD = f.JD;
  e.Star = f.Star;
  e.Azim = f.Azim;
  e.Alt = f.Alt;
  e.Type = f.Type;
}

// Runs `work(part)` for part 0..parts-1, on a thread each as far as the
// system starts them.
template <typename Work>
void InParts(std::size_t parts, Work work) {
  RunParts(parts, static_cast<unsigned>(parts), work);
}

// Below this many events (the permutation's 8 MiB, within the last-level
// cache) the events move in place, following each cycle of the
// permutation. Beyond, each step of a cycle waits for its entry of the
// permutation from memory; a copy read in slot order fetches many events
// at once (32 bytes an event while it runs).
constexpr std::size_t kInPlaceBelow = std::size_t{1} << 21;

// `count` slots' worth of a 32-bit table for the passes, its pages first
// touched in `parts` threads (made on one, they would fault there one page
// after another); each entry its own index when `identity`, else 0.
std::vector<uint32_t> SlotTable(std::size_t count, std::size_t parts, bool identity) {
  std::vector<uint32_t> table;
  table.reserve(count);
  TouchPages(table.data(), count * sizeof(uint32_t), static_cast<unsigned>(parts));
  table.resize(count);
  if (identity) {
    RunParts(parts, static_cast<unsigned>(parts), [&](std::size_t part) {
      for (std::size_t k = count * part / parts; k < count * (part + 1) / parts; ++k) {
        table[k] = static_cast<uint32_t>(k);
      }
    });
  }
  return table;
}

// Below this many events per thread a thread costs more than it saves.
constexpr std::size_t kEventsPerThread = 1 << 16;

std::size_t PartsFor(std::size_t count, unsigned jobs) {
  return std::max<std::size_t>(1, std::min<std::size_t>(JobCount(jobs), count / kEventsPerThread));
}

// The events' slots (0-based) in increasing order of their keys, each
// group of equal keys together (in no particular order inside: the passes
// order a group by the members' slots at its turn), flagged with
// kSameTime after its first member; `finite` receives the number of keys
// below +infinity (they come first). The keys are sorted beside their
// slots (12 bytes, a third of the table's 48 with the 4 of the result), so
// that no step looks anything up in the table: a radix sort of the keys
// (time_keys.h), a few passes with the memory read and written in order,
// where sorting slots by looked-up keys missed the cache at every
// comparison once the table outgrew it. In `parts` threads: each sorts a
// share, and the shares are merged.
// A key beside its slot in 12 bytes: the key as an unsigned number of the
// same order (Ordered), in two halves.
using Keyed = TimeKey;

// An unsigned number in the order of the doubles (NaN excepted, which
// OrderKey has replaced): the sign bit set for a positive double, every bit
// flipped for a negative one. -0 is made +0 first (-0 + 0 is +0), so that
// the two zeros stay equal, as they compare.
uint64_t Ordered(double key) {
  const uint64_t bits = std::bit_cast<uint64_t>(key + 0.0);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

std::vector<uint32_t> TimeOrder(const std::vector<MinimumEvent>& events, std::size_t parts,
                                std::size_t& finite) {
  const std::size_t count = events.size();
  // Not set before the shares fill it: each thread first touches its own.
  const std::unique_ptr<Keyed[]> keyedStore = std::make_unique_for_overwrite<Keyed[]>(count);
  Keyed* const keyed = keyedStore.get();
  const std::unique_ptr<Keyed[]> scratchStore = std::make_unique_for_overwrite<Keyed[]>(count);
  if (parts == 1) {
    // Made present at once rather than a fault a page (see TouchPages).
    TouchPages(keyed, count * sizeof(Keyed), 1);
    TouchPages(scratchStore.get(), count * sizeof(Keyed), 1);
  }
  const auto earlier = [](const Keyed& a, const Keyed& b) { return a.Key() < b.Key(); };
  const uint64_t infinite = Ordered(kNoTimeYet);
  const auto bound = [&](std::size_t part) { return count * part / parts; };
  InParts(parts, [&](std::size_t part) {
    for (std::size_t k = bound(part); k < bound(part + 1); ++k) {
      const uint64_t key = Ordered(OrderKey(events[k].JD));
      keyed[k] = {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), static_cast<uint32_t>(k)};
    }
    SortTimeKeys(keyed + bound(part), bound(part + 1) - bound(part), scratchStore.get() + bound(part));
  });
  // The shares merged on every thread (through the sort's second buffer).
  const Keyed* merged = keyed;
  if (parts > 1) {
    merged = MergeSortedShares(keyed, scratchStore.get(), count, parts, bound, static_cast<unsigned>(parts), earlier);
  }
  std::vector<uint32_t> order = SlotTable(count, parts, false);
  std::vector<std::size_t> finiteIn(parts, 0);
  InParts(parts, [&](std::size_t part) {
    for (std::size_t k = bound(part); k < bound(part + 1); ++k) {
      const bool same = k > 0 && merged[k - 1].Key() == merged[k].Key();
      order[k] = merged[k].slot | (same ? kSameTime : 0);
      if (merged[k].Key() < infinite) ++finiteIn[part];
    }
  });
  finite = 0;
  for (const std::size_t n : finiteIn) finite += n;
  ReleasePages(keyed, count * sizeof(Keyed), static_cast<unsigned>(parts));
  ReleasePages(scratchStore.get(), count * sizeof(Keyed), static_cast<unsigned>(parts));
  return order;
}

// Whether no entry of the time order is flagged as equal to the one before
// it, looked at in `parts` threads.
bool NoEqualTimes(const std::vector<uint32_t>& byTime, std::size_t parts) {
  const std::size_t count = byTime.size();
  std::vector<char> equal(parts, 0);
  InParts(parts, [&](std::size_t part) {
    const std::size_t last = count * (part + 1) / parts;
    for (std::size_t k = count * part / parts; k < last; ++k) {
      if ((byTime[k] & kSameTime) != 0) {
        equal[part] = 1;
        return;
      }
    }
  });
  return std::none_of(equal.begin(), equal.end(), [](char e) { return e != 0; });
}

// Which event (by its slot before sorting) the selection passes leave in
// each slot.
//
// A pass picks the lowest slot holding the smallest remaining time and
// exchanges it with the pass's own slot i. Times are taken in increasing
// order, each group of equal times in turn. While one group is placed, its
// members move only when picked: the event pushed out of slot i (a later
// time) lands on the picked member's old slot, which lies below every other
// member's slot. So a group is picked in the order of its members' slots at
// the moment the group's turn comes, and only the pushed-out events need
// following. Times of +infinity are never picked: they stay where the
// earlier exchanges left them.
std::vector<uint32_t> SelectionOrigins(const std::vector<MinimumEvent>& events,
                                       std::size_t parts) {
  const std::size_t count = events.size();
  std::size_t finite = 0;
  std::vector<uint32_t> byTime = TimeOrder(events, parts, finite);
  if (finite == count && NoEqualTimes(byTime, parts)) {
    // Every pass has one smallest time, so pass i picks the i-th in time
    // order wherever the exchanges before it moved it: the passes leave the
    // time order itself, and need not be followed.
    return byTime;
  }

  FollowSelectionPasses(byTime, finite, static_cast<unsigned>(parts));
  return byTime;
}

// Fetches the moved fields of `event` (they may straddle two cache lines)
// ahead of their use.
void PrefetchMoved(const MinimumEvent& event) {
  const auto* const bytes = reinterpret_cast<const char*>(&event);
  __builtin_prefetch(bytes);
  __builtin_prefetch(bytes + offsetof(MinimumEvent, Alt) + sizeof(double) - 1);
}

// Events fetched ahead along a cycle of the permutation: each step of a
// cycle reads an event from anywhere in the table, and the next step's
// event is only known from the permutation, which is known in full: a
// second walker runs this many steps ahead and fetches.
constexpr unsigned kCycleAhead = 16;

// Slot k receives the event that was in slot origin[k], in place: follow
// each cycle of that permutation. The local date and time belong to the
// slot, not to the event, and stay.
void PermuteInPlace(std::vector<MinimumEvent>& events, const std::vector<uint32_t>& origin) {
  const std::size_t count = events.size();
  std::vector<bool> done(count, false);
  for (std::size_t start = 0; start < count; ++start) {
    if (done[start] || origin[start] == start) continue;
    const MovedFields first = TakeFields(events[start]);
    // The walker ahead stops at the cycle's end (back at its start).
    std::size_t ahead = origin[start];
    for (unsigned s = 0; s < kCycleAhead && ahead != start; ++s) {
      PrefetchMoved(events[ahead]);
      ahead = origin[ahead];
    }
    std::size_t k = start;
    for (;;) {
      done[k] = true;
      const std::size_t from = origin[k];
      if (from == start) {
        PutFields(events[k], first);
        break;
      }
      if (ahead != start) {
        PrefetchMoved(events[ahead]);
        ahead = origin[ahead];
      }
      PutFields(events[k], TakeFields(events[from]));
      k = from;
    }
  }
}

// The same through a copy of the moved fields, in `parts` threads, each
// writing its own slots in order and fetching the events it reads a little
// ahead: a cycle has to be followed one event at a time, a copy does not
// (at the cost of 32 bytes an event while it runs).
//
// The moved fields of one event, with nothing set until written, so that a
// buffer of them costs no pass of its own before the threads fill it.
struct BareFields {
  double JD;
  uint32_t Star;
  MinimumType Type;  // in the room after Star: 32 bytes in all
  double Azim;
  double Alt;
};

void PermuteByCopy(std::vector<MinimumEvent>& events, const std::vector<uint32_t>& origin,
                   std::size_t parts) {
  const std::size_t count = events.size();
  const std::unique_ptr<BareFields[]> moved = std::make_unique_for_overwrite<BareFields[]>(count);
  constexpr std::size_t kAhead = 8;
  const auto share = [&](std::size_t part, auto step) {
    const std::size_t last = count * (part + 1) / parts;
    for (std::size_t k = count * part / parts; k < last; ++k) step(k);
  };
  // Every slot's new fields read first, then written: the local fields stay
  // with the slot.
  InParts(parts, [&](std::size_t part) {
    share(part, [&](std::size_t k) {
      if (k + kAhead < count) __builtin_prefetch(&events[origin[k + kAhead]]);
      const MinimumEvent& e = events[origin[k]];
      moved[k] = {e.JD, e.Star, e.Type, e.Azim, e.Alt};
    });
  });
  InParts(parts, [&](std::size_t part) {
    share(part, [&](std::size_t k) {
      const BareFields& f = moved[k];
      PutFields(events[k], {f.JD, f.Star, f.Azim, f.Alt, f.Type});
    });
  });
  ReleasePages(moved.get(), count * sizeof(BareFields), static_cast<unsigned>(parts));
}

}  // namespace

void SortEventsByTime(EventTable& table) { SortEventsByTime(table, 1); }

void SortEventsByTime(EventTable& table, unsigned jobs) {
  const std::size_t count = table.EventCount();
  if (count < 2) return;
  if (count > kIndexBits) {
    // Beyond the 31-bit slots; the kept minima are capped far below this.
    throw std::length_error("too many events to sort");
  }
  const std::size_t parts = PartsFor(count, jobs);
  // The passes run on the slots; the events themselves move once at the end.
  const std::vector<uint32_t> origin = SelectionOrigins(table.events, parts);
  if (parts == 1 && count < kInPlaceBelow) {
    PermuteInPlace(table.events, origin);
  } else {
    PermuteByCopy(table.events, origin, parts);
  }
}

std::size_t FindFirstIndex(const EventTable& table, double windowStart) {
  std::size_t firstIndex = 1;
  while (firstIndex <= table.EventCount() && table.Slot(firstIndex).JD < windowStart) {
    ++firstIndex;
  }
  return firstIndex;
}

namespace {

// FillLocalTimes on slots [first, last], kLocalBatch slots at a time (their
// times of day are split together).
void FillLocalTimesOf(EventTable& table, std::size_t first, std::size_t last, int16_t timeZone) {
  LocalDateCache dates;
  ReducedJD times[kLocalBatch];
  LocalDateTime local[kLocalBatch];
  for (std::size_t from = first; from <= last; from += kLocalBatch) {
    const std::size_t n = std::min(last - from + 1, kLocalBatch);
    for (std::size_t k = 0; k < n; ++k) times[k] = table.Slot(from + k).JD;
    ReducedJDsToLocal(times, n, timeZone, dates, local);
    for (std::size_t k = 0; k < n; ++k) StoreLocalTime(table.Slot(from + k), local[k]);
  }
}

}  // namespace

void StoreLocalTime(MinimumEvent& event, const LocalDateTime& local) {
  event.LocalYear = local.year;
  event.LocalMonth = local.month;
  event.LocalDay = local.day;
  event.LocalHour = local.hour;
  event.LocalMinute = local.minute;
  // A whole number of seconds, 0 to 60, held in single precision.
  event.LocalSecond = static_cast<float>(local.second);
}

void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone) {
  if (firstIndex < 1) firstIndex = 1;
  FillLocalTimesOf(table, firstIndex, table.EventCount(), timeZone);
}

void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone, unsigned jobs) {
  if (firstIndex < 1) firstIndex = 1;
  const std::size_t count = table.EventCount();
  if (firstIndex > count) return;
  const std::size_t slots = count - firstIndex + 1;
  jobs = JobCount(jobs);
  // Below a few thousand slots a thread costs more than it saves.
  constexpr std::size_t kSlotsPerThread = 4096;
  const std::size_t threadCount =
      std::max<std::size_t>(1, std::min<std::size_t>(jobs, slots / kSlotsPerThread));
  if (threadCount == 1) {
    FillLocalTimesOf(table, firstIndex, count, timeZone);
    return;
  }
  // Each slot is converted on its own (each thread with its own date
  // cache, which only remembers lookups): the same fields as one thread.
  InParts(threadCount, [&](std::size_t k) {
    const std::size_t first = firstIndex + slots * k / threadCount;
    const std::size_t last = firstIndex + slots * (k + 1) / threadCount - 1;
    FillLocalTimesOf(table, first, last, timeZone);
  });
}

}  // namespace dravo
