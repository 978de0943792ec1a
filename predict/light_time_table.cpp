// The elements' clock held in a table of days (see light_time_table.h).

#include "predict/light_time_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "predict/thread_run.h"

namespace dravo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Light time of one astronomical unit in days: the astronomical unit
// (149,597,870,700 m) over the speed of light, 499.00478 s.
constexpr double kAuLightDays = 149597870.7e3 / 299792458.0 / 86400;

constexpr double kPi = 3.14159265358979323846;

// Days of table kept beyond the instants asked for: the day around an
// instant that OffsetBound speaks for, and 0.01 more, as the light time
// moves an instant by under 0.006 day and TT - UTC by under 0.001.
constexpr double kMarginDays = 1.01;

// Days of the table asked of the ephemeris in one part of its filling.
constexpr std::size_t kDaysPerPart = 16;

// std::floor(x), by a truncation to an integer below 2^52 (the same value,
// the sign of a zero included, at a fraction of the cost where the build
// has no rounding instruction); std::floor beyond and for NaN.
double FloorOf(double x) {
  constexpr double kExactBelow = 4503599627370496.0;  // 2^52
  if (!(std::fabs(x) < kExactBelow)) return std::floor(x);
  const double whole = static_cast<double>(static_cast<int64_t>(x));
  if (whole == x) return x;
  return whole > x ? whole - 1 : whole;
}

}  // namespace

StarDirection DirectionOf(double raHours, double decDegrees) {
  // As eraS2c forms it.
  const double ra = raHours * (2 * kPi / 24);
  const double dec = decDegrees * (kPi / 180);
  const double c = std::cos(dec);
  return {std::cos(ra) * c, std::sin(ra) * c, std::sin(dec)};
}

LightTimeTable::LightTimeTable(const ElementsEphemeris& ephemeris, double first, double last,
                               unsigned threads)
    : ephemeris_(ephemeris), onTdb_(ephemeris.OnTdb()) {
  if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      last - first > kMaxDays) {
    return;
  }
  firstDayStart_ = std::floor(first - kMarginDays - 0.5) + 0.5;
  const double lastDayStart = std::floor(last + kMarginDays - 0.5) + 0.5;
  days_.resize(static_cast<std::size_t>(lastDayStart - firstDayStart_) + 1);
  firstNode_ = std::floor(first - kMarginDays);
  const double lastNode = std::floor(last + kMarginDays) + 1;
  nodes_.resize(static_cast<std::size_t>(lastNode - firstNode_) + 1);
  // The Earth's position (a long series) costs far more than a day's
  // TT - UTC: both asked a run of days at a time, the runs shared out.
  const std::size_t longer = std::max(days_.size(), nodes_.size());
  const std::size_t parts = (longer + kDaysPerPart - 1) / kDaysPerPart;
  RunParts(parts, threads, [this](std::size_t part) {
    const std::size_t from = part * kDaysPerPart;
    for (std::size_t k = from; k < days_.size() && k < from + kDaysPerPart; ++k) {
      days_[k].ok = ephemeris_.DayAt(firstDayStart_ + static_cast<double>(k), days_[k].offsets);
    }
    for (std::size_t k = from; k < nodes_.size() && k < from + kDaysPerPart; ++k) {
      nodes_[k].ok = ephemeris_.EarthAt(firstNode_ + static_cast<double>(k), nodes_[k].earth);
    }
  });
  // |offset| <= |TT - UTC| + |TDB - TT| + |r| / c. Between two days the
  // Hermite cubic of a coordinate strays beyond both days' values by at
  // most a quarter of a day's motion (|h10| + |h11| <= 0.3): 0.3 (|v_a| +
  // |v_b|) is added to the larger |r|.
  const auto length = [](const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  double ttBound = 0, positionBound = 0;
  for (const Day& day : days_) {
    if (day.ok) {
      ttBound = std::max(ttBound, std::fabs(day.offsets.atStart) + std::fabs(day.offsets.perDay));
    }
  }
  for (std::size_t k = 0; k + 1 < nodes_.size(); ++k) {
    const Node& a = nodes_[k];
    const Node& b = nodes_[k + 1];
    if (!a.ok || !b.ok) continue;
    const double r = std::max(length(a.earth.position), length(b.earth.position)) +
                     0.3 * (length(a.earth.velocity) + length(b.earth.velocity));
    positionBound = std::max(positionBound, r);
    ttBound = std::max(ttBound, std::max(std::fabs(a.earth.tdbMinusTt), std::fabs(b.earth.tdbMinusTt)));
  }
  // Rounding, far above.
  offsetBound_ = (ttBound + positionBound * kAuLightDays) * (1 + 1e-9) + 1e-12;
  boundFirst_ = std::max(firstNode_, firstDayStart_);
  boundLast_ = std::min(firstNode_ + static_cast<double>(nodes_.size()) - 1,
                        firstDayStart_ + static_cast<double>(days_.size()));
}

