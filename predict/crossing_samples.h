#pragma once

// The pieces of the crossing search (see altitude_crossings.h): the
// condition at an instant, the evenly spaced samples and what is known of
// each, and the bisection and golden-section refinements. Internal to
// SpansBeyondLevel.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "predict/altitude_crossings.h"

namespace dravo::crossing {


// Bounds on the refinement loops; each normally ends on its tolerance
// first (about 17 bisections of a sample step, 25 golden-section steps of
// two), the bounds only keep absurd inputs from looping long.
inline constexpr int kMaxBisections = 64;
inline constexpr int kMaxGoldenSteps = 80;

// 1 / golden ratio.
inline constexpr long double kInverseGolden = 0.618033988749894848204586834365638L;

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
// rounding) when asked for; once Prepare has laid out their nodes, only
// the first time.
class Samples {
 public:
  Samples(double t0, double t1, std::vector<Node>& nodes)
      : t0_(t0),
        t1_(t1),
        length_(static_cast<long double>(t1) - static_cast<long double>(t0)),
        steps_(static_cast<std::size_t>(
            std::max(1.0L, std::ceil(length_ / static_cast<long double>(kCrossingSampleDays))))),
        nodes_(nodes) {}

  // The nodes laid out, nothing known of them.
  void Prepare() {
    Node fresh;
    fresh.t = std::numeric_limits<double>::quiet_NaN();  // not formed yet
    nodes_.assign(steps_ + 1, fresh);
    prepared_ = true;
  }

  std::size_t Count() const { return steps_ + 1; }
  Node& operator[](std::size_t i) { return nodes_[i]; }

  // The instant of sample i.
  double At(std::size_t i) const {
    return i == steps_ ? t1_
                       : static_cast<double>(static_cast<long double>(t0_) +
                                             length_ * static_cast<long double>(i) /
                                                 static_cast<long double>(steps_));
  }
  double T(std::size_t i) {
    if (!prepared_) return At(i);
    double& t = nodes_[i].t;
    if (std::isnan(t)) t = At(i);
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
  bool prepared_ = false;
};

// Whether a neighbour of sample j stands on the other side of the level:
// then j is no extremum on the wrong side (a sample that holds lies above
// one that fails), whatever the neighbours' values.
inline bool BesideOtherSide(Samples& nodes, std::size_t j) {
  return (j > 0 && nodes[j - 1].holds != nodes[j].holds) ||
         (j + 1 < nodes.Count() && nodes[j + 1].holds != nodes[j].holds);
}

// SampleAll: every sample's side, and the values a look at extrema needs
// (see crossing_samples.cpp).
void SampleAll(const Beyond& beyond, Samples& nodes);

// LookAtExtrema: the instants found on the other side of the level by a
// golden-section look at each sampled extremum on the wrong side (a
// maximum where the condition fails, a minimum where it holds): each may
// hide a short excursion; none hides around a settled sample or one
// beside the other side.
std::vector<Node> LookAtExtrema(const Beyond& beyond, Samples& nodes);

// SpansFromKnown: the spans SpansBeyondLevel finds, from the caller's test
// alone, when every sample lies in a stretch it knows and no sample can
// be an extremum on the wrong side; false (spans untouched) when the
// samples must be looked at one by one.
bool SpansFromKnown(const Beyond& beyond, Samples& nodes, double t0, double t1,
                    std::vector<TimeSpan>& spans);

}  // namespace dravo::crossing
