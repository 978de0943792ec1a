// The eclipse of one candidate of the observers' search (see
// candidate_coverage.h).

#include "predict/candidate_coverage.h"

#include <cmath>
#include <utility>

#include "predict/candidate_cycles.h"
#include "predict/minimum_uncertainty.h"
#include "predict/search_window.h"

namespace dravo {
namespace {

// What SunBreaks draws its span in by beyond the light time's bound: a
// fixed 1e-9 day (86 microseconds) and 1e-15 of the instant, some ten ulps
// of a double.
constexpr double kSpanRoundingDays = 1e-9;
constexpr double kSpanRoundingShare = 1e-15;

// The search's own altitudes of a star and of the Sun, the very bits of
// StarAltitude and SunAltitude, from the thread's sidereal clock.
// With them the cheaper tests of the two sides: the star's from its hour
// angle at the eclipse's middle `mid` (when `starKnown` does not tell
// already; NaN hourAngleAtMid: found here), the Sun's from the plan's proven side where it has one. Held
// in place (the tests point into it).
struct Altitudes {
  sidereal::SiderealClock& clock_;
  const horizon::ObjectTerms& terms_;
  double ra_;  // degrees, of date
  StarSide starSide;
  AltitudeOfTime star, sun;
  KnownSide starAbove, sunBelow;
  Altitudes(const SearchContext& c, sidereal::SiderealClock& clock,
            const horizon::ObjectTerms& terms, const StarSideBounds& bounds,
            double raDegreesOfDate, double mid, double hourAngleAtMid, bool starKnown)
      : clock_(clock),
        terms_(terms),
        ra_(raDegreesOfDate),
        starSide(starKnown ? StarSide()
                           : StarSide(bounds, mid,
                                      std::isnan(hourAngleAtMid)
                                          ? horizon::HourAngleOf(clock.At(mid), raDegreesOfDate)
                                          : hourAngleAtMid)),
        // Each function holds one pointer or two: no allocation.
        star([self = this](double t) {
          return 90 - ArcCosDegrees(
                          horizon::HourAngleAndCosine(self->terms_, self->clock_.At(t), self->ra_)
                              .cosZenith);
        }),
        sun([&c, &clock](double t) { return c.sunCheck.Altitude(t, clock.At(t)); }),
        starAbove([side = &starSide](double t) { return side->Around(t); }) {
    if (c.plan->sunCover) {
      sunBelow = [cover = &*c.plan->sunCover, cursor = std::size_t{0}](double t) mutable {
        return cover->Around(t, &cursor);
      };
    }
  }
  Altitudes(const Altitudes&) = delete;
  Altitudes& operator=(const Altitudes&) = delete;
};

// The eclipse query of a candidate at t, with what its window tells.
EclipseQuery QueryOf(const SearchContext& c, const StarWindows& s, double t, double duration,
                     const EclipseWindow& window, const Altitudes* altitudes) {
  const StarEntry& star = *s.star;
  EclipseQuery query;
  query.site = {c.latitude, c.longitude};
  query.raDegreesOfDate = star.RaDegreesOfDate;
  query.decDegreesOfDate = star.DecDegreesOfDate;
  query.mid = t;
  query.durationDays = duration;
  query.minStar = c.minStar;
  query.maxSun = c.sunCheck.maxSun;
  query.mode = c.plan->options->coverage;
  if (window.usable) {
    query.starAbove = window.starAbove;
    query.sunBelow = window.sunBelow;
  }
  if (altitudes != nullptr) {
    query.starAltitude = &altitudes->star;
    query.sunAltitude = &altitudes->sun;
    query.starDegreesPerDay = s.degreesPerDay;
    query.sunDegreesPerDay = SunGrid::DegreesPerHour(c.sunCheck) * 24;
    query.starAboveKnown = &altitudes->starAbove;
    if (altitudes->sunBelow) query.sunBelowKnown = &altitudes->sunBelow;
  }
  return query;
}

}  // namespace

Durations DurationsOf(const ObservingOptions& o, std::size_t index) {
  const ObservingStar& extra = ExtraOf(o, index);
  const auto pick = [&](bool primary) {
    std::optional<double> duration = primary ? extra.durationDays : extra.duration2Days;
    if (!duration) duration = extra.durationDays;
    if (!duration) duration = o.durationDays;
    return duration;
  };
  return {pick(true), pick(false), o.sigmaWindow != 0 || o.baselineDays != 0};
}

const SunBelowMap* SunMapOf(const SearchContext& c) {
  return c.plan->sunBelow ? &*c.plan->sunBelow : nullptr;
}

std::optional<double> SigmaOf(const ObservingOptions& o, std::size_t index, double cycle) {
  const ObservingStar& extra = ExtraOf(o, index);
  const std::optional<double> epoch = extra.sigmaEpochDays ? extra.sigmaEpochDays : o.sigmaEpochDays;
  const std::optional<double> period = extra.sigmaPeriodDays ? extra.sigmaPeriodDays : o.sigmaPeriodDays;
  return MinimumSigmaDays(epoch, period, extra.sigmaQuadraticDays, cycle);
}

double PadOf(const ObservingOptions& o, std::optional<double> sigma) {
  return o.sigmaWindow * sigma.value_or(0) + o.baselineDays;
}

std::optional<double> WindowOf(std::optional<double> duration, double pad) {
  if (pad <= 0) return duration;
  return duration.value_or(0) + 2 * pad;
}

double PaddedWindowDays(const ObservingOptions& o, std::size_t index, const Durations& durations,
                        bool primary, double cycle) {
  const std::optional<double> window = WindowOf(primary ? durations.primary : durations.secondary,
                                                PadOf(o, SigmaOf(o, index, cycle)));
  return window && *window > 0 ? *window : 0.0;
}

StarWindows StarWindowsOf(const SearchContext& c, const StarEntry& star,
                          const horizon::ObjectTerms& terms) {
  return {&star, terms, StarSideBounds(terms, c.starLimit),
          StarDegreesPerDay(c.latitude, star.DecDegreesOfDate), StarSideBounds{}};
}

bool KnownThroughoutServes(const SearchContext& c, const StarEntry& star) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) &&
         std::isfinite(star.RaDegreesOfDate) && std::isfinite(star.DecDegreesOfDate) &&
         std::isfinite(c.minStar) && std::isfinite(c.sunCheck.maxSun);
}

