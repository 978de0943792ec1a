// The plain walk with the observers' extras (see plain_observing_walk.h).

#include "predict/plain_observing_walk.h"

#include <cmath>

#include "astro/horizon.h"
#include "astro/light_time.h"
#include "astro/sun.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"

namespace dravo {
namespace {

// Below this distance from a whole number a half-cycle number is a primary
// minimum: 0.1 held in single precision.
constexpr double kPrimaryThreshold = static_cast<double>(0.1f);

// One minimum to test: its time on the elements' clock, before any conversion to the geocentric
// clock, and which of the two minima it is, which later picks the duration and the event's type.
struct Candidate {
  double elementsTime = 0;
  bool primary = true;
};

// The star's altitude and azimuth, and the Sun's altitude, at t, by the
// astro routines as the plain search calls them.
struct Sky {
  double azimuth = 0, altitude = 0, sunAltitude = 0;
};

// Star and Sun share one sidereal time, so both altitudes belong to the same instant and site. The
// star's position is the one of date, so PrepareStarPositions must have run first.
Sky SkyAt(double t, const SearchInputs& in, const StarEntry& star) {
  const double s = LocalSiderealTime(t, in.LongitudeDegrees);
  const Horizontal h =
      EquatorialToHorizontal(in.LatitudeDegrees, s, star.RaDegreesOfDate, star.DecDegreesOfDate);
  const EquatorialDegrees sun = EclipticToEquatorial(SunLongitude(t), 0);
  const Horizontal hs =
      EquatorialToHorizontal(in.LatitudeDegrees, s, sun.rightAscension, sun.declination);
  return {h.azimuth, 90 - h.zenithDistance, 90 - hs.zenithDistance};
}

// Always returns false, so a caller can fill in the error and leave in one statement. The record
// counts from 1 while index counts from 0.
bool Fail(PredictionResult& result, const StarTable& stars, std::size_t index, SearchFailure failure,
          double candidates = 0) {
  result.error.failure = failure;
  result.error.star = stars.stars[index].Name;
  result.error.record = index + 1;
  // A table need not hold a file line for each star; 0 then stands for an unknown line.
  result.error.line = index < stars.recordLines.size() ? stars.recordLines[index] : 0;
  result.error.candidates = candidates;
  return false;
}

// The candidates of one star between the two bounds on its elements' clock.
bool CandidatesOf(const StarEntry& star, double phase2, double start, double end,
                  std::vector<Candidate>& out, PredictionResult& result, const StarTable& stars,
                  std::size_t index) {
  out.clear();
  // Tested before anything divides by the period.
  if (star.Period == 0) return Fail(result, stars, index, SearchFailure::DivisionByZero);
  // These come before the cycle checks, so a full Julian date is named as such and not as a cycle
  // count out of range. With both faults present the negative period is the one told.
  if (star.Period < 0 || star.Epoch >= kFullJulianDateEpoch) {
    Fail(result, stars, index,
         star.Period < 0 ? SearchFailure::NegativePeriod : SearchFailure::FullJulianDate);
    result.error.value = star.Period < 0 ? star.Period : star.Epoch;
    return false;
  }
  // Times are worked out in long double and rounded to double once, at the end of each sum.
  const long double epoch = star.Epoch, period = star.Period;
  if (phase2 == 0.5) {
    // Half cycles in single precision, exactly as the search steps them.
    const double first = CycleBound(start, star.Epoch, star.Period);
    const double last = CycleBound(end, star.Epoch, star.Period);
    if (!CycleInRange(first) || !CycleInRange(last)) {
      return Fail(result, stars, index, SearchFailure::CycleOutOfRange);
    }
    // Both ends count: cycles 10 to 12 in halves are 10, 10.5, 11, 11.5 and 12, and (12 - 10) * 2
    // + 1 = 5. The limit is tested before the list grows.
    const double count = (last - first) * 2 + 1;
    if (count > kMaxCandidatesPerStar) {
      return Fail(result, stars, index, SearchFailure::TooManyCandidates, count);
    }
    // From 8388608 up a float no longer holds halves, and adding 0.5f could leave c where it was;
    // the loop needs the range check above to be sure of ending.
    for (float c = static_cast<float>(first); c <= static_cast<float>(last); c = c + 0.5f) {
      const bool primary =
          std::fabs(static_cast<double>(c - std::floor(c)) + kCycleNudge) < kPrimaryThreshold;
      out.push_back({static_cast<double>(epoch + static_cast<long double>(c) * period), primary});
    }
    return true;
  }
  // Whole cycles and the secondary at its own phase, from the last
  // minimum at or before the start.
  const long double first = std::floor((start - epoch) / period) - 1;
  // With epoch 100, period 2 and bounds 107 and 112.5, first is floor(3.5) - 1 = 2 and last is
  // floor(6.25) = 6.
  const long double last = std::floor((end - epoch) / period);
  // Finiteness is tested by itself because a NaN compares false with >= and would pass the size
  // test.
  if (!std::isfinite(static_cast<double>(first)) || !std::isfinite(static_cast<double>(last)) ||
      std::fabs(static_cast<double>(first)) >= 8388608.0 || std::fabs(static_cast<double>(last)) >= 8388608.0) {
    return Fail(result, stars, index, SearchFailure::CycleOutOfRange);
  }
  // Two candidates for each cycle: cycles 2 to 6 give 10.
  const double count = static_cast<double>(last - first + 1) * 2;
  if (count > kMaxCandidatesPerStar) {
    return Fail(result, stars, index, SearchFailure::TooManyCandidates, count);
  }
  std::vector<Candidate> all;
  for (long double n = first; n <= last; n += 1) {
    all.push_back({static_cast<double>(epoch + n * period), true});
    all.push_back({static_cast<double>(epoch + (n + phase2) * period), false});
  }
  // From the last candidate at or before the start to the end.
  std::size_t begin = 0;
  // Begin ends on the last candidate not after the start, or stays 0 if there is none. With phase2
  // 0.7 the example runs 104, 105.4, 106, 107.4, so a start of 107 gives 106: one candidate before
  // the window is tested as well.
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].elementsTime <= start) begin = k;
  }
  for (std::size_t k = begin; k < all.size(); ++k) {
    if (all[k].elementsTime <= end) out.push_back(all[k]);
  }
  return true;
}

}  // namespace

