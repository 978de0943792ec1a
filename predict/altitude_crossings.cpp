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

namespace dravo {
namespace {

// Bounds on the refinement loops; each normally ends on its tolerance
// first (about 17 bisections of a sample step, 25 golden-section steps of
// two), the bounds only keep absurd inputs from looping long.
constexpr int kMaxBisections = 64;
constexpr int kMaxGoldenSteps = 80;

// 1 / golden ratio.
constexpr long double kInverseGolden = 0.618033988749894848204586834365638L;

// One evaluated instant. `value` is the altitude with its sign turned so
// that the wanted side is always "value > limit".
struct Sample {
  double t = 0;
  double value = 0;
};

// What a computed sample tells of its neighbourhood under a rate bound:
// the condition stands as at t at every instant less than `reach` days
// from t (reach <= 0: nowhere but at t).
struct Anchor {
  double t = 0;
  double reach = 0;
  bool holds = false;

  bool Covers(double x) const { return reach > 0 && std::fabs(x - t) < reach; }
};

// One of the evenly spaced samples: computed, or settled (the condition
// known throughout the two steps around it, from an anchor, so that no
// excursion hides there).
struct Node {
  double t = 0;
  double value = 0;
  bool computed = false;
  bool settled = false;
  bool holds = false;
  Anchor anchor;
};

class Beyond {
 public:
  Beyond(const AltitudeOfTime& altitude, double level, LevelSide side, const CrossingHints& hints)
      : altitude_(altitude),
        sign_(side == LevelSide::Above ? 1.0 : -1.0),
        limit_(sign_ * level),
        rate_(hints.degreesPerDay > 0 && std::isfinite(hints.degreesPerDay) ? hints.degreesPerDay
                                                                            : 0),
        within_(hints.onlyWithin),
        known_(hints.known != nullptr && *hints.known ? hints.known : nullptr) {}

  // What the caller's cheaper test knows around t.
  KnownStretch Known(double t) const {
    return known_ != nullptr ? (*known_)(t) : KnownStretch{t, t, -1};
  }

  Sample At(double t) const { return {t, sign_ * altitude_(t)}; }
  // The condition; false for NaN.
  bool Holds(const Sample& s) const { return s.value > limit_; }

  // How far from a computed sample the rate bound keeps the condition as
  // it stands there: the distance to the limit, less the slack, over the
  // rate (0 without a bound or for NaN).
  Anchor AnchorOf(const Sample& s) const {
    const bool holds = Holds(s);
    if (rate_ == 0) return {s.t, 0, holds};
    const double margin = holds ? s.value - limit_ : limit_ - s.value;
    const double reach = (margin - kAltitudeSlackDegrees) / rate_;
    return {s.t, reach > 0 ? reach : 0, holds};  // NaN: 0
  }

  // Whether [a, b] meets none of the stretches the caller looks at (false
  // without them): what happens there is not refined.
  bool Unwatched(double a, double b) const {
    if (within_ == nullptr) return false;
    for (const TimeSpan& span : *within_) {
      if (span.begin <= b && a <= span.end) return false;
    }
    return true;
  }

  // The instant within [a.t, b.t], the two on either side of the level, at
  // which the condition changes, to kCrossingToleranceDays: the end of the
  // final bracket on which the condition holds. An instant an anchor of
  // either end covers is known without computing it.
  double Crossing(const Node& a, const Node& b) const {
    const bool holdsAtLow = a.holds;
    if (Unwatched(a.t, b.t)) return holdsAtLow ? a.t : b.t;
    double low = a.t;
    double high = b.t;
    Anchor lowAnchor = a.anchor;
    Anchor highAnchor = b.anchor;
    KnownStretch lowKnown, highKnown;  // the test's stretches met on each side
    for (int k = 0; k < kMaxBisections && high - low > kCrossingToleranceDays; ++k) {
      const double mid =
          static_cast<double>(static_cast<long double>(low) +
                              (static_cast<long double>(high) - static_cast<long double>(low)) / 2);
      if (!(mid > low && mid < high)) break;  // no double left between them
      bool holds = false;
      if (lowAnchor.Covers(mid)) {
        holds = lowAnchor.holds;
      } else if (highAnchor.Covers(mid)) {
        holds = highAnchor.holds;
      } else if (lowKnown.Holds(mid) || highKnown.Holds(mid)) {
        holds = lowKnown.Holds(mid) ? lowKnown.side == 1 : highKnown.side == 1;
      } else if (const KnownStretch known = Known(mid); known.Holds(mid)) {
        holds = known.side == 1;
        (holds == holdsAtLow ? lowKnown : highKnown) = known;
      } else {
        const Anchor found = AnchorOf(At(mid));
        holds = found.holds;
        (holds == holdsAtLow ? lowAnchor : highAnchor) = found;
      }
      if (holds == holdsAtLow) {
        low = mid;
      } else {
        high = mid;
      }
    }
    return holdsAtLow ? low : high;
  }

