// The events of the observers' search (see observing_events.h).

#include "predict/observing_events.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "predict/eclipse_window.h"

namespace dravo {

namespace {

// Everything of a kept candidate's event and extras but its place in the
// sky: its star, type and instant, and its extras with the coverage the
// search found or found here from what the search knew.
void FillObservingEvent(const SearchContext& c, const StarTable& stars,
                        const KeptCandidate& candidate, KeptInstant& at,
                        sidereal::SiderealClock& clock, SunGrid& sunGrid,
                        ObservingEventState& state, MinimumEvent& event, ObservingExtra& extra) {
  const ObservingPlan& plan = *c.plan;
  const ObservingOptions& o = *plan.options;
  const std::size_t index = candidate.star;
  const StarEntry& star = stars.stars[index];
  if (state.star != candidate.star) {
    state.windows = StarWindowsOf(c, star, horizon::TermsOf(c.site, star.DecDegreesOfDate));
    state.range = RulesOf(o, index);
    state.minima = index < o.stars.size() ? o.stars[index].minima : StarMinima::Both;
    state.onOtherClock = plan.ClockOf(index) != nullptr;
    state.durations = DurationsOf(o, index);
    state.star = candidate.star;
    state.sunCursor = 0;
    state.knownServes = KnownThroughoutServes(c, star);
    const ObservingStar& own = ExtraOf(o, index);
    state.sigmaKnown = own.sigmaEpochDays || o.sigmaEpochDays || own.sigmaPeriodDays ||
                       o.sigmaPeriodDays;
    state.padWithout = PadOf(o, std::nullopt);
    state.primaryWithout = WindowOf(state.durations.primary, state.padWithout);
    state.secondaryWithout = WindowOf(state.durations.secondary, state.padWithout);
  }
  const horizon::ObjectTerms& terms = state.windows.terms;
  const double t = at.t;
  const Candidates& range = state.range;
  const double elementsTime = ElementsTimeOf(star, range, candidate.cycle);
  const bool primary = IsPrimary(candidate.cycle) && state.minima != StarMinima::SecondariesOnly;
  event.JD = t;
  event.Star = candidate.star;
  event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
  extra.elementsTime = elementsTime;
  extra.onOtherClock = state.onOtherClock;
  extra.starIndex = index;
  extra.cycle = static_cast<double>(CycleOf(range, candidate.cycle));
  std::optional<double> window;
  if (state.sigmaKnown) {
    extra.sigmaDays = SigmaOf(o, index, extra.cycle);
    extra.padDays = PadOf(o, extra.sigmaDays);
    const Durations& durations = state.durations;
    window = WindowOf(primary ? durations.primary : durations.secondary, extra.padDays);
  } else {  // SigmaOf gives none
    extra.sigmaDays = std::nullopt;
    extra.padDays = state.padWithout;
    window = primary ? state.primaryWithout : state.secondaryWithout;
  }
  const double duration = window && *window > 0 ? *window : 0;
  if (duration > 0 && at.coverage) {
    // Found by the search to decide, with what this would find again.
    extra.coverage = std::move(*at.coverage);
    at.coverage.reset();
  } else if (duration > 0 && at.everywhere && state.knownServes) {
    // Observable throughout (most whole eclipses): CoverageOf's answer
    // built directly.
    extra.coverage = CoverKnownThroughout(t, duration, o.coverage, true);
  } else if (duration > 0) {
    EclipseWindow known;
    if (at.everywhere) {
      known.usable = true;
      known.starAbove = known.sunBelow = Throughout::Everywhere;
    } else {
      known = KnowWindow(c, SunMapOf(c), sunGrid, clock, terms, star.RaDegreesOfDate, t,
                         duration, false, &state.sunCursor, &state.windows.sides);
      if (std::isnan(at.sidereal)) at.sidereal = known.sidereal;
    }
    // Known over the whole window, both conditions hold at its middle too.
    const bool everywhere =
        known.starAbove == Throughout::Everywhere && known.sunBelow == Throughout::Everywhere;
    extra.coverage = CoverageOf(c, clock, state.windows, t, duration, known,
                                everywhere || at.observableAtMid);
  }
}

}  // namespace

void MakeObservingEvents(const SearchContext& c, const StarTable& stars,
                         const KeptCandidate* candidates, KeptInstant* instants,
                         std::size_t count, sidereal::SiderealClock& clock, SunGrid& sunGrid,
                         ObservingEventState& state, MinimumEvent* events,
                         ObservingExtra* extras) {
  // Placed a batch at a time (PlaceEvents).
  PlaceBatch batch;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(kPlaceBatch, count - done);
    MinimumEvent* const out = events + done;
    for (std::size_t k = 0; k < n; ++k) {
      FillObservingEvent(c, stars, candidates[done + k], instants[done + k], clock, sunGrid, state,
                         out[k], extras[done + k]);
      batch.terms[k] = state.windows.terms;
      batch.ra[k] = stars.stars[candidates[done + k].star].RaDegreesOfDate;
    }
    // The sidereal time the search or the window found at the instant,
    // else found here (the same clock's, so the same bits).
    for (std::size_t k = 0; k < n; ++k) {
      const double known = instants[done + k].sidereal;
      batch.sidereal[k] = std::isnan(known) ? clock.At(out[k].JD) : known;
    }
    PlaceEvents(c, batch, n, out);
    done += n;
  }
}

}  // namespace dravo
