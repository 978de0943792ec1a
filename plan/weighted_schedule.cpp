// The weighted interval schedule by dynamic programming.

#include "plan/weighted_schedule.h"

#include <algorithm>
#include <numeric>

namespace dravo {

Schedule BestSchedule(const std::vector<ScheduleWindow>& windows) {
  const std::size_t n = windows.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&windows](std::size_t a, std::size_t b) { return windows[a].end < windows[b].end; });
  std::vector<double> ends(n);
  for (std::size_t j = 0; j < n; ++j) ends[j] = windows[order[j]].end;

  // best[j]: the best total of the first j windows by end; before[j]: how
  // many of them end no later than window j starts.
  std::vector<double> best(n + 1, 0);
  std::vector<std::size_t> before(n);
  for (std::size_t j = 0; j < n; ++j) {
    const ScheduleWindow& w = windows[order[j]];
    before[j] = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.begin() + static_cast<long>(j), w.start) -
                                         ends.begin());
    const double with = w.weight > 0 ? w.weight + best[before[j]] : best[j];
    best[j + 1] = std::max(best[j], with);
  }

  Schedule result;
  result.total = best[n];
  for (std::size_t j = n; j > 0;) {
    const ScheduleWindow& w = windows[order[j - 1]];
    if (w.weight > 0 && w.weight + best[before[j - 1]] >= best[j - 1]) {
      result.chosen.push_back(order[j - 1]);
      j = before[j - 1];
    } else {
      --j;
    }
  }
  std::reverse(result.chosen.begin(), result.chosen.end());
  return result;
}

}  // namespace dravo
