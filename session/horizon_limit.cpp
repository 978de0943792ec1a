// The horizon's check of the kept minima and of their eclipses.

#include "session/horizon_limit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>

#include "astro/horizon.h"
#include "predict/thread_run.h"

namespace dravo {
namespace {

// Coarse samples for the test that the horizon cannot matter: 10 minutes.
constexpr double kCoarseSampleDays = 10.0 / 1440.0;

// The star's place and the limit there.
struct StarOverHorizon {
  const HorizonProfile& horizon;
  double minStar;
  ObservingSite site;
  double ra, dec;

  // Whether the star stands above the limit at instant t.
  bool Above(ReducedJD t) const {
    const Horizontal place =
        EquatorialToHorizontal(site.latitudeDegrees, LocalSiderealTime(t, site.longitudeDegreesWest), ra, dec);
    const double altitude = 90 - place.zenithDistance;
    return altitude > std::max(minStar, horizon.AltitudeAt(place.azimuth));
  }
  double Altitude(ReducedJD t) const { return StarAltitude(t, site, ra, dec); }
};

// The instant n of `steps` equal steps from t0 to t1, t1 itself at the end.
ReducedJD SampleAt(ReducedJD t0, ReducedJD t1, std::size_t n, std::size_t steps) {
  if (n == steps) return t1;
  return static_cast<double>(t0 + (static_cast<long double>(t1) - t0) * n / steps);
}

std::size_t StepsFor(ReducedJD t0, ReducedJD t1, double step) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((t1 - t0) / step)));
}

// Whether the star stands above every point of the horizon (and MinStar)
// throughout [t0, t1]: every coarse sample higher than the highest limit by
// what the altitude can lose in half a step.
bool ClearThroughout(const StarOverHorizon& s, ReducedJD t0, ReducedJD t1) {
  const double highest = std::max(s.minStar, s.horizon.Highest());
  const std::size_t steps = StepsFor(t0, t1, kCoarseSampleDays);
  const double margin = kMaxAltitudeRateDegreesPerDay * ((t1 - t0) / static_cast<double>(steps)) / 2 + 1e-6;
  for (std::size_t n = 0; n <= steps; ++n) {
    if (!(s.Altitude(SampleAt(t0, t1, n, steps)) > highest + margin)) return false;
  }
  return true;
}

// The crossing between `holds` (the star above at it) and `fails`, to
// kCrossingToleranceDays: the instant on the side where it holds.
ReducedJD Crossing(const StarOverHorizon& s, ReducedJD holds, ReducedJD fails) {
  while (std::fabs(fails - holds) > kCrossingToleranceDays) {
    const ReducedJD mid = static_cast<double>((static_cast<long double>(holds) + fails) / 2);
    if (mid == holds || mid == fails) break;
    (s.Above(mid) ? holds : fails) = mid;
  }
  return holds;
}

}  // namespace

std::vector<TimeSpan> SpansAboveHorizon(const HorizonProfile& horizon, double minStar, const ObservingSite& site,
                                        double raDegrees, double decDegrees, ReducedJD t0, ReducedJD t1) {
  const StarOverHorizon s{horizon, minStar, site, raDegrees, decDegrees};
  std::vector<TimeSpan> spans;
  if (!(t1 >= t0)) return spans;
  if (t1 == t0) {
    if (s.Above(t0)) spans.push_back({t0, t0});
    return spans;
  }
  if (ClearThroughout(s, t0, t1)) return {{t0, t1}};
  const std::size_t steps = StepsFor(t0, t1, kHorizonSampleDays);
  ReducedJD previous = t0;
  bool above = s.Above(t0);
  ReducedJD begin = t0;
  for (std::size_t n = 1; n <= steps; ++n) {
    const ReducedJD t = SampleAt(t0, t1, n, steps);
    const bool now = s.Above(t);
    if (now && !above) begin = Crossing(s, t, previous);
    if (!now && above) {
      const ReducedJD end = Crossing(s, previous, t);
      if (end > begin) spans.push_back({begin, end});
    }
    above = now;
    previous = t;
  }
  if (above && t1 > begin) spans.push_back({begin, t1});
  return spans;
}

