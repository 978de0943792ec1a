// The minimum search: every primary and secondary minimum of every star in
// the window, kept when the star stands above MinStar and the Sun below
// MaxSun.
//
// The search tests millions of candidates, so the per-candidate work is
// arranged for speed without changing a single bit of any result:
//  - what depends only on the site or only on the star (the sines and
//    cosines of latitude and declination, and their products) is held, by
//    the very pieces the horizon routine is built from (horizon_terms.h);
//  - the Sun is computed only for a candidate at which the star is high
//    enough, and only its zenith distance (its azimuth is never used);
//    a grid of the Sun's altitudes over the window, with the Sun's greatest
//    speed across the sky, decides most candidates without it (sun_grid.h);
//  - an altitude far from its limit is decided on the cosine of the zenith
//    distance, without the arc cosine (a margin far wider than any rounding
//    keeps every decision the same);
//  - the sidereal time at 0h UT is computed once per day (sidereal_time.h);
//  - the star's azimuth is computed only for a kept minimum.
// A test checks that the search gives bit-identical events to one that
// calls the plain astro routines for every candidate, on the shipped star
// list over a year and on random stars and sites.

#include "predict/predict_minima.h"

#include <cmath>
#include <utility>
#include <vector>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "astro/sun_terms.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "predict/sun_grid.h"

namespace dravo {
namespace {

// Step of the cycle number, single precision (exact).
constexpr float kHalfCycle = 0.5f;

// Below this distance from a whole number a cycle number is a primary
// minimum: 0.1 held in single precision, 0.10000000149011612.
constexpr double kPrimaryThreshold = static_cast<double>(0.1f);

}  // namespace

PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars, SearchProgress* progress) {
  PredictionResult result;
  result.window = FixWindow(inputs);
  const SearchWindow& window = result.window;

  PrepareStarPositions(stars, window.DecimalYear);

  const double longitude = inputs.LongitudeDegrees;
  const double minStar = inputs.MinStar;
  const double maxSun = inputs.MaxSun;

  const horizon::SiteTerms site = horizon::SiteTermsOf(inputs.LatitudeDegrees);
  const horizon::CosineLimit starLimit = horizon::CosineLimitOf(minStar);
  const SunCheck sunCheck{site, sun_model::MakeSunTerms(), horizon::CosineLimitOf(maxSun), maxSun};
  SunGrid sunGrid(sunCheck, window, longitude);

  std::vector<MinimumEvent>& events = result.table.events;
  // The hook after each star and now and then inside one; also the check
  // of the kept minima against their limit, naming the star that passed it.
  auto mustStop = [&](std::size_t starsDone, SearchError& error) {
    if (events.size() > kMaxKeptMinima) {
      error.failure = SearchFailure::TooManyMinima;
    } else if (progress != nullptr) {
      progress->Update(starsDone, stars.StarCount(), events.size());
      if (!progress->Cancelled()) return false;
      error.failure = SearchFailure::Cancelled;
    } else {
      return false;
    }
    result.error = std::move(error);
    return true;
  };
  for (std::size_t index = 0; index < stars.StarCount(); ++index) {
    const StarEntry& star = stars.stars[index];

    SearchError error;
    error.star = star.Name;
    error.record = index + 1;
    error.line = index < stars.recordLines.size() ? stars.recordLines[index] : 0;

    // The divisions of the cycle range need a period; none happens without.
    if (star.Period == 0) {
      error.failure = SearchFailure::DivisionByZero;
      result.error = std::move(error);
      return result;
    }
    const double startBound = CycleBound(window.WindowStart, star.Epoch, star.Period);
    const double endBound = CycleBound(window.WindowEnd, star.Epoch, star.Period);
    if (!CycleInRange(startBound) || !CycleInRange(endBound)) {
      error.failure = SearchFailure::CycleOutOfRange;
      result.error = std::move(error);
      return result;
    }
    const double candidates = (endBound - startBound) * 2 + 1;
    if (candidates > kMaxCandidatesPerStar) {
      error.failure = SearchFailure::TooManyCandidates;
      error.candidates = candidates;
      result.error = std::move(error);
      return result;
    }

    // Exact: half-integers below 2^23 in magnitude.
    const float cycleStart = static_cast<float>(startBound);
    const float cycleEnd = static_cast<float>(endBound);

    const horizon::ObjectTerms starTerms = horizon::TermsOf(site, star.DecDegreesOfDate);
    const long double epoch = star.Epoch;
    const long double period = star.Period;
    sidereal::SiderealDay day;
    unsigned untilHook = kProgressCandidates;

    for (float cycle = cycleStart; cycle <= cycleEnd; cycle = cycle + kHalfCycle) {
      if (--untilHook == 0) {
        untilHook = kProgressCandidates;
        if (mustStop(index, error)) return result;
      }
      // Time of the minimum: product and sum extended, one rounding.
      const double t = static_cast<double>(epoch + static_cast<long double>(cycle) * period);
      const double siderealTime = sidereal::LocalSiderealTime(t, longitude, day);

      const horizon::HourAngle starAngle =
          horizon::HourAngleAndCosine(starTerms, siderealTime, star.RaDegreesOfDate);
      const double starCosine = starAngle.cosZenith;
      // Clearly below MinStar: the arc cosine would not change the answer.
      if (starLimit.usable && starCosine < starLimit.cosine - horizon::kCosineMargin) continue;
      const double starZenith = ArcCosDegrees(starCosine);
      const double altitude = 90 - starZenith;
      if (!(altitude > minStar)) continue;

      const SunSide side = sunGrid.SideAt(t);
      if (side == SunSide::High) continue;
      if (side == SunSide::Unknown && !sunCheck.SunLowEnough(t, siderealTime)) continue;

      MinimumEvent& event = events.emplace_back();
      event.JD = t;
      event.Star = star.Name;
      event.Azim = horizon::AzimuthOf(site, starTerms, starAngle.h, starZenith, ArcCosDegrees);
      event.Alt = altitude;
      const bool primary =
          std::fabs(static_cast<double>(cycle - std::floor(cycle)) + kCycleNudge) <
          kPrimaryThreshold;
      event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
    }
    if (mustStop(index + 1, error)) return result;
  }
  result.ok = true;
  return result;
}

}  // namespace dravo
