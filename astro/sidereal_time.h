#pragma once

// Local sidereal time with the sidereal time at 0h UT held per day:
// LocalSiderealTime is this with a fresh day at every call; the minimum
// search keeps the day between candidates (those of one star often share a
// day). The IAU 1982 expression for Greenwich mean sidereal time at 0h UT
// (Aoki et al. 1982), truncated after the T^2 term; see J. Meeus,
// Astronomical Algorithms, ch. 12.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "astro/numeric.h"

namespace dravo::sidereal {

// The 0h UT polynomial in Julian centuries T from J2000.0, in hours
// (6h 41m 50.54841s + 8640184.812866 s T + 0.093104 s T^2), and the ratio of
// sidereal to solar time. Doubles exactly as written.
inline constexpr double kJ2000 = 51545;           // ReducedJD of 2000 January 1, 12h UT
inline constexpr double kDaysPerCentury = 36525;  // Julian century, days
inline constexpr double kGmst0 = 6.697374558;     // hours at T = 0
inline constexpr double kGmst1 = 2400.051337;     // hours per century
inline constexpr double kGmst2 = 2.5862e-5;       // hours per century^2
inline constexpr double kSiderealPerSolar = 1.00273790934;

// The civil day last used: floor(jd + 0.5) is F exactly when
// F <= jd + 0.5 < F + 1, so the floor is kept with the day's values.
struct SiderealDay {
  long double floor = std::numeric_limits<long double>::quiet_NaN();  // floor(jd + 0.5)
  double d0 = 0;  // ReducedJD of 0h UT that begins the civil day
  double s0 = 0;  // Greenwich sidereal time at d0, hours
};

// LocalSiderealTime: hours, 0 to 24 inclusive, of ReducedJD jd (UT) at
// `longitude` decimal degrees WEST of Greenwich; `day` is updated when jd
// falls on another civil day.
inline double LocalSiderealTime(double jd, double longitude, SiderealDay& day) {
  using astro_detail::Store;
  const long double shifted = static_cast<long double>(jd) + 0.5L;
  if (!(shifted >= day.floor && shifted < day.floor + 1)) {
    day.floor = std::floor(shifted);
    day.d0 = Store(day.floor - 0.5L);
    const double t = Store((static_cast<long double>(day.d0) - kJ2000) / kDaysPerCentury);  // stored
    day.s0 = Store((static_cast<long double>(t) * kGmst1 + kGmst0) +
                   (static_cast<long double>(t) * kGmst2) * t);  // stored, hours
  }
  const double u = Store((static_cast<long double>(jd) - day.d0) * 24);  // stored, UT hours
  double l = Store((static_cast<long double>(u) * kSiderealPerSolar -
                    static_cast<long double>(longitude) / 15) +
                   day.s0);  // stored
  // Strict tests: exactly 24 stays 24 and exactly 0 stays 0.
  l = astro_detail::SubtractWhileAbove(l, 24);
  l = astro_detail::AddWhileNegative(l, 24);
  return l;
}

// The minimum search's sidereal clock: for one longitude, LocalSiderealTime
// of every jd bit for bit, with the steps that are exact in double done in
// double rather than through the x87 unit:
//  - The day test. LocalSiderealTime keeps the day while F <= jd + 0.5 <
//    F + 1 (long double). For 1.5 <= F - 0.5 and F + 0.5 <= 2^52 the bounds
//    F - 0.5 and F + 0.5 are doubles, and for jd between them jd + 0.5 is
//    exact in long double (at most 55 significant bits), so the test is
//    F - 0.5 <= jd < F + 0.5 in double. A jd outside the bounds only renews
//    the day, which gives the same day values again when the day is the
//    same; other days keep the long double test.
//  - The day split u = (jd - d0) * 24. With d0 >= 1.5 and d0 <= jd < d0 + 1,
//    jd <= 2 d0, so jd - d0 is exact in double (Sterbenz); in long double the
//    product by 24 is exact too (58 bits), and the one rounding to double is
//    the one rounding of the double product.
//  - longitude / 15, formed once in long double: the same value at every call.
//  - The day's sidereal time at 0h UT, for the days from firstJD to lastJD
//    (the second constructor), is kept per day once computed: a function
//    of the day alone, it is the same value whenever the day comes back.
// The rest (the product by the sidereal ratio, the sum with the day's
// sidereal time, the reductions) is LocalSiderealTime's own code.
class SiderealClock {
 public:
  explicit SiderealClock(double longitude)
      : longitude_(longitude), longitudeHours_(static_cast<long double>(longitude) / 15) {}

  SiderealClock(double longitude, double firstJD, double lastJD) : SiderealClock(longitude) {
    // Only days whose bounds are doubles (as for the day test), and not
    // absurdly many of them.
    if (firstJD >= 2 && lastJD <= 0x1p51 && lastJD >= firstJD && lastJD - firstJD <= kMaxKeptDays) {
      firstDay_ = std::floor(static_cast<long double>(firstJD) + 0.5L);
      const long double last = std::floor(static_cast<long double>(lastJD) + 0.5L);
      keptS0_.assign(static_cast<std::size_t>(last - firstDay_) + 1,
                     std::numeric_limits<double>::quiet_NaN());
      // Integers below 2^51 and their half-day bounds: doubles.
      keptFirstDay_ = static_cast<double>(firstDay_);
      keptLow_ = keptFirstDay_ - 0.5;
      keptHigh_ = static_cast<double>(last) + 0.5;
    }
  }

