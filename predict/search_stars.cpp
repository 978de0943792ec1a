// One thread's part of the minimum search: the candidates of a run of
// stars tested in star order, and the events of the kept ones made again
// from their star and cycle number.

#include "predict/search_stars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "files/input_limits.h"
#include "predict/observing_candidates.h"
#include "predict/observing_events.h"
#include "predict/observing_search.h"
#include "predict/search_window.h"
#include "predict/star_prefilter.h"

namespace dravo {
namespace {

// Step of the cycle number, single precision (exact).
constexpr float kHalfCycle = 0.5f;

// The cycle range of star `index` over the window, as half-integers exact
// in single precision, and its number of candidates; false, with `error`
// set, when the star cannot be searched.
bool CycleRangeOf(const SearchWindow& window, const StarTable& stars, std::size_t index,
                  float& cycleStart, float& cycleEnd, double& candidates, SearchError& error) {
  const StarEntry& star = stars.stars[index];
  const auto fail = [&](SearchFailure failure) { FailStar(error, stars, index, failure); };
  // The divisions of the cycle range need a period; none happens without.
  if (star.Period == 0) {
    fail(SearchFailure::DivisionByZero);
    return false;
  }
  if (star.Period < 0 || star.Epoch >= kFullJulianDateEpoch) {
    fail(star.Period < 0 ? SearchFailure::NegativePeriod : SearchFailure::FullJulianDate);
    error.value = star.Period < 0 ? star.Period : star.Epoch;
    return false;
  }
  const double startBound = CycleBound(window.WindowStart, star.Epoch, star.Period);
  const double endBound = CycleBound(window.WindowEnd, star.Epoch, star.Period);
  if (!CycleInRange(startBound) || !CycleInRange(endBound)) {
    fail(SearchFailure::CycleOutOfRange);
    return false;
  }
  candidates = (endBound - startBound) * 2 + 1;
  if (candidates > kMaxCandidatesPerStar) {
    fail(SearchFailure::TooManyCandidates);
    error.candidates = candidates;
    return false;
  }
  // Exact: half-integers below 2^23 in magnitude.
  cycleStart = static_cast<float>(startBound);
  cycleEnd = static_cast<float>(endBound);
  return true;
}

// The instant of cycle `cycle` of a star, as every step of the search
// forms it: product and sum extended, one rounding. It never decreases as
// the cycle grows (a positive period).
double CycleInstant(long double epoch, long double period, float cycle) {
  return static_cast<double>(epoch + static_cast<long double>(cycle) * period);
}

// The cycles of [cycleStart, cycleEnd] whose instants lie in the context's
// slice [keepFrom, keepTo), the range narrowed to them in place, with its
// number of candidates; false when there is none. The bounds are first
// placed by CycleBound, then stepped by half cycles until the instants
// themselves say that the cycle before the first lies before the slice
// and the one after the last at or after its end.
bool NarrowToSlice(const SearchContext& c, const StarEntry& star, float& cycleStart, float& cycleEnd,
                   double& candidates) {
  const bool fromStart = !(c.keepFrom > -std::numeric_limits<double>::infinity());
  const bool toEnd = !(c.keepTo < std::numeric_limits<double>::infinity());
  if (fromStart && toEnd) return true;
  const long double epoch = star.Epoch, period = star.Period;
  const auto at = [&](float cycle) { return CycleInstant(epoch, period, cycle); };
  const auto placed = [&](double bound) {
    const double guess = CycleBound(bound, star.Epoch, star.Period);
    return static_cast<float>(std::clamp(guess, static_cast<double>(cycleStart), static_cast<double>(cycleEnd)));
  };
  float first = cycleStart, last = cycleEnd;
  if (!fromStart) {
    first = placed(c.keepFrom);
    while (first > cycleStart && at(first - kHalfCycle) >= c.keepFrom) first = first - kHalfCycle;
    while (first <= cycleEnd && at(first) < c.keepFrom) first = first + kHalfCycle;
  }
  if (!toEnd) {
    last = placed(c.keepTo);
    while (last < cycleEnd && at(last + kHalfCycle) < c.keepTo) last = last + kHalfCycle;
    while (last >= cycleStart && at(last) >= c.keepTo) last = last - kHalfCycle;
  }
  if (first > last) return false;
  cycleStart = first;
  cycleEnd = last;
  candidates = (static_cast<double>(last) - static_cast<double>(first)) * 2 + 1;
  return true;
}

// How the plain search of one star ended: searched; passed over, as it
// never reaches MinStar (no hook after it); or stopped.
enum class StarSearch { Searched, PassedOver, Stopped };

// The candidates of one block of a star that the star's test in double does
// not drop: their places in the block, in order, found without a branch
// per candidate.
std::size_t OpenCandidates(const StarVerdict* verdicts, std::size_t count, uint16_t* open) {
  std::size_t opened = 0;
  for (std::size_t k = 0; k < count; ++k) {
    open[opened] = static_cast<uint16_t>(k);
    opened += verdicts[k] != StarVerdict::Low ? 1 : 0;
  }
  return opened;
}

// The plain search of star `index`: its kept candidates appended to
// `kept`; stopped when `mustStop` (asked before every kProgressCandidates-th
// candidate with the star's index, as a candidate-by-candidate walk would)
// said stop, or the star cannot be searched. The candidates go by blocks:
// the star's test in double for the whole block (star_prefilter.h), then
// the exact tests for those it leaves, in cycle order.
template <typename MustStop>
StarSearch SearchPlainStar(const SearchContext& c, const StarTable& stars, std::size_t index,
                     SunGrid& sunGrid, sidereal::SiderealClock& clock,
                     std::vector<KeptCandidate>& kept, SearchError& error,
                     const MustStop& mustStop) {
  const StarEntry& star = stars.stars[index];
  float cycleStart = 0, cycleEnd = 0;
  double candidates = 0;
  if (!CycleRangeOf(c.window, stars, index, cycleStart, cycleEnd, candidates, error)) {
    return StarSearch::Stopped;
  }
  if (!NarrowToSlice(c, star, cycleStart, cycleEnd, candidates)) return StarSearch::Searched;
  const horizon::ObjectTerms starTerms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
  if (NeverHighEnough(c, starTerms)) return StarSearch::PassedOver;

  const auto starIndex = static_cast<uint32_t>(index);
  const long double epoch = star.Epoch;
  const long double period = star.Period;
  const StarPrefilter prefilter =
      PrefilterOf(starTerms, c.starLimit, c.longitude, star.RaDegreesOfDate, star.Epoch,
                  star.Period, cycleStart, cycleEnd);
  // Below 2^24 (kMaxCandidatesPerStar): each place is exact in single
  // precision, and so is the cycle number cycleStart + place / 2, the value
  // that stepping by 0.5 from cycleStart reaches.
  const std::size_t count = candidates > 0 ? static_cast<std::size_t>(candidates) : 0;
  std::size_t nextHook = kProgressCandidates - 1;  // place of the next candidate asked before
  StarVerdict verdicts[kPrefilterBlock];
  uint16_t open[kPrefilterBlock];
  for (std::size_t done = 0; done < count; done += kPrefilterBlock) {
    const std::size_t n = count - done < kPrefilterBlock ? count - done : kPrefilterBlock;
    if (prefilter.usable) {
      PrefilterCandidates(prefilter, cycleStart + 0.5 * static_cast<double>(done), n, verdicts);
    } else {
      std::fill(verdicts, verdicts + n, StarVerdict::Unsure);
    }
    const std::size_t opened = OpenCandidates(verdicts, n, open);
    for (std::size_t j = 0; j < opened; ++j) {
      const std::size_t place = done + open[j];
      for (; nextHook <= place; nextHook += kProgressCandidates) {
        if (mustStop(index)) return StarSearch::Stopped;
      }
      const float cycle = cycleStart + kHalfCycle * static_cast<float>(place);
      // Time of the minimum: product and sum extended, one rounding.
      const double t = static_cast<double>(epoch + static_cast<long double>(cycle) * period);
      if (TestCandidate(c, sunGrid, clock, starTerms, star.RaDegreesOfDate, t, verdicts[open[j]]) ==
          Verdict::Kept) {
        kept.push_back({starIndex, cycle});
      }
    }
    for (; nextHook < done + n; nextHook += kProgressCandidates) {
      if (mustStop(index)) return StarSearch::Stopped;
    }
  }
  return StarSearch::Searched;
}

// The events of kept candidates [first, last) of the plain search, each
// computed again from its star and cycle number by the very operations the
// search used (the same inline pieces, the same sidereal time from any
// clock), so every field is what the search would have stored at once;
// placed a batch at a time (PlaceEvents).
void MakePlainEvents(const SearchContext& c, const StarTable& stars, const KeptCandidate* first,
                     const KeptCandidate* last, sidereal::SiderealClock& clock,
                     MinimumEvent* out) {
  PlaceBatch batch;
  uint32_t termsOf = UINT32_MAX;
  horizon::ObjectTerms starTerms;
  while (first != last) {
    const std::size_t n = std::min<std::size_t>(kPlaceBatch, static_cast<std::size_t>(last - first));
    for (std::size_t k = 0; k < n; ++k) {
      const KeptCandidate& candidate = first[k];
      const StarEntry& star = stars.stars[candidate.star];
      if (termsOf != candidate.star) {
        starTerms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
        termsOf = candidate.star;
      }
      batch.terms[k] = starTerms;
      batch.ra[k] = star.RaDegreesOfDate;
      const long double epoch = star.Epoch;
      const long double period = star.Period;
      MinimumEvent& event = out[k];
      event.JD = static_cast<double>(epoch + static_cast<long double>(candidate.cycle) * period);
      batch.sidereal[k] = clock.At(event.JD);
      const float cycle = candidate.cycle;
      const bool primary =
          std::fabs(static_cast<double>(cycle - std::floor(cycle)) + kCycleNudge) < kPrimaryThreshold;
      event.Star = candidate.star;
      event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
    }
    PlaceEvents(c, batch, n, out);
    first += n;
    out += n;
  }
}

}  // namespace

bool SearchStars(const SearchContext& c, const StarTable& stars, std::size_t first,
                 std::size_t last, SunGrid& sunGrid, std::vector<KeptCandidate>& kept,
                 std::vector<KeptInstant>& instants, SearchError& error, SearchProgress* progress) {
  sidereal::SiderealClock clock = MakeSiderealClock(c);

  for (std::size_t index = first; index < last; ++index) {
    const auto fail = [&](SearchFailure failure) { FailStar(error, stars, index, failure); };
    // The hook after each star and now and then inside one; also the check
    // of the kept minima against their limit, naming the star that passed it.
    const auto mustStop = [&](std::size_t starsDone) {
      if (kept.size() > c.maxKept) {
        fail(SearchFailure::TooManyMinima);
        error.limit = c.maxKept;
        return true;
      }
      if (progress == nullptr) return false;
      progress->Update(starsDone, stars.StarCount(), kept.size());
      if (!progress->Cancelled()) return false;
      fail(SearchFailure::Cancelled);
      return true;
    };

    if (c.plan != nullptr) {
      // The observers' extras: the same tests at other instants.
      if (!SearchObservingStar(c, stars, index, sunGrid, clock, kept, instants, error,
                               mustStop)) {
        return false;
      }
    } else {
      const StarSearch searched =
          SearchPlainStar(c, stars, index, sunGrid, clock, kept, error, mustStop);
      if (searched == StarSearch::Stopped) return false;
      if (searched == StarSearch::PassedOver) continue;
    }
    if (mustStop(index + 1)) return false;
  }
  return true;
}

namespace {

// The observers' events of kept candidates [first, last), made a run at a
// time with the stop heard between runs: after the first
// kEventsBetweenLooks - 1 events, then every kEventsBetweenLooks.
// `extrasOf(n)` gives where the next n extras go.
template <typename ExtrasOf>
bool MakeObservingRuns(const SearchContext& c, const StarTable& stars, const KeptCandidate* first,
                       const KeptCandidate* last, KeptInstant* instants, MinimumEvent* out,
                       ExtrasOf extrasOf, SunGrid& sunGrid, SearchProgress* stop) {
  constexpr unsigned kEventsBetweenLooks = 1024;
  sidereal::SiderealClock clock = MakeSiderealClock(c);
  ObservingEventState state;
  std::size_t beforeLook = kEventsBetweenLooks - 1;
  while (first != last) {
    const std::size_t n = std::min(beforeLook, static_cast<std::size_t>(last - first));
    MakeObservingEvents(c, stars, first, instants, n, clock, sunGrid, state, out, extrasOf(n));
    first += n;
    instants += n;
    out += n;
    if (first == last) break;
    if (stop != nullptr && stop->Cancelled()) return false;
    beforeLook = kEventsBetweenLooks;
  }
  return true;
}

}  // namespace

bool MakeEvents(const SearchContext& c, const StarTable& stars, const KeptCandidate* first,
                const KeptCandidate* last, KeptInstant* instants, MinimumEvent* out,
                ObservingExtra* extras, SunGrid& sunGrid, SearchProgress* stop) {
  if (c.plan == nullptr) {
    sidereal::SiderealClock clock = MakeSiderealClock(c);
    MakePlainEvents(c, stars, first, last, clock, out);
    return true;
  }
  const auto extrasOf = [&extras](std::size_t n) {
    ObservingExtra* const at = extras;
    extras += n;
    return at;
  };
  return MakeObservingRuns(c, stars, first, last, instants, out, extrasOf, sunGrid, stop);
}

void MakePlainEventsAppending(const SearchContext& c, const StarTable& stars,
                              const KeptCandidate* first, const KeptCandidate* last,
                              std::vector<MinimumEvent>& events) {
  // 256 events: 12 KiB, well inside the first-level cache.
  constexpr std::size_t kRun = 256;
  sidereal::SiderealClock clock = MakeSiderealClock(c);
  while (first != last) {
    const std::size_t n = std::min<std::size_t>(kRun, static_cast<std::size_t>(last - first));
    const std::size_t at = events.size();
    events.resize(at + n);
    MakePlainEvents(c, stars, first, first + n, clock, events.data() + at);
    first += n;
  }
}

bool MakeEventsAppending(const SearchContext& c, const StarTable& stars,
                         const KeptCandidate* first, const KeptCandidate* last,
                         KeptInstant* instants, MinimumEvent* out,
                         std::vector<ObservingExtra>& extras, SunGrid& sunGrid,
                         SearchProgress* stop) {
  // Each run's extras made just before they are filled, while their
  // storage is still in the cache, rather than all of them in one pass
  // beforehand.
  const auto extrasOf = [&extras](std::size_t n) {
    const std::size_t at = extras.size();
    extras.resize(at + n);
    return extras.data() + at;
  };
  return MakeObservingRuns(c, stars, first, last, instants, out, extrasOf, sunGrid, stop);
}

}  // namespace dravo
