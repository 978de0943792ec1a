// One star's candidates with the observers' extras (see
// observing_candidates.h).

#include "predict/observing_candidates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "predict/candidate_coverage.h"
#include "predict/candidate_cycles.h"
#include "predict/eclipse_window.h"
#include "predict/search_window.h"

namespace dravo {

namespace {

// One star of the observers' search, as its candidates share it: the
// star, the clock of its elements, its range of codes and durations, and
// what its eclipses' windows share.
struct ObservingStarRun {
  const StarEntry& star;
  std::size_t index;
  StarDirection direction;
  const LightTimeTable* table;  // null: geocentric elements
  double maxOffset;             // the table's largest offset, days; 0 without
  StarMinima minima;
  Candidates range;
  Durations durations;
  StarWindows windows;
  std::size_t sunCursor = 0, windowCursor = 0;  // where its last eclipse was found
  // With `any`, the longest window (days) the star's test in double over
  // whole windows holds for; 0: none.
  double wideFor = 0;
  LightTimeTable::Around lightTime;  // its last light time's days
  // Without padding, the windows (days) of its primaries and its
  // secondaries: WindowDays, the same for every cycle.
  double primaryWindow = 0, secondaryWindow = 0;
  // The light time's bound holds at every candidate (BoundEverywhere).
  bool boundEverywhere = false;
};

// One candidate as its tests go: its code, its instant on the elements'
// clock, the light time's bound there (days), its window (days, 0 for the
// middle alone), and the star's tests in double at its instant and over
// its window (Unsure off the light time's bound).
struct Candidate {
  float code = 0;
  double elementsTime = 0;
  double bound = 0;
  double duration = 0;
  StarVerdict atMid = StarVerdict::Unsure;
  StarVerdict overWindow = StarVerdict::Unsure;
  bool wholeCycle = false;  // IsPrimary(code)
};


// Whether star `index` can be searched, as the plain search checks it;
// false with `error` set.
bool StarSearchable(const StarTable& stars, std::size_t index, SearchError& error) {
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
  return true;
}

// The star's range of codes over the window on its elements' clock into
// s.range; false with `error` set.
bool FindRange(const SearchContext& c, const StarTable& stars, ObservingStarRun& s,
               SearchError& error) {
  double start = c.window.WindowStart, end = c.window.WindowEnd;
  if (s.table != nullptr) {
    start = s.table->OnElementsClock(start, s.direction);
    end = s.table->OnElementsClock(end, s.direction);
  }
  return RangeOf(s.star, start, end, s.range, error, stars, s.index);
}

// The star's test in double for half cycles (star_prefilter.h), its
// hour-angle bounds drawn in by as far as the clock moves an instant; a
// star with a phase of its own has none (every candidate Unsure).
StarPrefilter DrawnPrefilter(const SearchContext& c, const ObservingStarRun& s) {
  StarPrefilter prefilter;
  if (s.range.ownPhase) return prefilter;
  prefilter = PrefilterOf(s.windows.terms, c.starLimit, c.longitude, s.star.RaDegreesOfDate,
                          s.star.Epoch, s.star.Period, s.range.first, s.range.last);
  const double drawn = s.maxOffset * kHourAnglePerDay + kHourAngleSlack;
  prefilter.highBelow -= drawn;
  prefilter.lowAbove += drawn;
  return prefilter;
}

// A kept candidate appended to `kept` with its instant to `instants`.
void Append(const ObservingStarRun& s, float code, double t, Verdict verdict, Keep& keep,
            std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants) {
  kept.push_back({static_cast<uint32_t>(s.index), code});
  instants.push_back({t, keep.everywhere, verdict == Verdict::Kept, keep.sidereal,
                      keep.coverage ? std::make_unique<EclipseCoverage>(std::move(*keep.coverage))
                                    : nullptr});
}

// A candidate of which any part of its eclipse will do: passed over when
// the star stays low over its whole window or the Sun high over every
// window it can have; else its geocentric instant, its window (which
// drops it, whatever its middle, when the star or the Sun is known on the
// wrong side throughout), and only then the search's own test at its
// middle and the coverage.
void SearchAnyPart(const SearchContext& c, ObservingStarRun& s, const Candidate& at,
                   SunGrid& sunGrid, sidereal::SiderealClock& clock,
                   std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants) {
  if (at.overWindow == StarVerdict::Low && at.duration <= s.wideFor) return;
  // Nor, on another clock, when the Sun stands above MaxSun throughout
  // every window the eclipse can have: it needs no light time.
  if (s.table != nullptr &&
      SunAboveAround(*c.plan, at.elementsTime, at.duration, at.bound, s.sunCursor)) {
    return;
  }
  const double t =
      s.table != nullptr ? s.table->Geocentric(at.elementsTime, s.direction) : at.elementsTime;
  if (!std::isfinite(t)) return;  // seen at no instant: never observable
  const EclipseWindow window =
      CandidateWindow(c, sunGrid, clock, s.windows, t, at.duration, s.windowCursor);
  if (DroppedByWindow(window, CoverageMode::Any)) return;
  // The window's sidereal time at t where it found one (the same bits).
  const KnownSidereal sidereal{clock, window.sidereal};
  const Verdict verdict = TestCandidateWith(c, sunGrid, sidereal, s.windows.terms,
                                            s.star.RaDegreesOfDate, t, at.atMid);
  Keep keep = KeptByWindow(c, clock, s.windows, t, at.duration, window, verdict);
  if (keep.kept) Append(s, at.code, t, verdict, keep, kept, instants);
}

// What the tests before its light time make of a candidate.
enum class Screened {
  Done,     // passed over
  AnyPart,  // any part of its eclipse will do: SearchAnyPart's
  Waits,    // its geocentric instant is wanted
};

// The tests of the candidate `at` (its code and the star's tests in
// double) on the elements' clock, its instant, bound and window filled in.
Screened ScreenCandidate(const SearchContext& c, ObservingStarRun& s, Candidate& at,
                         SunGrid& sunGrid) {
  const ObservingPlan& plan = *c.plan;
  const ObservingOptions& o = *plan.options;
  at.elementsTime = ElementsTimeOf(s.star, s.range, at.code);
  at.bound = s.boundEverywhere  ? s.maxOffset
             : s.table != nullptr ? s.table->OffsetBound(at.elementsTime)
                                  : 0;
  if (at.bound > s.maxOffset) {  // off the table's bound
    at.atMid = at.overWindow = StarVerdict::Unsure;
  }
  // Unless any part of an eclipse will do, a low star needs nothing more,
  // whatever its eclipse (the same test below, before the eclipse's
  // window is found).
  if (at.atMid == StarVerdict::Low && o.coverage != CoverageMode::Any) return Screened::Done;
  // Elements of one kind of minimum alone give only their whole cycles.
  const bool wholeCycle = at.wholeCycle;
  if (s.minima != StarMinima::Both && !wholeCycle) return Screened::Done;
  if (s.range.ownPhase && !(at.elementsTime <= s.range.end)) return Screened::Done;
  const bool primary = wholeCycle && s.minima != StarMinima::SecondariesOnly;
  // The middle alone decides whatever the window.
  at.duration = o.coverage == CoverageMode::Mid ? 0
                : !s.durations.padded            ? (primary ? s.primaryWindow : s.secondaryWindow)
                                                 : PaddedWindowDays(o, s.index, s.durations, primary,
                                                                    static_cast<double>(
                                                                        CycleOf(s.range, at.code)));
  if (at.duration > 0 && o.coverage == CoverageMode::Any) return Screened::AnyPart;
  // Otherwise a low star needs nothing more.
  if (at.atMid == StarVerdict::Low) return Screened::Done;
  // A candidate that must be observable at its middle and whose every
  // possible geocentric instant lies in surely bright sky needs no light
  // time.
  // Nor does a whole eclipse broken by the Sun wherever it is seen (which
  // the map tells more often than the grid).
  const bool wholeEclipse = at.duration > 0 && o.coverage == CoverageMode::Whole;
  if (wholeEclipse ? SunBreaks(plan, at.elementsTime, at.duration, at.bound, s.sunCursor)
            : s.table != nullptr && sunGrid.HighAround(at.elementsTime, at.bound)) {
    return Screened::Done;
  }
  return Screened::Waits;
}

// The screened candidate `at` seen at t tested and, when its coverage
// mode keeps it, appended to `kept` with its instant to `instants`.
// `sidereal`: the thread clock's sidereal time at t where found already
// (for an eclipse's window), else NaN.
void FinishCandidate(const SearchContext& c, ObservingStarRun& s, const Candidate& at, double t,
                     double sidereal, SunGrid& sunGrid, sidereal::SiderealClock& clock,
                     std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants) {
  if (!std::isfinite(t)) return;  // seen at no instant: never observable
  const KnownSidereal known{clock, sidereal};
  const Verdict verdict = TestCandidateWith(c, sunGrid, known, s.windows.terms,
                                            s.star.RaDegreesOfDate, t, at.atMid);
  Keep keep = at.duration > 0 ? KeptByCoverage(c, sunGrid, clock, s.windows, t, at.duration,
                                               verdict, s.windowCursor, sidereal)
                              : Keep{verdict == Verdict::Kept, false, std::nullopt};
  if (keep.kept) Append(s, at.code, t, verdict, keep, kept, instants);
}

// Screened candidates that wait for their light times, found together (the
// chains of the light time's steps overlap) and then finished in order.
struct WaitingCandidates {
  static constexpr std::size_t kBatch = 16;
  Candidate at[kBatch];
  double elementsTime[kBatch];
  std::size_t count = 0;

