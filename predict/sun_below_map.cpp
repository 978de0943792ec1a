// Where the Sun stands below MaxSun, once per search (see sun_below_map.h).

#include "predict/sun_below_map.h"

#include <algorithm>
#include <cmath>

namespace dravo {

namespace {

// Step of the first look, days: 3 hours.
constexpr double kCoarseStep = 0.125;

// Degrees kept in hand beyond the rate bound.
constexpr double kSlack = 0.001;

}  // namespace

void SunBelowMap::Add(const TimeSpan& span) {
  if (!spans_.empty() && spans_.back().end == span.begin) {
    spans_.back().end = span.end;
  } else {
    spans_.push_back(span);
  }
}

SunBelowMap::SunBelowMap(const AltitudeOfTime& sun, double maxSun, double first, double last,
                         double degreesPerHour) {
  if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      !(last - first <= kMaxDays) || !std::isfinite(maxSun) || !(degreesPerHour > 0)) {
    return;
  }
  // A first look every three hours: between two looks each instant is
  // within 1.5 hours of one, so within 1.5 degreesPerHour of its altitude.
  // Steps surely below MaxSun are taken whole, steps surely above left
  // out, and the crossings are looked for only in the others, each run of
  // them (cut to what SpansBeyondLevel takes) searched on its own; spans
  // that meet at a seam are joined.
  const double reach = kCoarseStep / 2 * 24 * degreesPerHour + kSlack;
  const auto steps = static_cast<std::size_t>(std::ceil((last - first) / kCoarseStep));
  const auto at = [&](std::size_t k) {
    return k >= steps ? last : first + static_cast<double>(k) * kCoarseStep;
  };
  // The rate bound spares the searches samples, never changes them.
  const CrossingHints hints{24 * degreesPerHour};
  double previous = sun(first);
  double runStart = std::nan("");  // of the uncertain steps not yet searched
  const auto search = [&](double to) {
    for (double from = runStart; from < to; from += kMaxCrossingSearchDays) {
      const double end = std::min(to, from + kMaxCrossingSearchDays);
      for (const TimeSpan& span : SpansBeyondLevel(sun, from, end, maxSun, LevelSide::Below, hints)) {
        Add(span);
      }
    }
    runStart = std::nan("");
  };
  for (std::size_t k = 0; k < steps; ++k) {
    const double a = at(k), b = at(k + 1);
    const double next = sun(b);
    const bool below = std::max(previous, next) + reach < maxSun;  // false for NaN
    const bool above = std::min(previous, next) - reach > maxSun;
    if (below || above) {
      if (!std::isnan(runStart)) search(a);
      if (below) Add({a, b});
    } else if (std::isnan(runStart)) {
      runStart = a;
    }
    previous = next;
  }
  if (!std::isnan(runStart)) search(last);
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
