#include "predict/event_order.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "astro/calendar.h"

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

// Exchanges the fields the sort moves; the local date and time stay put.
void ExchangeSlots(MinimumEvent& a, MinimumEvent& b) {
  using std::swap;
  swap(a.JD, b.JD);
  swap(a.Star, b.Star);
  swap(a.Azim, b.Azim);
  swap(a.Alt, b.Alt);
  swap(a.Type, b.Type);
}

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

// Slots and events are counted in 31 bits; the top bit of an entry of the
// time order marks an event whose time equals the one before it.
constexpr uint32_t kSameTime = 0x8000'0000u;
constexpr uint32_t kIndexBits = 0x7fff'ffffu;

// The events' slots (0-based) in increasing order of their keys, each
// group of equal keys together (in no particular order inside: the passes
// order a group by the members' slots at its turn), flagged with
// kSameTime after its first member; `finite` receives the number of keys
// below +infinity (they come first). The keys are sorted beside their
// slots, so that no comparison looks anything up in the table: O(n log n)
// with the memory read in order, where sorting slots by looked-up keys
// missed the cache at every comparison once the table outgrew it.
std::vector<uint32_t> TimeOrder(const std::vector<MinimumEvent>& events, std::size_t& finite) {
  const std::size_t count = events.size();
  std::vector<std::pair<double, uint32_t>> keyed(count);
  for (std::size_t k = 0; k < count; ++k) keyed[k] = {OrderKey(events[k].JD), static_cast<uint32_t>(k)};
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> order(count);
  finite = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const bool same = k > 0 && !(keyed[k - 1].first < keyed[k].first);
    order[k] = keyed[k].second | (same ? kSameTime : 0);
    if (keyed[k].first < kNoTimeYet) ++finite;
  }
  return order;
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
std::vector<uint32_t> SelectionOrigins(const std::vector<MinimumEvent>& events) {
  const std::size_t count = events.size();
  std::size_t finite = 0;
  std::vector<uint32_t> byTime = TimeOrder(events, finite);

  std::vector<uint32_t> slotOf(count);   // event -> its slot now
  std::vector<uint32_t> eventIn(count);  // slot -> the event in it now
  for (std::size_t k = 0; k < count; ++k) slotOf[k] = eventIn[k] = static_cast<uint32_t>(k);

  uint32_t i = 0;  // the next pass's slot
  for (std::size_t from = 0; from < finite;) {
    std::size_t to = from + 1;
    while (to < finite && (byTime[to] & kSameTime) != 0) ++to;
    for (std::size_t g = from; g < to; ++g) byTime[g] &= kIndexBits;
    // The group's members in the order of their slots now.
    if (to - from > 1) {
      std::sort(byTime.begin() + static_cast<std::ptrdiff_t>(from),
                byTime.begin() + static_cast<std::ptrdiff_t>(to),
                [&](uint32_t a, uint32_t b) { return slotOf[a] < slotOf[b]; });
    }
    for (std::size_t g = from; g < to; ++g, ++i) {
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

void SortEventsByTime(EventTable& table) {
  const std::size_t count = table.EventCount();
  if (count < 2) return;
  if (count > kIndexBits) {  // beyond the 31-bit slots: the plain passes
    SelectionSortEventsByTime(table);
    return;
  }

  // The passes run on the slots; the events themselves move once at the end.
  const std::vector<uint32_t> origin = SelectionOrigins(table.events);

  // Slot k receives the event that was in slot origin[k]: follow each cycle
  // of that permutation. The local date and time belong to the slot, not to
  // the event, and stay.
  std::vector<bool> done(count, false);
  for (std::size_t start = 0; start < count; ++start) {
    if (done[start] || origin[start] == start) continue;
    const MovedFields first = TakeFields(table.events[start]);
    std::size_t k = start;
    for (;;) {
      done[k] = true;
      const std::size_t from = origin[k];
      if (from == start) {
        PutFields(table.events[k], first);
        break;
      }
      PutFields(table.events[k], TakeFields(table.events[from]));
      k = from;
    }
  }
}

void SelectionSortEventsByTime(EventTable& table) {
  const std::size_t count = table.EventCount();
  for (std::size_t i = 1; i + 1 <= count; ++i) {
    double runningMinimum = kNoTimeYet;
    std::size_t m = i;  // a pass that finds nothing exchanges nothing
    for (std::size_t j = i; j <= count; ++j) {
      if (table.Slot(j).JD < runningMinimum) {
        runningMinimum = table.Slot(j).JD;
        m = j;
      }
    }
    if (m != i) ExchangeSlots(table.Slot(i), table.Slot(m));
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

// FillLocalTimes on slots [first, last].
void FillLocalTimesOf(EventTable& table, std::size_t first, std::size_t last, int16_t timeZone) {
  LocalDateCache dates;
  for (std::size_t k = first; k <= last; ++k) {
    MinimumEvent& event = table.Slot(k);
    const LocalDateTime local = ReducedJDToLocal(event.JD, timeZone, dates);
    event.LocalYear = local.year;
    event.LocalMonth = local.month;
    event.LocalDay = local.day;
    event.LocalHour = local.hour;
    event.LocalMinute = local.minute;
    // A whole number of seconds, 0 to 60, held in single precision.
    event.LocalSecond = static_cast<float>(local.second);
  }
}

}  // namespace

void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone) {
  if (firstIndex < 1) firstIndex = 1;
  FillLocalTimesOf(table, firstIndex, table.EventCount(), timeZone);
}

}  // namespace dravo