// An early return leaves result.ok unset, with the events of earlier stars still in the table.
// Events and extras grow together, so the same index in both means the same minimum.
ObservingResult PlainObservingWalk(SearchInputs& inputs, StarTable& stars,
                                   const ObservingOptions& options, ElementsScale scale) {
  ObservingResult out;
  PredictionResult& result = out.prediction;
  result.window = FixWindow(inputs);
  const SearchWindow& window = result.window;
  PrepareStarPositions(stars, window.DecimalYear);

  result.table.names.reserve(stars.StarCount());
  // One name for each star in table order, so an event's Star number is also the index of its
  // name.
  for (const StarEntry& star : stars.stars) result.table.names.push_back(star.Name);

  std::vector<Candidate> candidates;
  for (std::size_t index = 0; index < stars.StarCount(); ++index) {
    const StarEntry& star = stars.stars[index];
    // A star past the end of options.stars gets the defaults.
    const ObservingStar extra = index < options.stars.size() ? options.stars[index] : ObservingStar{};
    // The window's bounds on the elements' clock.
    double start = window.WindowStart, end = window.WindowEnd;
    if (scale != ElementsScale::GeocentricUtc) {
      start = ToElementsScale(scale, start, star.RaHours, star.DecDegrees);
      end = ToElementsScale(scale, end, star.RaHours, star.DecDegrees);
    }
    // The first star that cannot be searched ends the whole walk.
    if (!CandidatesOf(star, extra.phase2, start, end, candidates, result, stars, index)) return out;

    for (const Candidate& c : candidates) {
      const double t = scale != ElementsScale::GeocentricUtc
                           ? ToGeocentricUtc(scale, c.elementsTime, star.RaHours, star.DecDegrees)
                           : c.elementsTime;
      const Sky sky = SkyAt(t, inputs, star);
      // Both limits are strict: a star exactly at MinStar is not kept.
      const bool atMid = sky.altitude > inputs.MinStar && sky.sunAltitude < inputs.MaxSun;
      // A secondary without its own duration takes the star's primary one, and a star with neither
      // takes the one for all stars.
      std::optional<double> duration = c.primary ? extra.durationDays : extra.duration2Days;
      if (!duration) duration = extra.durationDays;
      if (!duration) duration = options.durationDays;
      std::optional<EclipseCoverage> coverage;
      bool kept = atMid;
      // A duration of 0 counts as given, so it does not fall back to the common one; it yields no
      // coverage, and the mid-eclipse test alone decides.
      if (duration && *duration > 0) {
        EclipseQuery query;
        query.site = {inputs.LatitudeDegrees, inputs.LongitudeDegrees};
        query.raDegreesOfDate = star.RaDegreesOfDate;
        query.decDegreesOfDate = star.DecDegreesOfDate;
        query.mid = t;
        query.durationDays = duration;
        query.minStar = inputs.MinStar;
        query.maxSun = inputs.MaxSun;
        query.mode = options.coverage;
        coverage = CoverEclipse(query);
        // In Mid mode the coverage is still recorded but does not decide. In the other modes a
        // coverage that is not ok drops the candidate.
        kept = options.coverage == CoverageMode::Mid ? atMid : coverage->ok && coverage->kept;
      }
      if (!kept) continue;
      MinimumEvent& event = result.table.events.emplace_back();
      event.JD = t;
      event.Star = static_cast<uint32_t>(index);
      event.Azim = sky.azimuth;
      event.Alt = sky.altitude;
      event.Type = c.primary ? MinimumType::Primary : MinimumType::Secondary;
      ObservingExtra& made = out.extras.emplace_back();
      made.elementsTime = c.elementsTime;
      made.starIndex = index;
      made.coverage = coverage;
    }
  }
  result.ok = true;
  return out;
}

}  // namespace dravo
