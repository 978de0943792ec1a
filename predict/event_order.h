#pragma once

#include <cstddef>
#include <cstdint>

#include "predict/minimum_event.h"

namespace dravo {

// SortEventsByTime: puts slots 1..EventCount in the order the classic
// selection sort produces (each pass takes the lowest slot holding the
// minimum of the remaining range and exchanges it with the pass's slot),
// ties included, in O(n log n). Times at or above 9999999999 sort after
// every other time.
void SortEventsByTime(EventTable& table);

// The plain selection sort, kept as the reference for tests.
void SelectionSortEventsByTime(EventTable& table);

// FirstIndex: the 1-based slot of the first event at or after windowStart,
// EventCount + 1 when there is none.
std::size_t FindFirstIndex(const EventTable& table, double windowStart);

// FillLocalTimes: local date and time of slots firstIndex..EventCount.
void FillLocalTimes(EventTable& table, std::size_t firstIndex, int16_t timeZone);

}  // namespace dravo
