#pragma once

// The plain O(n^2) selection sort of the event table, the reference the
// program's SortEventsByTime (predict/event_order.h) must agree with on
// every table, ties included.

#include "predict/minimum_event.h"

namespace dravo {

// Each pass takes the lowest slot holding the minimum of the remaining
// range, its running minimum starting at +infinity, and exchanges it with
// the pass's slot. Moves JD, Star, Azim, Alt and Type; the local date and
// time fields stay with their slot.
void SelectionSortEventsByTime(EventTable& table);

}  // namespace dravo