EclipseCoverage CoverageOf(const SearchContext& c, sidereal::SiderealClock& clock,
                           const StarWindows& s, double t, double duration,
                           const EclipseWindow& window, bool observableAtMid) {
  // Observable throughout, with a query CoverEclipse would take: built
  // directly (most kept eclipses of a whole-eclipse search).
  if (window.usable && window.starAbove == Throughout::Everywhere &&
      window.sunBelow == Throughout::Everywhere && KnownThroughoutServes(c, *s.star)) {
    return CoverKnownThroughout(t, duration, c.plan->options->coverage, observableAtMid);
  }
  std::optional<Altitudes> altitudes;
  if (!window.usable || window.starAbove == Throughout::Unknown ||
      window.sunBelow == Throughout::Unknown) {
    altitudes.emplace(c, clock, s.terms, s.sides, s.star->RaDegreesOfDate, t, window.hourAngle,
                      window.usable && window.starAbove != Throughout::Unknown);
  }
  EclipseQuery query = QueryOf(c, s, t, duration, window, altitudes ? &*altitudes : nullptr);
  query.observableAtMid = observableAtMid;
  return CoverEclipse(query);
}

EclipseWindow CandidateWindow(const SearchContext& c, SunGrid& sunGrid,
                              sidereal::SiderealClock& clock, const StarWindows& s, double t,
                              double duration, std::size_t& sunCursor, double siderealAtT) {
  return KnowWindow(c, SunMapOf(c), sunGrid, clock, s.terms, s.star->RaDegreesOfDate, t,
                    duration, c.plan->options->coverage == CoverageMode::Whole, &sunCursor,
                    &s.sides, siderealAtT, &s.ends);
}

bool DroppedByWindow(const EclipseWindow& window, CoverageMode mode) {
  if (!window.usable) return false;
  if (mode == CoverageMode::Whole && window.surelyBroken) return true;
  return window.starAbove == Throughout::Nowhere || window.sunBelow == Throughout::Nowhere;
}

Keep KeptByWindow(const SearchContext& c, sidereal::SiderealClock& clock, const StarWindows& s,
                  double t, double duration, const EclipseWindow& window, Verdict verdict) {
  if (window.usable && window.starAbove == Throughout::Everywhere &&
      window.sunBelow == Throughout::Everywhere) {
    return {true, true, std::nullopt, window.sidereal};
  }
  EclipseCoverage coverage =
      CoverageOf(c, clock, s, t, duration, window, verdict == Verdict::Kept);
  if (!(coverage.ok && coverage.kept)) return {};
  return {true, false, std::move(coverage), window.sidereal};
}

Keep KeptByCoverage(const SearchContext& c, SunGrid& sunGrid, sidereal::SiderealClock& clock,
                    const StarWindows& s, double t, double duration, Verdict verdict,
                    std::size_t& sunCursor, double siderealAtT) {
  const CoverageMode mode = c.plan->options->coverage;
  if (mode == CoverageMode::Mid) return {verdict == Verdict::Kept, false, std::nullopt};
  // A whole eclipse is observable at its middle: a clear miss there is a
  // stretch of some length that the crossings would find.
  if (mode == CoverageMode::Whole && verdict == Verdict::Dropped) return {};
  const EclipseWindow window =
      CandidateWindow(c, sunGrid, clock, s, t, duration, sunCursor, siderealAtT);
  if (DroppedByWindow(window, mode)) return {};
  return KeptByWindow(c, clock, s, t, duration, window, verdict);
}

bool SunAboveAround(const ObservingPlan& plan, double elementsTime, double duration,
                    double bound, std::size_t& cursor) {
  if (!plan.sunBelow || !(duration <= kMaxEclipseDays) || !(bound >= 0)) return false;
  // The union of those eclipses' spans, in double and widened by more
  // than the roundings that part it from each span as EclipseSpan forms
  // it: a Sun above MaxSun throughout it is above throughout each.
  const double reach =
      duration / 2 + bound + kSpanRoundingDays + std::fabs(elementsTime) * kSpanRoundingShare;
  const SunBelowMap::Over over =
      plan.sunBelow->During(elementsTime - reach, elementsTime + reach, &cursor);
  return over.below == Throughout::Nowhere;
}

bool SunBreaks(const ObservingPlan& plan, double elementsTime, double duration, double bound,
               std::size_t& cursor) {
  if (!plan.sunBelow || !(duration <= kMaxEclipseDays)) return false;
  // The shared part, in double and drawn in by more than the few roundings
  // that part it from the eclipses' spans as EclipseSpan forms them (each
  // under an ulp of the instant): a Sun above MaxSun in it is above in
  // every one of them.
  const double half = duration / 2;
  const double drawn = bound + kSpanRoundingDays + std::fabs(elementsTime) * kSpanRoundingShare;
  const double from = (elementsTime - half) + drawn;
  const double to = (elementsTime + half) - drawn;
  if (!(to > from)) return false;
  const SunBelowMap::Over over = plan.sunBelow->During(from, to, &cursor);
  return over.someAbove || over.below == Throughout::Nowhere;
}

}  // namespace dravo