namespace {

// The coverage cut to the stretches above the horizon; whether it is kept.
bool CutCoverage(EclipseCoverage& c, const StarOverHorizon& s, bool aboveAtMid, CoverageMode mode) {
  c.observableAtMid = c.observableAtMid && aboveAtMid;
  std::vector<TimeSpan> cut;
  for (const TimeSpan& piece : c.Intervals()) {
    for (const TimeSpan& up : SpansAboveHorizon(s.horizon, s.minStar, s.site, s.ra, s.dec, piece.begin, piece.end)) {
      cut.push_back(up);
    }
  }
  c.SetIntervals(std::move(cut));
  const std::span<const TimeSpan> intervals = c.Intervals();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  c.observableBegin = intervals.empty() ? kNaN : intervals.front().begin;
  c.observableEnd = intervals.empty() ? kNaN : intervals.back().end;
  const long double window = static_cast<long double>(c.end) - c.start;
  if (window > 0) {
    c.fraction = static_cast<double>(static_cast<long double>(TotalDays(intervals)) / window);
  } else {
    c.fraction = intervals.empty() ? 0 : 1;
  }
  switch (mode) {
    case CoverageMode::Mid:
      c.kept = c.observableAtMid;
      break;
    case CoverageMode::Whole:
      c.kept = intervals.size() == 1 && intervals.front().begin == c.start && intervals.front().end == c.end;
      break;
    case CoverageMode::Any:
      c.kept = c.fraction > 0;
      break;
  }
  // An eclipse that is its instant alone behaves as Mid in every mode.
  if (!(window > 0)) c.kept = c.observableAtMid;
  return c.kept;
}

}  // namespace

namespace {

// Events looked at by one part of the work on threads.
constexpr std::size_t kEventsPerPart = 256;

// Whether listed slot k stays under the horizon; its coverage cut in place.
bool KeptBehindHorizon(ObservingRun& run, const HorizonProfile& horizon, std::size_t k) {
  const double minStar = run.parameters.MinStar;
  const MinimumEvent& e = run.table.Slot(k);
  EventExtras& x = run.extras[k - 1];
  const bool aboveAtMid = e.Alt > std::max(minStar, horizon.AltitudeAt(e.Azim));
  if (!x.coverage || x.starIndex >= run.stars.StarCount()) return aboveAtMid;
  const ObservingSite site{run.parameters.LatitudeDegrees, run.parameters.LongitudeDegrees};
  const StarEntry& star = run.stars.stars[x.starIndex];
  const StarOverHorizon s{horizon, minStar, site, star.RaDegreesOfDate, star.DecDegreesOfDate};
  return CutCoverage(*x.coverage, s, aboveAtMid, run.coverage);
}

}  // namespace

void ApplyHorizon(ObservingRun& run, const HorizonProfile& horizon, unsigned jobs) {
  if (!(horizon.Highest() > run.parameters.MinStar)) return;  // never above MinStar: nothing changes
  const std::size_t count = run.table.EventCount();
  const std::size_t first = run.firstIndex;
  const std::size_t listed = count >= first ? count - first + 1 : 0;
  std::vector<char> keep(count, 1);
  RunParts((listed + kEventsPerPart - 1) / kEventsPerPart, JobCount(jobs), [&](std::size_t part) {
    const std::size_t end = std::min(count + 1, first + (part + 1) * kEventsPerPart);
    for (std::size_t k = first + part * kEventsPerPart; k < end; ++k) {
      keep[k - 1] = KeptBehindHorizon(run, horizon, k) ? 1 : 0;
    }
  });
  EventTable kept;
  kept.names = run.table.names;
  std::vector<EventExtras> keptExtras;
  for (std::size_t k = 1; k <= count; ++k) {
    if (keep[k - 1] == 0) continue;
    kept.events.push_back(run.table.Slot(k));
    keptExtras.push_back(std::move(run.extras[k - 1]));
  }
  run.table = std::move(kept);
  run.extras = std::move(keptExtras);
}

}  // namespace dravo
