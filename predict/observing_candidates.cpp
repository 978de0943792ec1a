// One star's candidates with the observers' extras (see
// observing_candidates.h).

#include "predict/observing_candidates.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "predict/candidate_cycles.h"
#include "predict/eclipse_window.h"
#include "predict/minimum_uncertainty.h"
#include "predict/search_window.h"

namespace dravo {
namespace {

// The durations of a star's eclipses: its own for each type, the
// primary's, or the one for every star.
struct Durations {
  std::optional<double> primary, secondary;
  bool padded = false;  // a sigma window or a baseline widens each eclipse
};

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

// The search's own altitudes of a star and of the Sun, the very bits of
// StarAltitude and SunAltitude, from the thread's sidereal clock.
struct Altitudes {
  AltitudeOfTime star, sun;
  Altitudes(const SearchContext& c, sidereal::SiderealClock& clock,
            const horizon::ObjectTerms& terms, double raDegreesOfDate)
      : star([&clock, &terms, raDegreesOfDate](double t) {
          return 90 - ArcCosDegrees(
                          horizon::HourAngleAndCosine(terms, clock.At(t), raDegreesOfDate).cosZenith);
        }),
        sun([&c, &clock](double t) { return c.sunCheck.Altitude(t, clock.At(t)); }) {}
};

const SunBelowMap* SunMapOf(const SearchContext& c) {
  return c.plan->sunBelow ? &*c.plan->sunBelow : nullptr;
}

// The uncertainty of the time of cycle `cycle`, from the star's errors or
// the ones for every star.
std::optional<double> SigmaOf(const ObservingOptions& o, std::size_t index, double cycle) {
  const ObservingStar& extra = ExtraOf(o, index);
  const std::optional<double> epoch = extra.sigmaEpochDays ? extra.sigmaEpochDays : o.sigmaEpochDays;
  const std::optional<double> period = extra.sigmaPeriodDays ? extra.sigmaPeriodDays : o.sigmaPeriodDays;
  return MinimumSigmaDays(epoch, period, extra.sigmaQuadraticDays, cycle);
}

// What the coverage window adds on each side of the eclipse: the sigma
// window and the baseline.
double PadOf(const ObservingOptions& o, std::optional<double> sigma) {
  return o.sigmaWindow * sigma.value_or(0) + o.baselineDays;
}

// The window the coverage decides on: the eclipse and its padding; none
// when both are absent.
std::optional<double> WindowOf(std::optional<double> duration, double pad) {
  if (pad <= 0) return duration;
  return duration.value_or(0) + 2 * pad;
}

// The window a candidate's coverage decides on, days: its eclipse and the
// padding of its cycle; 0 when the mid instant alone decides.
double WindowDays(const ObservingOptions& o, std::size_t index, const Durations& durations,
                  bool primary, double cycle) {
  std::optional<double> window = primary ? durations.primary : durations.secondary;
  if (durations.padded) window = WindowOf(window, PadOf(o, SigmaOf(o, index, cycle)));
  return window && *window > 0 ? *window : 0.0;
}

// The eclipse query of a candidate at t, with what its window tells.
EclipseQuery QueryOf(const SearchContext& c, const StarEntry& star, double t, double duration,
                     const EclipseWindow& window, const Altitudes* altitudes) {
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
  }
  return query;
}

// The coverage of a candidate's eclipse: CoverEclipse, told what the window
// and the search's own test know, sampling with the search's own routines
// only a condition that is not known.
EclipseCoverage CoverageOf(const SearchContext& c, sidereal::SiderealClock& clock,
                           const horizon::ObjectTerms& terms, const StarEntry& star, double t,
                           double duration, const EclipseWindow& window, bool observableAtMid) {
  std::optional<Altitudes> altitudes;
  if (!window.usable || window.starAbove == Throughout::Unknown ||
      window.sunBelow == Throughout::Unknown) {
    altitudes.emplace(c, clock, terms, star.RaDegreesOfDate);
  }
  EclipseQuery query = QueryOf(c, star, t, duration, window, altitudes ? &*altitudes : nullptr);
  query.observableAtMid = observableAtMid;
  return CoverEclipse(query);
}

// Whether a candidate whose eclipse lasts `duration` days (above 0) is kept
// under the coverage mode, as CoverEclipse decides it; the crossings are
// looked for only where the window is not surely known.
struct Keep {
  bool kept = false;
  bool everywhere = false;  // the whole window known observable
};

Keep KeptByCoverage(const SearchContext& c, SunGrid& sunGrid, sidereal::SiderealClock& clock,
                    const horizon::ObjectTerms& terms, const StarEntry& star, double t,
                    double duration, Verdict verdict, std::size_t& sunCursor) {
  const CoverageMode mode = c.plan->options->coverage;
  if (mode == CoverageMode::Mid) return {verdict == Verdict::Kept};
  // A whole eclipse is observable at its middle: a clear miss there is a
  // stretch of some length that the crossings would find.
  if (mode == CoverageMode::Whole && verdict == Verdict::Dropped) return {};
  const EclipseWindow window = KnowWindow(c, SunMapOf(c), sunGrid, clock, terms,
                                          star.RaDegreesOfDate, t, duration,
                                          mode == CoverageMode::Whole, &sunCursor);
  if (window.usable) {
    const bool all =
        window.starAbove == Throughout::Everywhere && window.sunBelow == Throughout::Everywhere;
    if (all) return {true, true};
    if (mode == CoverageMode::Whole && window.surelyBroken) return {};
    if (window.starAbove == Throughout::Nowhere || window.sunBelow == Throughout::Nowhere) {
      return {};
    }
  }
  const EclipseCoverage coverage =
      CoverageOf(c, clock, terms, star, t, duration, window, verdict == Verdict::Kept);
  return {coverage.ok && coverage.kept};
}

// Whether the Sun surely breaks the eclipse of `duration` days around
// every instant within `bound` days of `elementsTime`: above MaxSun
// somewhere in the part all those eclipses share.
bool SunBreaks(const ObservingPlan& plan, double elementsTime, double duration, double bound,
               std::size_t& cursor) {
  if (!plan.sunBelow || !(duration <= kMaxEclipseDays)) return false;
  const TimeSpan span = EclipseSpan(elementsTime, duration);
  if (!(span.end - span.begin > 2 * bound)) return false;
  const SunBelowMap::Over over =
      plan.sunBelow->During(span.begin + bound, span.end - bound, &cursor);
  return over.someAbove || over.below == Throughout::Nowhere;
}

}  // namespace

