// The Sun's ecliptic longitude from a Keplerian model with fixed elements
// (mean longitude, longitude of perigee and eccentricity at 1975 January 0.0,
// equation of the centre to first order in e), and the rotation from
// ecliptic to equatorial coordinates.

#include "astro/sun.h"

#include <cstdint>

#include "astro/calendar.h"
#include "astro/numeric.h"

namespace dravo {

namespace {

using astro_detail::Atan;
using astro_detail::Cos;
using astro_detail::Sin;
using astro_detail::Sqrt;
using astro_detail::Store;
using astro_detail::Tan;

// Degrees per radian: each routine here keeps the value it was calibrated
// with, and so do the horizon routines (57.295779513086, shared with
// ArcSinDegrees) and precession (57.29577951308415). The listed times and
// positions depend on their last digits, so the four are not merged.
constexpr double kSunDegreesPerRadian = 57.29577951309;       // SunLongitude
constexpr double kEclipticDegreesPerRadian = 57.295779513;    // EclipticToEquatorial
constexpr double kArcSinDegreesPerRadian = 57.295779513086;   // ArcSinDegrees

// Elements of the Sun's apparent orbit at 1975 January 0.0, doubles as written.
constexpr double kLongitudeAtEpoch = 279.04147;  // degrees
constexpr double kPerigee = 282.510396;          // longitude of perigee, degrees
constexpr double kEccentricity = 0.01672;
constexpr double kPi = 3.14159265358979;
// Mean daily motion 360 / 365.25 = 0.9856263 deg/day, held in single
// precision; written as the exact widened double.
constexpr double kDailyMotion = 0.9856262803077698;  // degrees per day
static_assert(kDailyMotion == static_cast<double>(0.9856263f));
static_assert(kDailyMotion == static_cast<double>(static_cast<float>(360.0 / 365.25)));

// Obliquity of the ecliptic 23.43 deg, held in single precision; written as
// the exact widened double.
constexpr double kObliquity = 23.43000030517578;  // degrees
static_assert(kObliquity == static_cast<double>(23.43f));

// Guards of ArcSinDegrees (doubles): beyond them the angle is +-90.
constexpr double kSineGuard = 0.999999999;

}  // namespace

double SunLongitude(double jd) {
  constexpr long double R = kSunDegreesPerRadian;
  int16_t epochYear = 1975;
  const ReducedJD j0 = CalendarToReducedJD(epochYear, 1, 0, 0, 0, 0.0f);  // 42412.5
  const double days = Store(static_cast<long double>(jd) - j0);

  // Mean longitude travelled since the epoch, degrees, brought into 0..360
  // from either side: before the epoch it is negative, and left so it would
  // put the right ascension in the wrong half of the sky (the quadrant
  // correction below needs a longitude in 0..360).
  double n = Store(static_cast<long double>(days) * kDailyMotion);  // stored
  n = astro_detail::SubtractWhileAbove(n, 360);
  n = astro_detail::AddWhileNegative(n, 360);

  // Mean anomaly.
  double m = Store((static_cast<long double>(kLongitudeAtEpoch) - kPerigee) + n);
  if (m < 0) m = Store(static_cast<long double>(m) + 360);

  // Equation of the centre, 2 e sin M in degrees (written as 360 e / pi).
  const double c = Store(((static_cast<long double>(Sin(m / R)) * 360) * kEccentricity) / kPi);

  double lambda = Store((static_cast<long double>(n) + c) + kLongitudeAtEpoch);
  if (lambda > 360) lambda = Store(static_cast<long double>(lambda) + -360);
  return lambda;
}

EquatorialDegrees EclipticToEquatorial(double longitude, double latitude) {
  constexpr long double R = kEclipticDegreesPerRadian;
  const double lambda = longitude;

  int quadrant = 0;  // 0: lambda = 0, negative, or 360 and above
  if (lambda > 0 && lambda < 90) quadrant = 1;
  else if (lambda >= 90 && lambda < 180) quadrant = 2;
  else if (lambda >= 180 && lambda < 270) quadrant = 3;
  else if (lambda >= 270 && lambda < 360) quadrant = 4;

  const long double sinEps = Sin(kObliquity / R);
  const long double cosEps = Cos(kObliquity / R);

  EquatorialDegrees out;
  // Sine of the declination.
  const double s = Store(static_cast<long double>(Sin(latitude / R)) * cosEps);  // stored
  const double x = Store((static_cast<long double>(Cos(latitude / R)) * sinEps) *
                             static_cast<long double>(Sin(lambda / R)) +
                         s);
  out.declination = ArcSinDegrees(x);

  // Tangent of the right ascension.
  const double y = Store((static_cast<long double>(Tan(latitude / R)) * sinEps) /
                         static_cast<long double>(Cos(lambda / R)));  // stored
  const double z = Store(static_cast<long double>(Tan(lambda / R)) * cosEps - y);  // stored
  const double alpha0 = Store(static_cast<long double>(Atan(z)) * R);  // -90 to 90

  // Into the quadrant of the longitude; at most one row applies, and the
  // rows test lambda and alpha0, never the value being corrected.
  double addend = 0;
  switch (quadrant) {
    case 1:
      if (lambda < 10 && alpha0 < 0) addend = 360;
      else if (lambda > 80 && alpha0 < 0) addend = 180;
      break;
    case 2:
      if (alpha0 < 0) addend = 180;
      else if (lambda > 170 && alpha0 > 0) addend = 180;
      break;
    case 3:
      if (lambda < 190 && alpha0 < 0) addend = 180;
      else if (alpha0 > 0) addend = 180;
      else if (lambda > 260 && alpha0 < 0) addend = 360;
      break;
    case 4:
      if (lambda < 280 && alpha0 > 0) addend = 180;
      else if (alpha0 < 0) addend = 360;
      break;
    default:
      break;
  }
  out.rightAscension = Store(static_cast<long double>(alpha0) + addend);
  return out;
}

double ArcSinDegrees(double x) {
  if (x > kSineGuard) return 90;
  if (x < -kSineGuard) return -90;
  const long double xl = x;
  const double root = Sqrt(1 - xl * xl);
  return Store(static_cast<long double>(Atan(xl / root)) * kArcSinDegreesPerRadian);
}

}  // namespace dravo
