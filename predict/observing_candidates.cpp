// One star's candidates with the observers' extras (see
// observing_candidates.h).

#include "predict/observing_candidates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "predict/candidate_coverage.h"
#include "predict/candidate_cycles.h"
#include "predict/eclipse_window.h"
#include "predict/search_window.h"

namespace dravo {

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
    const double elementsTime = ElementsTimeOf(star, range, code);
    const double bound = table != nullptr ? table->OffsetBound(elementsTime) : 0;
    if (bound > maxOffset) starVerdict = StarVerdict::Unsure;  // off the table's bound
    // Unless any part of an eclipse will do, a low star needs nothing more,
    // whatever its eclipse (the same test below, before the eclipse's
    // window is found).
    if (starVerdict == StarVerdict::Low && o.coverage != CoverageMode::Any) continue;
    // Elements of one kind of minimum alone give only their whole cycles.
    if (minima != StarMinima::Both && !IsPrimary(code)) continue;
    if (range.ownPhase && !(elementsTime <= range.end)) continue;
    const bool primary = IsPrimary(code) && minima != StarMinima::SecondariesOnly;
    const double duration = WindowDays(
        o, index, durations, primary,
        durations.padded ? static_cast<double>(CycleOf(range, code)) : 0);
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
    Keep keep = duration > 0 ? KeptByCoverage(c, sunGrid, clock, terms, star, t, duration,
                                              verdict, windowCursor)
                             : Keep{verdict == Verdict::Kept, false, std::nullopt};
    if (keep.kept) {
      kept.push_back({starIndex, code});
      instants.push_back({t, keep.everywhere, verdict == Verdict::Kept,
                          keep.coverage ? std::make_unique<EclipseCoverage>(std::move(*keep.coverage))
                                        : nullptr});
    }
  }
  return true;
}

void MakeObservingEvent(const SearchContext& c, const StarTable& stars,
                        const KeptCandidate& candidate, KeptInstant& at,
                        sidereal::SiderealClock& clock,
                        SunGrid& sunGrid, ObservingEventState& state, MinimumEvent& event,
                        ObservingExtra& extra) {
  const ObservingPlan& plan = *c.plan;
  const ObservingOptions& o = *plan.options;
  const std::size_t index = candidate.star;
  const StarEntry& star = stars.stars[index];
  if (state.star != candidate.star) {
    state.terms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
    state.range = RulesOf(o, index);
    state.minima = index < o.stars.size() ? o.stars[index].minima : StarMinima::Both;
    state.onOtherClock = plan.ClockOf(index) != nullptr;
    state.durations = DurationsOf(o, index);
    state.star = candidate.star;
    state.sunCursor = 0;
  }
  const horizon::ObjectTerms& terms = state.terms;
  const double t = at.t;
  const Candidates& range = state.range;
  const double elementsTime = ElementsTimeOf(star, range, candidate.cycle);
  const bool primary = IsPrimary(candidate.cycle) && state.minima != StarMinima::SecondariesOnly;
  PlaceEvent(c, terms, clock, star.RaDegreesOfDate, t, event);
  event.Star = candidate.star;
  event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
  extra.elementsTime = elementsTime;
  extra.onOtherClock = state.onOtherClock;
  extra.starIndex = index;
  extra.cycle = static_cast<double>(CycleOf(range, candidate.cycle));
  extra.sigmaDays = SigmaOf(o, index, extra.cycle);
  extra.padDays = PadOf(o, extra.sigmaDays);
  const Durations& durations = state.durations;
  const std::optional<double> window =
      WindowOf(primary ? durations.primary : durations.secondary, extra.padDays);
  const double duration = window && *window > 0 ? *window : 0;
  if (duration > 0 && at.coverage) {
    // Found by the search to decide, with what this would find again.
    extra.coverage = std::move(*at.coverage);
    at.coverage.reset();
  } else if (duration > 0) {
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
    extra.coverage =
        CoverageOf(c, clock, terms, star, t, duration, known, everywhere || at.observableAtMid);
  }
}

}  // namespace dravo
