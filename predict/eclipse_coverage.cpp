// The observable part of an eclipse: the stretches with the star above
// MinStar, those with the Sun below MaxSun, and their intersection.

#include "predict/eclipse_coverage.h"

#include <cmath>
#include <limits>
#include <utility>

namespace dravo {

namespace {

bool QueryUsable(const EclipseQuery& q) {
  const double duration = q.durationDays.value_or(0);
  return std::isfinite(q.site.latitudeDegrees) && std::isfinite(q.site.longitudeDegreesWest) &&
         std::isfinite(q.raDegreesOfDate) && std::isfinite(q.decDegreesOfDate) &&
         std::isfinite(q.mid) && std::isfinite(q.minStar) && std::isfinite(q.maxSun) &&
         duration >= 0 && duration <= kMaxEclipseDays;  // false for NaN
}

// An eclipse that is the instant t alone: observable whole or not at all.
void CoverInstant(EclipseCoverage& out, double t) {
  out.ok = true;
  out.start = t;
  out.end = t;
  out.kept = out.observableAtMid;
  if (out.observableAtMid) {
    out.fraction = 1;
    out.SetInterval({t, t});
    out.observableBegin = t;
    out.observableEnd = t;
  }
}

// Whether `mode` keeps an eclipse with these observable intervals.
bool KeptBy(CoverageMode mode, const EclipseCoverage& out) {
  switch (mode) {
    case CoverageMode::Mid:
      return out.observableAtMid;
    case CoverageMode::Whole:
      return out.Intervals().size() == 1 && out.Intervals().front().begin == out.start &&
             out.Intervals().front().end == out.end;
    case CoverageMode::Any:
      return out.fraction > 0;
  }
  return false;
}

// The observable stretches of [start, end]: the star's above MinStar
// intersected with the Sun's below MaxSun.
std::vector<TimeSpan> ObservableIntervals(const EclipseQuery& query, double start, double end,
                                          const AltitudeOfTime& star, const AltitudeOfTime& sun) {
  // A condition known over the whole eclipse needs no samples: they would
  // all hold, giving the one span [start, end], or none.
  const auto spans = [start, end](Throughout known, const AltitudeOfTime& altitude, double level,
                                  LevelSide side, const CrossingHints& hints) {
    if (known == Throughout::Everywhere) return std::vector<TimeSpan>{{start, end}};
    if (known == Throughout::Nowhere) return std::vector<TimeSpan>{};
    return SpansBeyondLevel(altitude, start, end, level, side, hints);
  };
  const bool hinted = query.starDegreesPerDay > 0 && query.sunDegreesPerDay > 0;
  CrossingHints starHints{hinted ? query.starDegreesPerDay : 0};
  if (hinted) starHints.known = query.starAboveKnown;
  CrossingHints sunHints{hinted ? query.sunDegreesPerDay : 0};
  if (hinted) sunHints.known = query.sunBelowKnown;
  // Beside a Sun above MaxSun throughout, nothing is observable; beside a
  // condition that holds throughout, the other's spans are the
  // intersection (each lies in [start, end] and has some length).
  if (query.sunBelow == Throughout::Nowhere) return {};
  if (query.starAbove == Throughout::Everywhere) {
    return spans(query.sunBelow, sun, query.maxSun, LevelSide::Below, sunHints);
  }
  std::vector<TimeSpan> starUp =
      spans(query.starAbove, star, query.minStar, LevelSide::Above, starHints);
  if (starUp.empty() || query.sunBelow == Throughout::Everywhere) return starUp;
  // Only the Sun's spans where the star is up make the intersection.
  if (hinted) sunHints.onlyWithin = &starUp;
  return IntersectSpans(starUp,
                        spans(query.sunBelow, sun, query.maxSun, LevelSide::Below, sunHints));
}

// The summary of the observable stretches found, over a window of
// `window` days, and the mode's verdict.
void Finish(CoverageMode mode, EclipseCoverage& out, long double window) {
  const std::span<const TimeSpan> intervals = out.Intervals();
  if (!intervals.empty()) {
    out.observableBegin = intervals.front().begin;
    out.observableEnd = intervals.back().end;
    out.fraction = static_cast<double>(static_cast<long double>(TotalDays(intervals)) / window);
  }
  out.kept = KeptBy(mode, out);
}

// The rest of CoverEclipse once observableAtMid is known: the span of the
// eclipse of `duration` days around t and its observable stretches under
// `mode`, found with `star` and `sun` and the rest of `query`; with both
// null (both conditions known everywhere) the one stretch is the span,
// and `query` is not read.
void CoverSpan(double t, double duration, CoverageMode mode, const EclipseQuery* query,
               EclipseCoverage& out, const AltitudeOfTime* star, const AltitudeOfTime* sun) {
  if (duration == 0) {
    CoverInstant(out, t);
    return;
  }

  const TimeSpan span = EclipseSpan(t, duration);
  out.start = span.begin;
  out.end = span.end;
  const long double window = static_cast<long double>(out.end) - out.start;
  if (!(window > 0)) {
    out.observableAtMid = false;
    return;  // the duration vanishes beside T
  }
  out.ok = true;

  if (star == nullptr || sun == nullptr || query == nullptr) {
    out.SetInterval(TimeSpan{out.start, out.end});
  } else {
    out.SetIntervals(ObservableIntervals(*query, out.start, out.end, *star, *sun));
  }
  Finish(mode, out, window);
}

}  // namespace

void EclipseCoverage::SetIntervals(std::vector<TimeSpan> spans) {
  hasOne_ = false;
  if (spans.size() == 1) {
    SetInterval(spans.front());
  } else {
    more_ = std::move(spans);
  }
}

TimeSpan EclipseSpan(ReducedJD mid, double durationDays) {
  const long double half = static_cast<long double>(durationDays) / 2;
  return {static_cast<double>(static_cast<long double>(mid) - half),
          static_cast<double>(static_cast<long double>(mid) + half)};
}

EclipseCoverage CoverEclipse(const EclipseQuery& query) {
  EclipseCoverage out;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  out.observableBegin = kNaN;
  out.observableEnd = kNaN;
  if (!QueryUsable(query)) return out;

  // Both conditions known at every instant and the middle's answer given:
  // no altitude is computed, and the one stretch is the whole eclipse.
  if (query.observableAtMid.has_value() && query.starAbove == Throughout::Everywhere &&
      query.sunBelow == Throughout::Everywhere) {
    out.observableAtMid = *query.observableAtMid;
    CoverSpan(query.mid, query.durationDays.value_or(0), query.mode, nullptr, out, nullptr,
              nullptr);
    return out;
  }

  // Each holds one pointer: no allocation.
  const AltitudeOfTime plainStar = [&query](ReducedJD t) {
    return StarAltitude(t, query.site, query.raDegreesOfDate, query.decDegreesOfDate);
  };
  const AltitudeOfTime plainSun = [&query](ReducedJD t) { return SunAltitude(t, query.site); };
  const AltitudeOfTime& star = query.starAltitude != nullptr ? *query.starAltitude : plainStar;
  const AltitudeOfTime& sun = query.sunAltitude != nullptr ? *query.sunAltitude : plainSun;

  const double t = query.mid;
  out.observableAtMid = query.observableAtMid.has_value()
                            ? *query.observableAtMid
                            : star(t) > query.minStar && sun(t) < query.maxSun;
  CoverSpan(query.mid, query.durationDays.value_or(0), query.mode, &query, out, &star, &sun);
  return out;
}

EclipseCoverage CoverKnownThroughout(ReducedJD mid, double durationDays, CoverageMode mode,
                                     bool observableAtMid) {
  EclipseCoverage out;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  out.observableBegin = kNaN;
  out.observableEnd = kNaN;
  // What QueryUsable asks of these two (false for NaN).
  if (!std::isfinite(mid) || !(durationDays >= 0 && durationDays <= kMaxEclipseDays)) return out;
  out.observableAtMid = observableAtMid;
  CoverSpan(mid, durationDays, mode, nullptr, out, nullptr, nullptr);
  return out;
}

}  // namespace dravo
