#pragma once

#include <cstddef>
#include <cstdint>

#include "astro/calendar.h"
#include "predict/minimum_event.h"

namespace dravo {

// SortEventsByTime: puts slots 1..EventCount in the order the plain
// selection sort produces (each pass takes the lowest slot holding the
// minimum of the remaining range and exchanges it with the pass's slot),
// ties included, in O(n log n). Moves JD, Star, Azim, Alt and Type (in
// place, or for a table of millions through a copy of those fields); the
// local date and time fields stay with their slot. Each pass's running
// minimum starts at +infinity rather than at a finite sentinel such as
// 9999999999: times at or above 9999999999 therefore sort after every
// other time, by the same rule, and nothing is left stale. A NaN time
// (never produced by the search) is never selected and stays behind them.
void SortEventsByTime(EventTable& table);

// The same in `jobs` threads (0: one per core) for a large table: the keys
// are sorted in shares, and the events move through a copy of their moved
// fields (40 bytes an event while it runs) instead of in place.
void SortEventsByTime(EventTable& table, unsigned jobs);

// FirstIndex: the 1-based slot of the first event at or after windowStart,
// EventCount + 1 when there is none.
std::size_t FindFirstIndex(const EventTable& table, double windowStart);

// StoreLocalTime: `local` into the event's local date and time fields
// (the seconds held in single precision).
void StoreLocalTime(MinimumEvent& event, const LocalDateTime& local);

// FillLocalTimes: local date and time of slots firstIndex..EventCount by
// ReducedJDToLocal with timeZone (hours behind UT); LocalSecond is the whole
// second held in single precision. Slots before firstIndex are not touched.
void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone);

// The same in `jobs` threads (0: one per core), each on its own range of
// slots.
void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone, unsigned jobs);

}  // namespace dravo