  double At(double jd) {
    using astro_detail::Store;
    double u;
    // Never true while low_ is NaN; a kept day sets low_ and high_.
    if ((jd >= low_ && jd < high_) || KeptDayOf(jd)) {
      u = (jd - day_.d0) * 24;
    } else {
      const long double shifted = static_cast<long double>(jd) + 0.5L;
      if (!(shifted >= day_.floor && shifted < day_.floor + 1)) NewDay(shifted);
      u = Store((static_cast<long double>(jd) - day_.d0) * 24);  // stored, UT hours
    }
    double l = Store((static_cast<long double>(u) * kSiderealPerSolar - longitudeHours_) +
                     day_.s0);  // stored
    l = astro_detail::SubtractWhileAbove(l, 24);
    l = astro_detail::AddWhileNegative(l, 24);
    return l;
  }

  double longitude() const { return longitude_; }

 private:
  static constexpr double kMaxKeptDays = 1 << 22;

  // The kept day of jd found in double, without the x87 unit's floor and
  // conversion (each a change of its rounding mode). For 1.5 <= jd < 2^51
  // the sum jd + 0.5 rounded to double has the floor of the exact sum: both
  // terms are multiples of jd's ulp (at most 2^-2), so the sum is exact
  // below the next power of two and above it rounds between multiples of
  // that ulp, never across an integer (the one integer within reach is the
  // power itself, which the sum then is at least). Its integer part is thus
  // floor(jd + 0.5). True with the day set as NewDay sets it; false,
  // nothing changed, for a jd on no kept day.
  bool KeptDayOf(double jd) {
    if (!(jd >= keptLow_ && jd < keptHigh_)) return false;  // NaN without kept days
    // The cast truncates, which is the floor of this sum of at least 2, and the
    // sum's rounding never crosses an integer (above): lround would be a call.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto floor = static_cast<double>(static_cast<int64_t>(jd + 0.5));  // jd >= 1.5
    const double index = floor - keptFirstDay_;
    if (!(index >= 0 && index < static_cast<double>(keptS0_.size()))) return false;
    double& s0 = keptS0_[static_cast<std::size_t>(index)];
    if (std::isnan(s0)) {
      Renew(static_cast<long double>(jd) + 0.5L);
      s0 = day_.s0;
      return true;
    }
    day_.floor = floor;
    day_.d0 = floor - 0.5;
    day_.s0 = s0;
    low_ = day_.d0;
    high_ = floor + 0.5;
    return true;
  }

  // The day of `shifted` (jd + 0.5), from the kept days when it is one.
  void NewDay(long double shifted) {
    const long double floor = std::floor(shifted);
    const long double index = floor - firstDay_;  // NaN without kept days
    if (!(index >= 0 && index < static_cast<long double>(keptS0_.size()))) {
      Renew(shifted);
      return;
    }
    double& s0 = keptS0_[static_cast<std::size_t>(index)];
    if (std::isnan(s0)) {
      Renew(shifted);
      s0 = day_.s0;
      return;
    }
    // What Renew gives for this day: floor, floor - 0.5 (exact, as are the
    // bounds, for kept days) and the kept sidereal time.
    day_.floor = floor;
    day_.d0 = static_cast<double>(floor - 0.5L);
    day_.s0 = s0;
    low_ = day_.d0;
    high_ = static_cast<double>(floor + 0.5L);
  }

  // LocalSiderealTime's renewal of the day, and the double bounds of the day
  // where they are exact.
  void Renew(long double shifted) {
    using astro_detail::Store;
    day_.floor = std::floor(shifted);
    day_.d0 = Store(day_.floor - 0.5L);
    const double t = Store((static_cast<long double>(day_.d0) - kJ2000) / kDaysPerCentury);
    day_.s0 = Store((static_cast<long double>(t) * kGmst1 + kGmst0) +
                    (static_cast<long double>(t) * kGmst2) * t);
    const long double low = day_.floor - 0.5L;
    const long double high = day_.floor + 0.5L;
    if (low >= 1.5L && high <= 0x1p52L) {
      low_ = static_cast<double>(low);  // exact: a multiple of 0.5 below 2^52
      high_ = static_cast<double>(high);
    } else {
      low_ = high_ = std::numeric_limits<double>::quiet_NaN();
    }
  }

  double longitude_;
  long double longitudeHours_;
  SiderealDay day_;
  double low_ = std::numeric_limits<double>::quiet_NaN();
  double high_ = std::numeric_limits<double>::quiet_NaN();
  long double firstDay_ = std::numeric_limits<long double>::quiet_NaN();
  std::vector<double> keptS0_;  // per kept day, NaN until computed
  // The first kept day (floor(jd + 0.5)) and the instants the kept days
  // span, [keptLow_, keptHigh_), in double; NaN without kept days.
  double keptFirstDay_ = std::numeric_limits<double>::quiet_NaN();
  double keptLow_ = std::numeric_limits<double>::quiet_NaN();
  double keptHigh_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace dravo::sidereal