  void Finish(const SearchContext& c, ObservingStarRun& s, SunGrid& sunGrid,
              sidereal::SiderealClock& clock, std::vector<KeptCandidate>& kept,
              std::vector<KeptInstant>& instants) {
    double t[kBatch];
    if (s.table != nullptr) {
      s.table->Geocentric(elementsTime, t, count, s.direction, s.lightTime);
    } else {
      std::copy(elementsTime, elementsTime + count, t);
    }
    // The sidereal times of the eclipses' windows first, each its own
    // chain, so that they overlap; the same bits as each asked for alone.
    double sidereal[kBatch];
    for (std::size_t k = 0; k < count; ++k) {
      sidereal[k] = std::isfinite(t[k]) && at[k].duration > 0
                        ? clock.At(t[k])
                        : std::numeric_limits<double>::quiet_NaN();
    }
    for (std::size_t k = 0; k < count; ++k) {
      FinishCandidate(c, s, at[k], t[k], sidereal[k], sunGrid, clock, kept, instants);
    }
    count = 0;
  }
};

// With `any` and eclipse windows, the longest window of the star's
// candidates (at the two ends of its range, where a sigma window is
// widest) into s.wideFor, and the star's test in double over windows of
// that length; nothing otherwise.
StarPrefilter WindowPrefilter(const SearchContext& c, ObservingStarRun& s,
                              const StarPrefilter& atMid) {
  const ObservingOptions& o = *c.plan->options;
  if (o.coverage != CoverageMode::Any || !atMid.usable) return {};
  double longest = 0;
  for (const float code : {s.range.first, s.range.last}) {
    const double cycle = static_cast<double>(CycleOf(s.range, code));
    for (const bool primary : {true, false}) {
      longest = std::max(longest, WindowDays(o, s.index, s.durations, primary,
                                             s.durations.padded ? cycle : 0));
    }
  }
  const StarPrefilter overWindows = longest > 0 ? OverWindows(atMid, longest) : StarPrefilter{};
  if (overWindows.usable) s.wideFor = longest;
  return overWindows;
}

// Whether the light time's bound at every candidate of the star is its
// table's largest offset, as OffsetBound finds it (without a table, 0 at
// each): the instants grow with the code (a product and a sum, each
// rounding monotonic), and the bound holds over one stretch, so held at
// the range's two ends it holds at every candidate.
bool BoundEverywhere(const ObservingStarRun& s) {
  if (s.table == nullptr) return true;
  if (s.range.ownPhase) return false;
  for (const float code : {s.range.first, s.range.last}) {
    if (s.table->OffsetBound(ElementsTimeOf(s.star, s.range, code)) != s.maxOffset) return false;
  }
  return true;
}

// Whether every candidate of the star that the test in double finds Low
// is passed over by ScreenCandidate at once: unless any part of an
// eclipse will do, a Low candidate is done unless its instant lies off
// the light time's bound.
bool LowIsDone(const SearchContext& c, const ObservingStarRun& s) {
  return c.plan->options->coverage != CoverageMode::Any && !s.range.ownPhase &&
         s.boundEverywhere;
}

// Whether the star's codes are whole and half numbers held exactly (a
// multiple of 0.5 below 2^22 in magnitude, where a float's step is at
// most 0.25): each code then adds 0.5 exactly to the one before, and
// IsPrimary, true of a whole number and false of a half, alternates.
bool HalvesExact(const Candidates& range) {
  constexpr float kExactBelow = 0x1p22f;
  const float twice = range.first * 2;
  return !range.ownPhase && std::fabs(range.first) < kExactBelow &&
         std::fabs(range.last) < kExactBelow && twice == std::floor(twice);
}

// The star's candidates in cycle order, each screened on the elements'
// clock and then finished, those that wait for their light times a batch
// at a time; false when `mustStop` (asked every kProgressCandidates
// candidates) says stop.
bool WalkCandidates(const SearchContext& c, ObservingStarRun& s, SunGrid& sunGrid,
                    sidereal::SiderealClock& clock, std::vector<KeptCandidate>& kept,
                    std::vector<KeptInstant>& instants,
                    const std::function<bool(std::size_t)>& mustStop) {
  const StarPrefilter prefilter = DrawnPrefilter(c, s);
  const StarPrefilter overWindows = WindowPrefilter(c, s, prefilter);
  const auto count = static_cast<std::size_t>(
      s.range.ownPhase ? 0 : (s.range.last - s.range.first) * 2 + 1);
  StarVerdicts verdicts(prefilter, s.range.first, count);
  std::optional<StarVerdicts> windowVerdicts;
  if (overWindows.usable) windowVerdicts.emplace(overWindows, s.range.first, count);
  s.boundEverywhere = BoundEverywhere(s);
  const bool lowIsDone = LowIsDone(c, s);
  // Every candidate before a stop is asked for, or one wholly apart, is
  // finished first: the kept ones come in the candidates' order.
  WaitingCandidates waiting;
  const auto finish = [&] { waiting.Finish(c, s, sunGrid, clock, kept, instants); };
  unsigned untilHook = kProgressCandidates;
  const bool halves = HalvesExact(s.range);
  bool whole = halves && IsPrimary(s.range.first);
  for (float code = s.range.first; code <= s.range.last; code = code + 0.5f) {
    if (--untilHook == 0) {
      untilHook = kProgressCandidates;
      finish();
      if (mustStop(s.index)) return false;
    }
    Candidate at;
    at.code = code;
    at.atMid = verdicts.Next();
    if (windowVerdicts) at.overWindow = windowVerdicts->Next();
    at.wholeCycle = halves ? whole : IsPrimary(code);
    whole = !whole;
    if (at.atMid == StarVerdict::Low && lowIsDone) continue;
    switch (ScreenCandidate(c, s, at, sunGrid)) {
      case Screened::Done:
        break;
      case Screened::AnyPart:
        finish();
        SearchAnyPart(c, s, at, sunGrid, clock, kept, instants);
        break;
      case Screened::Waits:
        waiting.at[waiting.count] = at;
        waiting.elementsTime[waiting.count] = at.elementsTime;
        if (++waiting.count == WaitingCandidates::kBatch) finish();
        break;
    }
  }
  finish();
  return true;
}

}  // namespace

bool SearchObservingStar(const SearchContext& c, const StarTable& stars, std::size_t index,
                         SunGrid& sunGrid, sidereal::SiderealClock& clock,
                         std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants,
                         SearchError& error,
                         const std::function<bool(std::size_t)>& mustStop) {
  const ObservingOptions& o = *c.plan->options;
  if (!StarSearchable(stars, index, error)) return false;
  const StarEntry& star = stars.stars[index];
  const LightTimeTable* const table = c.plan->ClockOf(index);
  ObservingStarRun s{star,
                     index,
                     DirectionOf(star.RaHours, star.DecDegrees),
                     table,
                     table != nullptr ? table->MaxOffset() : 0,
                     index < o.stars.size() ? o.stars[index].minima : StarMinima::Both,
                     RulesOf(o, index),
                     DurationsOf(o, index),
                     {&star, horizon::TermsOf(c.site, star.DecDegreesOfDate), {}, 0, {}},
                     0,
                     0,
                     0,
                     {}};
  if (!FindRange(c, stars, s, error)) return false;
  s.primaryWindow = WindowDays(o, index, s.durations, true, 0);
  s.secondaryWindow = WindowDays(o, index, s.durations, false, 0);
  if (NeverHighEnough(c, s.windows.terms)) return true;
  // What the eclipses' windows share, for a mode their coverage decides.
  if ((s.durations.primary || s.durations.secondary || s.durations.padded) &&
      o.coverage != CoverageMode::Mid) {
    s.windows = StarWindowsOf(c, star, s.windows.terms);
    if (o.coverage == CoverageMode::Whole) s.windows.ends = EndBoundsOf(s.windows.terms, c.starLimit);
  }

  return WalkCandidates(c, s, sunGrid, clock, kept, instants, mustStop);
}

}  // namespace dravo