const EarthMotion* LightTimeTable::NodeOf(double ttDay, EarthMotion& scratch) const {
  const double k = ttDay - firstNode_;
  if (k >= 0 && k < static_cast<double>(nodes_.size())) {
    const Node& node = nodes_[static_cast<std::size_t>(k)];
    return node.ok ? &node.earth : nullptr;
  }
  return ephemeris_.EarthAt(ttDay, scratch) ? &scratch : nullptr;
}

bool LightTimeTable::LookUpDay(double dayStart, Around& around) const {
  const double k = dayStart - firstDayStart_;
  if (k >= 0 && k < static_cast<double>(days_.size())) {
    const Day& day = days_[static_cast<std::size_t>(k)];
    if (!day.ok) return false;
    around.day = day.offsets;
  } else {
    UtcDay asked;
    if (!ephemeris_.DayAt(dayStart, asked)) return false;
    around.day = asked;
  }
  around.dayStart = dayStart;
  return true;
}

namespace {

// The values of the nodes a and b along `star` into `around`.
inline void TakeNodes(const EarthMotion& a, const EarthMotion& b, double node,
                      const StarDirection& star, LightTimeTable::Around& around) {
  const auto along = [&star](const double v[3]) {
    return v[0] * star.x + v[1] * star.y + v[2] * star.z;
  };
  around.pa = along(a.position);
  around.va = along(a.velocity);
  around.pb = along(b.position);
  around.vb = along(b.velocity);
  around.tdbA = a.tdbMinusTt;
  around.tdbB = b.tdbMinusTt;
  around.node = node;
}

}  // namespace

bool LightTimeTable::LookUpNodes(double node, const StarDirection& star, Around& around) const {
  const double k = node - firstNode_;
  if (k >= 0 && k + 1 < static_cast<double>(nodes_.size())) {
    const Node& a = nodes_[static_cast<std::size_t>(k)];
    const Node& b = nodes_[static_cast<std::size_t>(k) + 1];
    if (!a.ok || !b.ok) return false;
    TakeNodes(a.earth, b.earth, node, star, around);
    return true;
  }
  EarthMotion scratchA, scratchB;
  const EarthMotion* a = NodeOf(node, scratchA);
  const EarthMotion* b = NodeOf(node + 1, scratchB);
  if (a == nullptr || b == nullptr) return false;
  TakeNodes(*a, *b, node, star, around);
  return true;
}

// Evaluate, with its rate of change into `slope` when kSlope; inlined
// into the steps of a batch (where the call cost a sixth of the light
// time), the same operations whichever.
template <bool kSlope>
[[gnu::always_inline]] inline double LightTimeTable::EvaluateOf(double utc,
                                                                const StarDirection& star,
                                                                double& slope,
                                                                Around& around) const {
  if (!std::isfinite(utc)) return kNaN;
  // All in double: the offsets are below 0.01 day, so their rounding is
  // some 1e-18 day; tt only picks the node and the fraction between.
  const double dayStart = FloorOf(utc - 0.5) + 0.5;
  if (dayStart != around.dayStart) {
    // The table's day looked up here, any other asked.
    const double k = dayStart - firstDayStart_;
    if (k >= 0 && k < static_cast<double>(days_.size())) {
      const Day& held = days_[static_cast<std::size_t>(k)];
      if (!held.ok) return kNaN;
      around.day = held.offsets;
      around.dayStart = dayStart;
    } else if (!LookUpDay(dayStart, around)) {
      return kNaN;
    }
  }
  const UtcDay& day = around.day;
  const double ttMinusUtc = day.atStart + day.perDay * (utc - dayStart);
  const double tt = utc + ttMinusUtc;
  const double node = FloorOf(tt);
  if (node != around.node) {
    // The table's nodes looked up here, any others asked.
    const double k = node - firstNode_;
    if (k >= 0 && k + 1 < static_cast<double>(nodes_.size())) {
      const Node& a = nodes_[static_cast<std::size_t>(k)];
      const Node& b = nodes_[static_cast<std::size_t>(k) + 1];
      if (!a.ok || !b.ok) return kNaN;
      TakeNodes(a.earth, b.earth, node, star, around);
    } else if (!LookUpNodes(node, star, around)) {
      return kNaN;
    }
  }
  const double s = tt - node;  // 0 to 1, the step being one day

  // Cubic Hermite of the position along the star, from both days'
  // positions and velocities.
  const double pa = around.pa, va = around.va, pb = around.pb, vb = around.vb;
  const double s2 = s * s, s3 = s2 * s;
  const double projection = (2 * s3 - 3 * s2 + 1) * pa + (s3 - 2 * s2 + s) * va +
                            (3 * s2 - 2 * s3) * pb + (s3 - s2) * vb;
  const double light = projection * kAuLightDays;
  double rate = 0;  // of the offset, days per day
  if constexpr (kSlope) {
    rate = ((6 * s2 - 6 * s) * pa + (3 * s2 - 4 * s + 1) * va + (6 * s - 6 * s2) * pb +
            (3 * s2 - 2 * s) * vb) *
           kAuLightDays;
  }
  double offset = light;
  if (onTdb_) {
    const double dtdb = around.tdbB - around.tdbA;
    offset = ttMinusUtc + (around.tdbA + s * dtdb) + light;
    rate += day.perDay + dtdb;
  }
  if constexpr (kSlope) slope = rate;
  return offset;
}

