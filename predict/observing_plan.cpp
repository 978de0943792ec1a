// The observers' plan of one search: the clocks' tables and the Sun's map
// (see search_context.h).

#include <algorithm>
#include <cstddef>
#include <optional>

#include "predict/candidate_cycles.h"
#include "predict/observing_search.h"
#include "predict/search_context.h"

namespace dravo {
namespace {

// Days of the elements' clock's table before the window, at the most.
constexpr double kTableDaysBefore = 30;

// How far before the window's start a star's first candidate can lie on
// its elements' clock, days: half a period (its candidates come every half
// cycle), a whole one with a phase of its own; 0 for a period of
// kTableDaysBefore or more (those are asked of the ephemeris). The light
// time and TT - UTC move the start itself by under 0.01 day.
double ReachBefore(const ObservingOptions& o, const StarTable& stars) {
  constexpr double kClockMoveDays = 0.01;
  double reach = 0;
  for (std::size_t k = 0; k < stars.stars.size(); ++k) {
    const double period = stars.stars[k].Period;
    if (!(period > 0 && period < kTableDaysBefore)) continue;
    reach = std::max(reach, RulesOf(o, k).ownPhase ? period : period / 2);
  }
  return reach + kClockMoveDays;
}

// Whether any of the first `count` stars reads the clock `kind`.
bool AnyStarOn(const ObservingOptions& o, std::size_t count, StarClock kind) {
  if (kind == StarClock::Options && count > o.stars.size()) return true;  // the defaults'
  const auto end = o.stars.begin() + static_cast<std::ptrdiff_t>(std::min(count, o.stars.size()));
  return std::any_of(o.stars.begin(), end, [kind](const ObservingStar& s) { return s.clock == kind; });
}

// The observers' plan over the window: the clocks' tables, back to the
// first candidates of most periods (ReachBefore; a longer one's, far before
// the window, are asked of the ephemeris), and with eclipse windows where
// the Sun stands below MaxSun. The tables are filled on up to `threads`
// threads.
void FillPlan(ObservingPlan& plan, const SearchInputs& inputs, const SearchWindow& window,
              const StarTable& stars, const SunCheck& check, unsigned threads) {
  const ObservingOptions& o = *plan.options;
  // A table only where a star reads it, one for a clock that serves both
  // the options and stars of their own (ClockOf).
  const double reach = ReachBefore(o, stars);
  const auto table = [&](std::optional<LightTimeTable>& out, const ElementsEphemeris* clock,
                         StarClock kind) {
    if (clock == nullptr || !AnyStarOn(o, stars.stars.size(), kind)) return;
    if (kind != StarClock::Options && clock == o.clock && plan.clock) return;
    out.emplace(*clock, window.WindowStart - reach, window.WindowEnd, threads);
  };
  table(plan.clock, o.clock, StarClock::Options);
  table(plan.heliocentric, o.heliocentric, StarClock::Heliocentric);
  table(plan.barycentric, o.barycentric, StarClock::Barycentric);
  const bool windows =
      o.durationDays.has_value() || o.sigmaWindow != 0 || o.baselineDays != 0 ||
      std::any_of(o.stars.begin(), o.stars.end(),
                  [](const ObservingStar& s) { return s.durationDays || s.duration2Days; });
  if (windows) {
    // Eclipses of candidates near the window, up to their longest.
    constexpr double kReach = kKeptDaysBefore + kMaxEclipseDays / 2;
    const double first = window.WindowStart - kReach, last = window.WindowEnd + kReach;
    sidereal::SiderealClock clock(inputs.LongitudeDegrees, first, last);
    const AltitudeOfTime sun = [&check, &clock](double t) { return check.Altitude(t, clock.At(t)); };
    // The map made on the run's threads, each part with a clock of its own.
    const double longitude = inputs.LongitudeDegrees;
    const auto sunOfPart = [&check, longitude, first, last] {
      return AltitudeOfTime(
          [&check, clock = sidereal::SiderealClock(longitude, first, last)](double t) mutable {
            return check.Altitude(t, clock.At(t));
          });
    };
    plan.sunBelow.emplace(sunOfPart, inputs.MaxSun, first, last, SunGrid::DegreesPerHour(check),
                          threads);
    // The proven side serves the crossing searches, which a whole eclipse
    // seldom needs: known observable throughout, or broken.
    if (o.coverage != CoverageMode::Whole) {
      plan.sunCover.emplace(sun, inputs.MaxSun, first, last, SunGrid::DegreesPerHour(check) * 24);
    }
  }
}

}  // namespace

SearchContext ContextOf(const SearchInputs& inputs, const SearchWindow& window,
                        const StarTable& stars, ObservingPlan* plan, unsigned threads) {
  SearchContext context = MakeContext(inputs, window);
  if (plan != nullptr) {
    FillPlan(*plan, inputs, window, stars, context.sunCheck, threads);
    context.plan = plan;
    if (inputs.MaxKeptMinima == 0) context.maxKept = MachineObservingKeptMinima();
  }
  return context;
}

const LightTimeTable* ObservingPlan::ClockOf(std::size_t index) const {
  const StarClock own = index < options->stars.size() ? options->stars[index].clock : StarClock::Options;
  // A star's own clock that is the options' too has the options' table.
  const auto ownOrShared = [this](const std::optional<LightTimeTable>& table,
                                  const ElementsEphemeris* ephemeris) -> const LightTimeTable* {
    if (table) return &*table;
    return ephemeris != nullptr && ephemeris == options->clock && clock ? &*clock : nullptr;
  };
  switch (own) {
    case StarClock::Options: return clock ? &*clock : nullptr;
    case StarClock::Geocentric: return nullptr;
    case StarClock::Heliocentric: return ownOrShared(heliocentric, options->heliocentric);
    case StarClock::Barycentric: return ownOrShared(barycentric, options->barycentric);
  }
  return nullptr;
}

}  // namespace dravo