  // Golden-section search over [a, b] for the extremum of an altitude that
  // is sampled on one side of the level at a and b and at a point between:
  // the greatest value when the samples fail the condition (seekMax), the
  // least when they meet it. Returns the first instant found on the other
  // side of the level, if any.
  std::optional<Sample> OtherSide(double a, double b, bool seekMax) const {
    const auto better = [seekMax](const Sample& x, const Sample& y) {
      return seekMax ? x.value > y.value : x.value < y.value;
    };
    const auto across = [this, seekMax](const Sample& s) { return Holds(s) == seekMax; };
    double low = a;
    double high = b;
    Sample p1 = At(Point(high, low, high));
    Sample p2 = At(Point(low, low, high));
    for (int k = 0; k < kMaxGoldenSteps; ++k) {
      if (across(p1)) return p1;
      if (across(p2)) return p2;
      if (!(high - low > kCrossingToleranceDays)) break;
      if (better(p1, p2)) {
        high = p2.t;
        p2 = p1;
        p1 = At(Point(high, low, high));
      } else {
        low = p1.t;
        p1 = p2;
        p2 = At(Point(low, low, high));
      }
    }
    return std::nullopt;
  }

 private:
  // The golden-section point of [low, high] that lies 1/phi of the way
  // from `from` (one of the two ends).
  static double Point(double from, double low, double high) {
    const long double length = static_cast<long double>(high) - static_cast<long double>(low);
    const long double step = length * kInverseGolden;
    return static_cast<double>(from == low ? static_cast<long double>(low) + step
                                           : static_cast<long double>(high) - step);
  }

  const AltitudeOfTime& altitude_;
  double sign_;
  double limit_;
  double rate_;
  const std::vector<TimeSpan>* within_;
  const KnownSide* known_;
};

// The evenly spaced samples of [t0, t1], no step longer than
// kCrossingSampleDays, each instant formed (extended precision, one
// rounding) only when first asked for.
class Samples {
 public:
  Samples(double t0, double t1, std::vector<Node>& nodes)
      : t0_(t0),
        t1_(t1),
        length_(static_cast<long double>(t1) - static_cast<long double>(t0)),
        steps_(static_cast<std::size_t>(
            std::max(1.0L, std::ceil(length_ / static_cast<long double>(kCrossingSampleDays))))),
        nodes_(nodes) {
    Node fresh;
    fresh.t = std::numeric_limits<double>::quiet_NaN();  // not formed yet
    nodes_.assign(steps_ + 1, fresh);
  }

  std::size_t Count() const { return steps_ + 1; }
  Node& operator[](std::size_t i) { return nodes_[i]; }

  // The instant of sample i.
  double T(std::size_t i) {
    double& t = nodes_[i].t;
    if (std::isnan(t)) {
      t = i == steps_ ? t1_
                      : static_cast<double>(static_cast<long double>(t0_) +
                                            length_ * static_cast<long double>(i) /
                                                static_cast<long double>(steps_));
    }
    return t;
  }

  // The samples from `from` on whose instants lie below x: a guess from
  // the spacing, set right by the instants themselves.
  std::size_t CountBelow(double x, std::size_t from) {
    if (!(x > T(from))) return 0;
    const double guess = std::floor((x - t0_) / (t1_ - t0_) * static_cast<double>(steps_));
    std::size_t last = from;
    if (guess >= static_cast<double>(steps_)) {
      last = steps_;
    } else if (guess > static_cast<double>(from)) {
      last = static_cast<std::size_t>(guess);
    }
    while (last < steps_ && T(last + 1) < x) ++last;
    while (last > from && !(T(last) < x)) --last;
    return last - from + 1;
  }

  // The instants of the two samples around sample j (itself at an end).
  TimeSpan Around(std::size_t j) { return {T(j == 0 ? 0 : j - 1), T(j == steps_ ? j : j + 1)}; }

  // Every instant formed: for the merge with the extra samples.
  void FormAll() {
    for (std::size_t i = 0; i <= steps_; ++i) T(i);
  }