double LightTimeTable::Evaluate(double utc, const StarDirection& star, double* slope,
                                Around& around) const {
  double unused = 0;
  return slope != nullptr ? EvaluateOf<true>(utc, star, *slope, around)
                          : EvaluateOf<false>(utc, star, unused, around);
}

double LightTimeTable::OffsetAt(double utc, const StarDirection& star) const {
  Around around;
  return Evaluate(utc, star, nullptr, around);
}

double LightTimeTable::OnElementsClock(double utc, const StarDirection& star) const {
  const double offset = OffsetAt(utc, star);
  return static_cast<double>(static_cast<long double>(utc) + offset);
}

double LightTimeTable::Geocentric(double elementsTime, const StarDirection& star) const {
  Around around;
  return Geocentric(elementsTime, star, around);
}

double LightTimeTable::Geocentric(double elementsTime, const StarDirection& star,
                                  Around& around) const {
  if (!std::isfinite(elementsTime)) return kNaN;
  // utc + offset(utc) = elementsTime. A Newton step from utc =
  // elementsTime leaves (max|offset''| / 2) offset^2, under 3e-11 day (the
  // Earth's acceleration over c is below 2e-6 day per day^2, the offset
  // below 0.006 day); a step of the fixed point, which gains four digits,
  // then leaves far less than the rounding of a double. The second step
  // mostly falls in the first's day and between its nodes.
  double slope = 0;
  const double first = Evaluate(elementsTime, star, &slope, around);
  if (!std::isfinite(first)) return kNaN;
  const double newton = elementsTime - first / (1 + slope);
  const double offset = Evaluate(newton, star, nullptr, around);
  if (!std::isfinite(offset)) return kNaN;
  return static_cast<double>(static_cast<long double>(elementsTime) - offset);
}

void LightTimeTable::Geocentric(const double* elementsTimes, double* utc, std::size_t count,
                                const StarDirection& star, Around& around) const {
  // As the one at a time, the Newton step and the fixed point's step each
  // taken for every instant before the next. Each instant keeps the days
  // its first step looked up, which its second step mostly falls in (the
  // instants of a star lie days apart, so one `around` for all would be
  // looked up again at every step).
  constexpr std::size_t kMost = 16;
  double first[kMost], slope[kMost], newton[kMost];
  // Each made from `around` before it is read: the room alone, not sixteen
  // fresh ones first.
  union Room {
    Room() {}  // NOLINT(modernize-use-equals-default): leaves `held` unmade
    Around held;
  };
  Room room[kMost];
  for (std::size_t from = 0; from < count; from += kMost) {
    const std::size_t n = std::min(kMost, count - from);
    const double* e = elementsTimes + from;
    for (std::size_t k = 0; k < n; ++k) {
      slope[k] = 0;
      first[k] = std::isfinite(e[k]) ? EvaluateOf<true>(e[k], star, slope[k], around) : kNaN;
      std::construct_at(&room[k].held, around);
    }
    for (std::size_t k = 0; k < n; ++k) newton[k] = e[k] - first[k] / (1 + slope[k]);
    double unused = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double offset =
          std::isfinite(first[k]) ? EvaluateOf<false>(newton[k], star, unused, room[k].held)
                                  : kNaN;
      utc[from + k] = std::isfinite(offset)
                          ? static_cast<double>(static_cast<long double>(e[k]) - offset)
                          : kNaN;
    }
    around = room[n - 1].held;
  }
}

}  // namespace dravo
