// Stretches of time where an altitude stands beyond a level: samples every
// ten minutes, bisection of every sign change, and a golden-section look at
// every sampled extremum on the wrong side of the level, which finds the
// short excursions a culmination close to the level makes between two
// samples.

#include "predict/altitude_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "astro/horizon.h"
#include "astro/sun.h"
#include "predict/crossing_samples.h"

namespace dravo {

std::vector<TimeSpan> SpansBeyondLevel(const AltitudeOfTime& altitude, ReducedJD t0, ReducedJD t1,
                                       double level, LevelSide side, const CrossingHints& hints) {
  using crossing::Beyond;
  using crossing::Node;
  using crossing::Samples;
  using crossing::LookAtExtrema;
  std::vector<TimeSpan> spans;
  if (!altitude || !std::isfinite(t0) || !std::isfinite(t1) || !std::isfinite(level) ||
      !(t1 >= t0) || !(t1 - t0 <= kMaxCrossingSearchDays)) {
    return spans;
  }
  const Beyond beyond(altitude, level, side, hints);
  if (t1 == t0) {
    if (beyond.Holds(beyond.At(t0))) spans.push_back({t0, t0});
    return spans;
  }

  // The nodes of this search. Not kept per thread from call to call: a
  // thread-local object that owns memory has its destructor registered on
  // the thread's first use, and where that registration finds no memory
  // the C library aborts the process instead of failing the allocation.
  std::vector<Node> kept;
  Samples nodes(t0, t1, kept);
  if (SpansFromKnown(beyond, nodes, t0, t1, spans)) return spans;
  nodes.Prepare();
  SampleAll(beyond, nodes);
  const std::vector<Node> extra = LookAtExtrema(beyond, nodes);
  if (!extra.empty()) {
    nodes.FormAll();
    kept.insert(kept.end(), extra.begin(), extra.end());
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Node& a, const Node& b) { return a.t < b.t; });
  }

  bool inside = kept.front().holds;
  double begin = t0;
  for (std::size_t i = 1; i < kept.size(); ++i) {
    if (kept[i].holds == inside) continue;
    if (extra.empty()) {
      nodes.T(i - 1);
      nodes.T(i);
    }
    const double crossing = beyond.Crossing(kept[i - 1], kept[i]);
    if (inside) {
      if (crossing > begin) spans.push_back({begin, crossing});
    } else {
      begin = crossing;
    }
    inside = !inside;
  }
  if (inside && t1 > begin) spans.push_back({begin, t1});
  return spans;
}

double SunAltitude(ReducedJD t, const ObservingSite& site) {
  const EquatorialDegrees sun = EclipticToEquatorial(SunLongitude(t), 0);
  const double siderealTime = LocalSiderealTime(t, site.longitudeDegreesWest);
  const Horizontal place =
      EquatorialToHorizontal(site.latitudeDegrees, siderealTime, sun.rightAscension, sun.declination);
  return 90 - place.zenithDistance;
}

double StarAltitude(ReducedJD t, const ObservingSite& site, double raDegreesOfDate,
                    double decDegreesOfDate) {
  const double siderealTime = LocalSiderealTime(t, site.longitudeDegreesWest);
  const Horizontal place =
      EquatorialToHorizontal(site.latitudeDegrees, siderealTime, raDegreesOfDate, decDegreesOfDate);
  return 90 - place.zenithDistance;
}

std::vector<TimeSpan> IntersectSpans(const std::vector<TimeSpan>& a,
                                     const std::vector<TimeSpan>& b) {
  std::vector<TimeSpan> out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const double begin = std::max(a[i].begin, b[j].begin);
    const double end = std::min(a[i].end, b[j].end);
    if (end > begin) out.push_back({begin, end});
    if (a[i].end < b[j].end) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

double TotalDays(std::span<const TimeSpan> spans) {
  long double total = 0;
  for (const TimeSpan& s : spans) {
    total += static_cast<long double>(s.end) - static_cast<long double>(s.begin);
  }
  return static_cast<double>(total);
}

}  // namespace dravo