 private:
  double t0_, t1_;
  long double length_;
  std::size_t steps_;
  std::vector<Node>& nodes_;
};

// Whether a neighbour of sample j stands on the other side of the level:
// then j is no extremum on the wrong side (a sample that holds lies above
// one that fails), whatever the neighbours' values.
bool BesideOtherSide(Samples& nodes, std::size_t j) {
  return (j > 0 && nodes[j - 1].holds != nodes[j].holds) ||
         (j + 1 < nodes.Count() && nodes[j + 1].holds != nodes[j].holds);
}

// Samples `first` to `last` (indices) on one side: settled, except the
// two ends where the stretch (begin, end) does not hold their steps.
void SettleRun(Samples& nodes, std::size_t first, std::size_t last, double begin, double end,
               bool holds, const Anchor& anchor) {
  for (std::size_t j = first; j <= last; ++j) {
    nodes[j].holds = holds;
    nodes[j].settled = true;
    nodes[j].anchor = anchor;
  }
  for (const std::size_t j : {first, last}) {
    const TimeSpan steps = nodes.Around(j);
    nodes[j].settled = steps.begin > begin && steps.end < end;
  }
}

// The samples' values. The samples in a stretch the caller's test knows
// take its side (settled where it holds their two steps); from each
// computed sample, those whose two steps around them its anchor covers
// are settled on its side; the next one is computed. A sample that is not
// settled and has no neighbour on the other side is then computed with
// its two neighbours, for the look at extrema.
void SampleAll(const Beyond& beyond, Samples& nodes) {
  const std::size_t n = nodes.Count();
  const auto compute = [&](std::size_t j) {
    Node& node = nodes[j];
    if (node.computed) return;
    const Sample s = beyond.At(nodes.T(j));
    node.value = s.value;
    node.computed = true;
    node.anchor = beyond.AnchorOf(s);
    node.holds = node.anchor.holds;
  };
  for (std::size_t i = 0; i < n;) {
    const double t = nodes.T(i);
    if (const KnownStretch known = beyond.Known(t); known.Holds(t)) {
      const std::size_t last = i + nodes.CountBelow(known.end, i) - 1;
      SettleRun(nodes, i, last, known.begin, known.end, known.side == 1, Anchor{});
      i = last + 1;
      continue;
    }
    compute(i);
    const Anchor anchor = nodes[i].anchor;
    const TimeSpan own = nodes.Around(i);
    nodes[i].settled = anchor.Covers(own.begin) && anchor.Covers(own.end);
    // The samples after i whose next sample the anchor covers (the last
    // one its own instant).
    const std::size_t covered =
        anchor.reach > 0 && i + 1 < n ? nodes.CountBelow(anchor.t + anchor.reach, i + 1) : 0;
    std::size_t last = i + covered == n - 1 ? n - 1 : i + covered - (covered > 0 ? 1 : 0);
    if (covered == 0) last = i;
    for (std::size_t j = i + 1; j <= last; ++j) {
      nodes[j].settled = true;
      nodes[j].holds = anchor.holds;
      nodes[j].anchor = anchor;
    }
    i = last + 1;
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (nodes[j].settled || BesideOtherSide(nodes, j)) continue;
    compute(j);
    if (j > 0) compute(j - 1);
    if (j + 1 < n) compute(j + 1);
  }
}

}  // namespace

std::vector<TimeSpan> SpansBeyondLevel(const AltitudeOfTime& altitude, ReducedJD t0, ReducedJD t1,
                                       double level, LevelSide side, const CrossingHints& hints) {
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

  // The thread's nodes, kept from call to call: no allocation once grown.
  thread_local std::vector<Node> kept;
  Samples nodes(t0, t1, kept);
  SampleAll(beyond, nodes);
  const std::size_t steps = nodes.Count() - 1;

  // Sampled extrema on the wrong side: a maximum where the condition
  // fails, a minimum where it holds. Each may hide a short excursion;
  // none hides around a settled sample.
  std::vector<Node> extra;
  for (std::size_t j = 0; j <= steps; ++j) {
    if (nodes[j].settled || BesideOtherSide(nodes, j)) continue;
    const std::size_t left = j == 0 ? 0 : j - 1;
    const std::size_t right = j == steps ? steps : j + 1;
    const double v = nodes[j].value;
    const double vl = nodes[left].value;
    const double vr = nodes[right].value;
    if (v == vl && v == vr) continue;  // flat: nothing between
    const bool holds = nodes[j].holds;
    const bool isMax = v >= vl && v >= vr;
    const bool isMin = v <= vl && v <= vr;
    const double a = nodes.T(left), b = nodes.T(right);
    if (((isMax && !holds) || (isMin && holds)) && !beyond.Unwatched(a, b)) {
      if (const auto found = beyond.OtherSide(a, b, !holds)) {
        Node node;
        node.t = found->t;
        node.value = found->value;
        node.computed = true;
        node.anchor = beyond.AnchorOf(*found);
        node.holds = node.anchor.holds;
        extra.push_back(node);
      }
    }
  }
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

double TotalDays(const std::vector<TimeSpan>& spans) {
  long double total = 0;
  for (const TimeSpan& s : spans) {
    total += static_cast<long double>(s.end) - static_cast<long double>(s.begin);
  }
  return static_cast<double>(total);
}

}  // namespace dravo
