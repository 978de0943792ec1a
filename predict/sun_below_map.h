#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "predict/altitude_crossings.h"
#include "predict/eclipse_coverage.h"

namespace dravo {

// Where the Sun stands below MaxSun over a stretch of days, found once per
// search by SpansBeyondLevel (each crossing within 1e-7 day of where the
// Sun's computed altitude crosses MaxSun), for every eclipse of every star
// to look up. As sure as the crossings are: an excursion across MaxSun
// narrower than the crossings' own tolerance is missed, here as in
// CoverEclipse.
class SunBelowMap {
 public:
  // Over [first, last]; nothing (every answer Unknown) for a stretch that
  // is not finite, longer than kMaxDays, or a limit that is not finite.
  // `sun` is the Sun's altitude (SunAltitude, or routines of the same
  // bits); `degreesPerHour` a bound on the rate of its computed altitude
  // (as the Sun grid's).
  SunBelowMap(const AltitudeOfTime& sun, double maxSun, double first, double last,
              double degreesPerHour);
  // The same on up to `threads` threads (RunParts), each part of the work
  // with the Sun's altitude that `sunOfPart` makes for it (for routines
  // that keep state, such as a sidereal clock): the same map.
  SunBelowMap(const std::function<AltitudeOfTime()>& sunOfPart, double maxSun, double first,
              double last, double degreesPerHour, unsigned threads);

  // Below MaxSun throughout [a, b], nowhere in it, or not known; and
  // whether it surely stands above MaxSun at some instant of [a, b]. Each
  // crossing is taken as uncertain within kUncertainDays.
  struct Over {
    Throughout below = Throughout::Unknown;
    bool someAbove = false;
  };
  // `cursor` (optional) holds where the last look ended, a start for the
  // next: a star's eclipses come in time order.
  Over During(double a, double b, std::size_t* cursor = nullptr) const {
    // Most looks are decided by the span at the cursor or the one after
    // it, found inline; the rest looked up.
    if (cursor != nullptr && a >= first_ + kUncertainDays && b <= last_ - kUncertainDays &&
        b >= a) {
      if (const Over* near = DecidedNear(a, b, *cursor)) return *near;
    }
    return LookedUp(a, b, cursor);
  }

  static constexpr double kMaxDays = 4000;
  static constexpr double kUncertainDays = 1e-6;

 private:
  void Add(const TimeSpan& span);
  // During's answer for [a, b] (within the map) when the first span to
  // reach past a - kUncertainDays is within kNearSpans of the one at
  // `cursor` and it alone, or it and the next, decide: wholly beyond b,
  // holding [a, b] well inside it, beginning well after a, or ending well
  // before b with the next not near it (surely above MaxSun between, as
  // LookedUp's walk finds); `cursor` moved to it. Null otherwise (`cursor`
  // untouched).
  const Over* DecidedNear(double a, double b, std::size_t& cursor) const {
    static constexpr Over kNowhere{Throughout::Nowhere, true};
    static constexpr Over kEverywhere{Throughout::Everywhere, false};
    static constexpr Over kSomeAbove{Throughout::Unknown, true};
    constexpr double e = kUncertainDays;
    const std::size_t k = cursor;
    for (std::size_t j = k; j < k + kNearSpans && j < spans_.size(); ++j) {
      const TimeSpan& s = spans_[j];
      if (!(s.end > a - e)) continue;  // ends before: the next may be the first
      // The first to reach only if the one before does not (ends rise).
      if (j == k && j > 0 && spans_[j - 1].end > a - e) return nullptr;
      const Over* decided = nullptr;
      const double covered = std::max(a, s.end + e);  // as LookedUp's walk has it
      if (s.begin - e >= b) {
        decided = &kNowhere;
      } else if (s.begin + e <= a && b <= s.end - e) {
        decided = &kEverywhere;
      } else if (s.begin - e > a ||  // above from a to the span
                 (covered < b &&  // above after the span, before b or the next
                  (j + 1 == spans_.size() || spans_[j + 1].begin - e > covered))) {
        decided = &kSomeAbove;
      }
      if (decided != nullptr) cursor = j;
      return decided;
    }
    return nullptr;
  }
  // Spans DecidedNear steps over from the cursor: a star's eclipses some
  // nights apart.
  static constexpr std::size_t kNearSpans = 8;
  // During for any [a, b]: the first span reaching past it found from the
  // cursor or by a binary search.
  Over LookedUp(double a, double b, std::size_t* cursor) const;

  double first_ = 0, last_ = -1;
  std::vector<TimeSpan> spans_;  // sorted, disjoint
};

}  // namespace dravo
