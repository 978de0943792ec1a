// The elements' clock held in a table of days (see light_time_table.h).

#include "predict/light_time_table.h"

#include <cmath>
#include <limits>

namespace dravo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Light time of one astronomical unit in days: the astronomical unit
// (149,597,870,700 m) over the speed of light, 499.00478 s, formed as ERFA
// forms it (a double quotient).
constexpr long double kAuLightDays =
    static_cast<long double>(149597870.7e3 / 299792458.0) / 86400.0L;

constexpr double kPi = 3.14159265358979323846;

// Days of table kept beyond the instants asked for: the light time moves an
// instant by under 0.01 day, TT - UTC by under 0.001.
constexpr double kMarginDays = 2;

// Fixed-point steps at the most; three or four reach a fixed double.
constexpr int kMaxSteps = 8;

}  // namespace

StarDirection DirectionOf(double raHours, double decDegrees) {
  // As eraS2c forms it.
  const double ra = raHours * (2 * kPi / 24);
  const double dec = decDegrees * (kPi / 180);
  const double c = std::cos(dec);
  return {std::cos(ra) * c, std::sin(ra) * c, std::sin(dec)};
}

LightTimeTable::LightTimeTable(const ElementsEphemeris& ephemeris, double first, double last)
    : ephemeris_(ephemeris), onTdb_(ephemeris.OnTdb()) {
  if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      last - first > kMaxDays) {
    return;
  }
  firstDayStart_ = std::floor(first - kMarginDays - 0.5) + 0.5;
  const double lastDayStart = std::floor(last + kMarginDays - 0.5) + 0.5;
  days_.resize(static_cast<std::size_t>(lastDayStart - firstDayStart_) + 1);
  for (std::size_t k = 0; k < days_.size(); ++k) {
    days_[k].ok = ephemeris_.DayAt(firstDayStart_ + static_cast<double>(k), days_[k].offsets);
  }
  firstNode_ = std::floor(first - kMarginDays);
  const double lastNode = std::floor(last + kMarginDays) + 1;
  nodes_.resize(static_cast<std::size_t>(lastNode - firstNode_) + 1);
  for (std::size_t k = 0; k < nodes_.size(); ++k) {
    nodes_[k].ok = ephemeris_.EarthAt(firstNode_ + static_cast<double>(k), nodes_[k].earth);
  }
}

LightTimeTable::Day LightTimeTable::DayOf(double dayStart) const {
  const double k = dayStart - firstDayStart_;
  if (k >= 0 && k < static_cast<double>(days_.size())) return days_[static_cast<std::size_t>(k)];
  Day day;
  day.ok = ephemeris_.DayAt(dayStart, day.offsets);
  return day;
}

LightTimeTable::Node LightTimeTable::NodeOf(double ttDay) const {
  const double k = ttDay - firstNode_;
  if (k >= 0 && k < static_cast<double>(nodes_.size())) return nodes_[static_cast<std::size_t>(k)];
  Node node;
  node.ok = ephemeris_.EarthAt(ttDay, node.earth);
  return node;
}

double LightTimeTable::OffsetAt(double utc, const StarDirection& star) const {
  if (!std::isfinite(utc)) return kNaN;
  const double dayStart = std::floor(utc - 0.5) + 0.5;
  const Day day = DayOf(dayStart);
  if (!day.ok) return kNaN;
  const long double ttMinusUtc =
      static_cast<long double>(day.offsets.atStart) +
      static_cast<long double>(day.offsets.perDay) * (static_cast<long double>(utc) - dayStart);
  const long double tt = static_cast<long double>(utc) + ttMinusUtc;
  const double node = static_cast<double>(std::floor(tt));
  const Node a = NodeOf(node);
  const Node b = NodeOf(node + 1);
  if (!a.ok || !b.ok) return kNaN;
  const double s = static_cast<double>(tt - node);  // 0 to 1, the step being one day

  // Cubic Hermite of the position along the star, from both days'
  // positions and velocities.
  const auto along = [&star](const double v[3]) { return v[0] * star.x + v[1] * star.y + v[2] * star.z; };
  const double s2 = s * s, s3 = s2 * s;
  const double projection = (2 * s3 - 3 * s2 + 1) * along(a.earth.position) +
                            (s3 - 2 * s2 + s) * along(a.earth.velocity) +
                            (3 * s2 - 2 * s3) * along(b.earth.position) +
                            (s3 - s2) * along(b.earth.velocity);
  const double light = static_cast<double>(projection * kAuLightDays);
  if (!onTdb_) return light;
  const double tdbMinusTt = a.earth.tdbMinusTt + s * (b.earth.tdbMinusTt - a.earth.tdbMinusTt);
  return static_cast<double>(ttMinusUtc + tdbMinusTt + light);
}

double LightTimeTable::OnElementsClock(double utc, const StarDirection& star) const {
  const double offset = OffsetAt(utc, star);
  return static_cast<double>(static_cast<long double>(utc) + offset);
}

double LightTimeTable::Geocentric(double elementsTime, const StarDirection& star) const {
  if (!std::isfinite(elementsTime)) return kNaN;
  const long double time = elementsTime;
  double utc = elementsTime;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double offset = OffsetAt(utc, star);
    if (!std::isfinite(offset)) return kNaN;
    const double moved = static_cast<double>(time - offset);
    if (moved == utc) break;
    utc = moved;
  }
  return utc;
}

}  // namespace dravo
