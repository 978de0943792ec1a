/*
 * Sorts the event table in place by ascending JD, over slots numbered from 1 to EventCount().
 */
#include "support/selection_sort.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace dravo {

void SelectionSortEventsByTime(EventTable& table) {
  const std::size_t count = table.EventCount();
  // The count is unsigned: i <= count - 1 would wrap around for an empty table.
  for (std::size_t i = 1; i + 1 <= count; ++i) {
    double runningMinimum = std::numeric_limits<double>::infinity();
    std::size_t m = i;  // a pass that finds nothing exchanges nothing
    for (std::size_t j = i; j <= count; ++j) {
      // Strictly less, so among equal JDs the lowest slot wins.
      if (table.Slot(j).JD < runningMinimum) {
        runningMinimum = table.Slot(j).JD;
        m = j;
      }
    }
    if (m == i) continue;
    MinimumEvent& a = table.Slot(i);
    MinimumEvent& b = table.Slot(m);
    std::swap(a.JD, b.JD);
    std::swap(a.Star, b.Star);
    std::swap(a.Azim, b.Azim);
    std::swap(a.Alt, b.Alt);
    std::swap(a.Type, b.Type);
  }
}

}  // namespace dravo
