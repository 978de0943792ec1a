// Where the Sun surely stands beside MaxSun (see sun_side_cover.h).

#include "predict/sun_side_cover.h"

#include <algorithm>
#include <cmath>

namespace dravo {
namespace {

// Each step goes this share of the way to the end of the last proven
// stretch, so that consecutive stretches overlap.
constexpr double kStepShare = 0.9;

// Reaches shorter than this (days, 8.6 microseconds) count as none: the
// walk has come as near to a crossing as the slack lets it.
constexpr double kLeastReach = 1e-10;

// The first hop over a crossing, days; doubled while the walk finds no
// reach beyond it.
constexpr double kFirstHop = 1e-8;

// Computed altitudes per day, at the most: a night takes some hundred; a
// Sun that grazes MaxSun for hours (near the poles) would take many more,
// and the rest of its day is left unknown.
constexpr int kMostPerDay = 1000;

}  // namespace

void SunSideCover::Add(double begin, double end, bool below) {
  if (!stretches_.empty()) {
    Stretch& last = stretches_.back();
    if (last.below == below && begin < last.end) {
      last.end = std::max(last.end, end);
      return;
    }
    // Stretches of both sides cannot meet where the bound holds; kept
    // apart all the same.
    begin = std::max(begin, last.end);
    if (!(end > begin)) return;
  }
  stretches_.push_back({begin, end, below});
}

SunSideCover::SunSideCover(const AltitudeOfTime& sun, double maxSun, double first, double last,
                           double degreesPerDay) {
  if (!sun || !std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      !(last - first <= kMaxDays) || !std::isfinite(maxSun) || !(degreesPerDay > 0) ||
      !std::isfinite(degreesPerDay)) {
    return;
  }
  double hop = kFirstHop;
  double x = first;
  double dayEnd = first + 1;
  int used = 0;
  while (x <= last) {
    if (x >= dayEnd || ++used > kMostPerDay) {
      x = std::max(x, dayEnd);
      dayEnd = x + 1;
      used = 0;
      hop = kFirstHop;
      continue;
    }
    const double altitude = sun(x);
    const bool below = altitude < maxSun;
    const double margin = below ? maxSun - altitude : altitude - maxSun;
    const double reach = (margin - kAltitudeSlackDegrees) / degreesPerDay;  // NaN: none
    if (reach > kLeastReach) {
      Add(x - reach, x + reach, below);
      x += kStepShare * reach;
      hop = kFirstHop;
    } else {
      x += hop;
      hop *= 2;
    }
  }
}

KnownStretch SunSideCover::Around(double t, std::size_t* cursor) const {
  const auto answer = [&](std::size_t k) {
    const Stretch& s = stretches_[k];
    if (cursor != nullptr) *cursor = k;
    return KnownStretch{s.begin, s.end, s.below ? 1 : 0};
  };
  if (cursor != nullptr) {
    // The stretch last used and the two beside it.
    for (std::size_t k = *cursor == 0 ? 0 : *cursor - 1; k <= *cursor + 1 && k < stretches_.size();
         ++k) {
      if (t > stretches_[k].begin && t < stretches_[k].end) return answer(k);
    }
  }
  // The last stretch beginning before t.
  auto it = std::upper_bound(stretches_.begin(), stretches_.end(), t,
                             [](double x, const Stretch& s) { return x <= s.begin; });
  if (it != stretches_.begin() && t < (it - 1)->end) {
    return answer(static_cast<std::size_t>(it - 1 - stretches_.begin()));
  }
  return {t, t, -1};
}

}  // namespace dravo