bool SearchObservingStar(const SearchContext& c, const StarTable& stars, std::size_t index,
                         SunGrid& sunGrid, sidereal::SiderealClock& clock,
                         std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants,
                         SearchError& error,
                         const std::function<bool(std::size_t)>& mustStop) {
  const ObservingPlan& plan = *c.plan;
  const ObservingOptions& o = *plan.options;
  const StarEntry& star = stars.stars[index];
  // The divisions of the cycle range need a period; none happens without.
  if (star.Period == 0) {
    FailStar(error, stars, index, SearchFailure::DivisionByZero);
    return false;
  }
  if (star.Period < 0 || star.Epoch >= kFullJulianDateEpoch) {
    FailStar(error, stars, index,
             star.Period < 0 ? SearchFailure::NegativePeriod : SearchFailure::FullJulianDate);
    error.value = star.Period < 0 ? star.Period : star.Epoch;
    return false;
  }
  const StarDirection direction = DirectionOf(star.RaHours, star.DecDegrees);
  double start = c.window.WindowStart, end = c.window.WindowEnd;
  const LightTimeTable* const table = plan.ClockOf(index);
  if (table != nullptr) {
    start = table->OnElementsClock(start, direction);
    end = table->OnElementsClock(end, direction);
  }
  const StarMinima minima = index < o.stars.size() ? o.stars[index].minima : StarMinima::Both;
  Candidates range = RulesOf(o, index);
  if (!RangeOf(star, start, end, range, error, stars, index)) return false;

  const horizon::ObjectTerms terms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
  if (NeverHighEnough(c, terms)) return true;

  // The star's test in double for half cycles (star_prefilter.h), its
  // hour-angle bounds drawn in by as far as the clock moves an instant.
  const double maxOffset = table != nullptr ? table->MaxOffset() : 0;
  StarPrefilter prefilter;
  if (!range.ownPhase) {
    prefilter = PrefilterOf(terms, c.starLimit, c.longitude, star.RaDegreesOfDate, star.Epoch,
                            star.Period, range.first, range.last);
    const double drawn = maxOffset * kHourAnglePerDay + kHourAngleSlack;
    prefilter.highBelow -= drawn;
    prefilter.lowAbove += drawn;
  }
  const double count = range.ownPhase ? 0 : (range.last - range.first) * 2 + 1;
  StarVerdicts verdicts(prefilter, range.first, static_cast<std::size_t>(count));

  const Durations durations = DurationsOf(o, index);
  std::size_t sunCursor = 0, windowCursor = 0;
  const auto starIndex = static_cast<uint32_t>(index);
  unsigned untilHook = kProgressCandidates;
  for (float code = range.first; code <= range.last; code = code + 0.5f) {
    if (--untilHook == 0) {
      untilHook = kProgressCandidates;
      if (mustStop(index)) return false;
    }
    StarVerdict starVerdict = verdicts.Next();
    // Elements of one kind of minimum alone give only their whole cycles.
    if (minima != StarMinima::Both && !IsPrimary(code)) continue;
    const double elementsTime = ElementsTimeOf(star, range, code);
    if (range.ownPhase && !(elementsTime <= range.end)) continue;
    const bool primary = IsPrimary(code) && minima != StarMinima::SecondariesOnly;
    const double duration = WindowDays(
        o, index, durations, primary,
        durations.padded ? static_cast<double>(CycleOf(range, code)) : 0);
    const double bound = table != nullptr ? table->OffsetBound(elementsTime) : 0;
    if (bound > maxOffset) starVerdict = StarVerdict::Unsure;  // off the table's bound
    // Any part of an eclipse can be observable with the star low at its
    // middle; otherwise a low star needs nothing more.
    if (starVerdict == StarVerdict::Low && !(duration > 0 && o.coverage == CoverageMode::Any)) {
      continue;
    }
    // A candidate that must be observable at its middle and whose every
    // possible geocentric instant lies in surely bright sky needs no light
    // time.
    // Nor does a whole eclipse broken by the Sun wherever it is seen (which
    // the map tells more often than the grid).
    const bool whole = duration > 0 && o.coverage == CoverageMode::Whole;
    if (whole ? SunBreaks(plan, elementsTime, duration, bound, sunCursor)
              : table != nullptr && (duration == 0 || o.coverage != CoverageMode::Any) &&
                    sunGrid.HighAround(elementsTime, bound)) {
      continue;
    }
    const double t = table != nullptr ? table->Geocentric(elementsTime, direction) : elementsTime;
    if (!std::isfinite(t)) continue;  // seen at no instant: never observable

    const Verdict verdict =
        TestCandidate(c, sunGrid, clock, terms, star.RaDegreesOfDate, t, starVerdict);
    const Keep keep = duration > 0 ? KeptByCoverage(c, sunGrid, clock, terms, star, t, duration,
                                                    verdict, windowCursor)
                                   : Keep{verdict == Verdict::Kept};
    if (keep.kept) {
      kept.push_back({starIndex, code});
      instants.push_back({t, keep.everywhere});
    }
  }
  return true;
}

