#pragma once

// The best set of time windows of which no two overlap: the weighted
// interval schedule, solved exactly (windows by their end, the best total
// up to each by dynamic programming, the last compatible one by binary
// search; O(n log n)).

#include <cstddef>
#include <vector>

namespace dravo {

// A window [start, end) in any unit of time, with what taking it is worth.
// Windows that only touch (one's end equal to the other's start) do not
// overlap.
struct ScheduleWindow {
  double start = 0;
  double end = 0;
  double weight = 0;
};

struct Schedule {
  std::vector<std::size_t> chosen;  // indices into the windows, in time order
  double total = 0;                 // the sum of their weights
};

// BestSchedule: the windows to take for the largest total weight. A window
// worth nothing or less is never taken; of equal totals, the one found
// first by the windows' order of end (ties kept in the given order).
Schedule BestSchedule(const std::vector<ScheduleWindow>& windows);

}  // namespace dravo
