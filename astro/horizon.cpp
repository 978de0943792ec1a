// Local sidereal time and the conversion from the equatorial to the
// horizontal system (azimuth from north through east, zenith distance).
// Sidereal time: the IAU 1982 expression for Greenwich mean sidereal time at
// 0h UT (Aoki et al. 1982), truncated after the T^2 term; see J. Meeus,
// Astronomical Algorithms, ch. 12. Horizon: the spherical triangle of pole,
// zenith and object, Meeus ch. 13.

#include "astro/horizon.h"

#include <cmath>

#include "astro/numeric.h"

namespace dravo {

namespace {

using astro_detail::Atan;
using astro_detail::Cos;
using astro_detail::Sin;
using astro_detail::Sqrt;
using astro_detail::Store;

// Degrees per radian of the horizon routines and of ArcCosDegrees.
// Each astro routine keeps the value it was calibrated with: the horizon
// routines 57.295779513086, precession 57.29577951308415, the Sun's longitude
// 57.29577951309 and the ecliptic conversion 57.295779513. They differ in the
// 12th to 16th digit, and the listed azimuths, altitudes and times of
// minimum depend on those digits, so they are not merged into one.
constexpr double kDegreesPerRadian = 57.295779513086;

// Sidereal time: the 0h UT polynomial in Julian centuries T from J2000.0,
// in hours (6h 41m 50.54841s + 8640184.812866 s T + 0.093104 s T^2), and
// the ratio of sidereal to solar time. Doubles exactly as written.
constexpr double kJ2000 = 51545;            // ReducedJD of 2000 January 1, 12h UT
constexpr double kDaysPerCentury = 36525;   // Julian century, days
constexpr double kGmst0 = 6.697374558;      // hours at T = 0
constexpr double kGmst1 = 2400.051337;      // hours per century
constexpr double kGmst2 = 2.5862e-5;        // hours per century^2
constexpr double kSiderealPerSolar = 1.00273790934;

// Below this a cosine counts as zero: the angle is exactly 90 degrees.
constexpr double kRightAngleGuard = 1e-10;

// The observer counts as standing at a pole when the cosine of the latitude
// is below this (latitude within 6e-9 degrees of +-90, e.g. exactly 90, whose
// cosine computes as 6e-17): the cosine of the azimuth would otherwise be
// rounding noise divided by almost nothing.
constexpr double kPoleGuard = 1e-10;

}  // namespace

double LocalSiderealTime(double jd, double longitude) {
  // 0h UT that begins the civil day of jd.
  const double d0 = Store(std::floor(static_cast<long double>(jd) + 0.5L) - 0.5L);
  const double t = Store((static_cast<long double>(d0) - kJ2000) / kDaysPerCentury);  // stored
  const double s0 = Store((static_cast<long double>(t) * kGmst1 + kGmst0) +
                          (static_cast<long double>(t) * kGmst2) * t);  // stored, hours
  const double u = Store((static_cast<long double>(jd) - d0) * 24);      // stored, UT hours
  double l = Store((static_cast<long double>(u) * kSiderealPerSolar -
                    static_cast<long double>(longitude) / 15) +
                   s0);  // stored
  // Strict tests: exactly 24 stays 24 and exactly 0 stays 0.
  l = astro_detail::SubtractWhileAbove(l, 24);
  l = astro_detail::AddWhileNegative(l, 24);
  return l;
}

double ArcCosDegrees(double x) {
  // Rounding can push a cosine a hair beyond +-1 (an object on the meridian
  // or at the zenith); it is taken as +-1.
  if (x > 1) x = 1;
  if (x < -1) x = -1;
  if (std::fabs(x) < kRightAngleGuard) return 90;
  if (std::fabs(x) == 1) return x > 0 ? 0 : 180;
  const long double xl = x;
  const double root = Sqrt(1 - xl * xl);
  double r = Store(static_cast<long double>(Atan(root / xl)) * kDegreesPerRadian);  // stored
  if (r < 0) r = Store(static_cast<long double>(r) + 180);
  return r;
}

Horizontal EquatorialToHorizontal(double latitude, double siderealTime,
                                  double rightAscensionDegrees, double declination) {
  constexpr long double R = kDegreesPerRadian;
  // Hour angle in degrees, positive west of the meridian, not reduced.
  const double h = Store(static_cast<long double>(siderealTime) * 15 - rightAscensionDegrees);

  const long double sinLat = Sin(latitude / R);
  const long double cosLat = Cos(latitude / R);
  const long double sinDec = Sin(declination / R);
  const long double cosDec = Cos(declination / R);
  const long double sinH = Sin(h / R);

  Horizontal out;
  // Cosine of the zenith distance.
  const double x =
      Store(sinLat * sinDec + (cosLat * cosDec) * static_cast<long double>(Cos(h / R)));
  out.zenithDistance = ArcCosDegrees(x);

  // At a pole every direction is south (north pole) or north (south pole).
  if (std::fabs(static_cast<double>(cosLat)) < kPoleGuard) {
    out.azimuth = sinLat > 0 ? 180 : 0;
    return out;
  }
  // Cosine of the azimuth from north, from the zenith distance as stored.
  const long double divisor =
      static_cast<long double>(Sin(out.zenithDistance / R)) * cosLat;
  if (divisor == 0) {
    // At the zenith (zenith distance exactly 0) the azimuth has no meaning;
    // it is reported as 0, north.
    out.azimuth = 0;
    return out;
  }
  const double y = Store((sinDec - sinLat * static_cast<long double>(Cos(out.zenithDistance / R))) /
                         divisor);
  out.azimuth = ArcCosDegrees(y);  // 0 to 180, from north through east
  // West of the meridian the azimuth is counted on past south.
  if (sinH > 0) out.azimuth = Store(360 - static_cast<long double>(out.azimuth));
  return out;
}

}  // namespace dravo