void MakeObservingEvent(const SearchContext& c, const StarTable& stars,
                        const KeptCandidate& candidate, const KeptInstant& at,
                        sidereal::SiderealClock& clock,
                        SunGrid& sunGrid, ObservingEventState& state, MinimumEvent& event,
                        ObservingExtra& extra) {
  const ObservingPlan& plan = *c.plan;
  const ObservingOptions& o = *plan.options;
  const std::size_t index = candidate.star;
  const StarEntry& star = stars.stars[index];
  if (state.star != candidate.star) {
    state.terms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
    state.star = candidate.star;
    state.sunCursor = 0;
  }
  const horizon::ObjectTerms& terms = state.terms;
  const double t = at.t;
  const Candidates range = RulesOf(o, index);
  const double elementsTime = ElementsTimeOf(star, range, candidate.cycle);
  const bool onOtherClock = plan.ClockOf(index) != nullptr;
  const StarMinima minima = index < o.stars.size() ? o.stars[index].minima : StarMinima::Both;
  const bool primary = IsPrimary(candidate.cycle) && minima != StarMinima::SecondariesOnly;
  PlaceEvent(c, terms, clock, star.RaDegreesOfDate, t, event);
  event.Star = candidate.star;
  event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
  extra.elementsTime = elementsTime;
  extra.onOtherClock = onOtherClock;
  extra.starIndex = index;
  extra.cycle = static_cast<double>(CycleOf(range, candidate.cycle));
  extra.sigmaDays = SigmaOf(o, index, extra.cycle);
  extra.padDays = PadOf(o, extra.sigmaDays);
  const Durations durations = DurationsOf(o, index);
  const std::optional<double> window =
      WindowOf(primary ? durations.primary : durations.secondary, extra.padDays);
  const double duration = window && *window > 0 ? *window : 0;
  if (duration > 0) {
    EclipseWindow known;
    if (at.everywhere) {
      known.usable = true;
      known.starAbove = known.sunBelow = Throughout::Everywhere;
    } else {
      known = KnowWindow(c, SunMapOf(c), sunGrid, clock, terms, star.RaDegreesOfDate, t,
                         duration, false, &state.sunCursor);
    }
    // Known over the whole window, both conditions hold at its middle too.
    const bool everywhere =
        known.starAbove == Throughout::Everywhere && known.sunBelow == Throughout::Everywhere;
    const bool atMid = everywhere ||
                       TestCandidate(c, sunGrid, clock, terms, star.RaDegreesOfDate, t) == Verdict::Kept;
    extra.coverage = CoverageOf(c, clock, terms, star, t, duration, known, atMid);
  }
}

}  // namespace dravo
