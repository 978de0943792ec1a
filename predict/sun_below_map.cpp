// Where the Sun stands below MaxSun, once per search (see sun_below_map.h).

#include "predict/sun_below_map.h"

#include <algorithm>
#include <cmath>

namespace dravo {

SunBelowMap::SunBelowMap(const AltitudeOfTime& sun, double maxSun, double first, double last) {
  if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      !(last - first <= kMaxDays) || !std::isfinite(maxSun)) {
    return;
  }
  // In pieces SpansBeyondLevel takes; a span that runs across the seam of
  // two pieces is joined again.
  for (double from = first; from < last; from += kMaxCrossingSearchDays) {
    const double to = std::min(last, from + kMaxCrossingSearchDays);
    for (const TimeSpan& span : SpansBeyondLevel(sun, from, to, maxSun, LevelSide::Below)) {
      if (!spans_.empty() && spans_.back().end == span.begin) {
        spans_.back().end = span.end;
      } else {
        spans_.push_back(span);
      }
    }
  }
  first_ = first;
  last_ = last;
}

SunBelowMap::Over SunBelowMap::During(double a, double b, std::size_t* cursor) const {
  Over out;
  if (!(a >= first_ + kUncertainDays && b <= last_ - kUncertainDays && b >= a)) return out;
  constexpr double e = kUncertainDays;
  // The first span that reaches past a - e: a few steps on from the
  // cursor, else a binary search.
  const auto reaches = [a](const TimeSpan& s) { return s.end > a - e; };
  auto it = spans_.end();
  if (cursor != nullptr && *cursor < spans_.size() &&
      (*cursor == 0 || !reaches(spans_[*cursor - 1]))) {
    it = spans_.begin() + static_cast<std::ptrdiff_t>(*cursor);
    for (int step = 0; step < 4 && it != spans_.end() && !reaches(*it); ++step) ++it;
    if (it != spans_.end() && !reaches(*it)) it = spans_.end();
  }
  if (it == spans_.end() || !reaches(*it)) {
    it = std::lower_bound(spans_.begin(), spans_.end(), a - e,
                          [](const TimeSpan& s, double x) { return s.end <= x; });
  }
  if (cursor != nullptr) *cursor = static_cast<std::size_t>(it - spans_.begin());
  if (it == spans_.end() || it->begin - e >= b) {
    out.below = Throughout::Nowhere;
    out.someAbove = true;
    return out;
  }
  if (it->begin + e <= a && b <= it->end - e) {
    out.below = Throughout::Everywhere;
    return out;
  }
  // Surely above MaxSun wherever [a, b] leaves the spans widened by e.
  double covered = a;
  for (; it != spans_.end() && it->begin - e < b; ++it) {
    if (it->begin - e > covered) out.someAbove = true;
    covered = std::max(covered, it->end + e);
  }
  if (covered < b) out.someAbove = true;
  return out;
}

}  // namespace dravo
