#pragma once

// The Sun's model taken apart: the terms that hold for a whole calculation,
// the ecliptic longitude at an instant, and the equatorial place of a point
// on the ecliptic. SunLongitude and EclipticToEquatorial are built from these
// pieces, and the minimum search holds the terms once per calculation.
// Model: a Keplerian orbit with fixed elements at epoch 1975 January 0.0
// (mean longitude, longitude of perigee, eccentricity), the equation of the
// centre to first order in e.

#include <cstdint>

#include "astro/calendar.h"
#include "astro/numeric.h"

namespace dravo::sun_model {

// Degrees per radian of the Sun's longitude and of the ecliptic conversion:
// each keeps the value it was calibrated with (see horizon_terms.h).
inline constexpr long double kLongitudeDegreesPerRadian = 57.29577951309;
inline constexpr long double kEclipticDegreesPerRadian = 57.295779513;

// Elements of the Sun's apparent orbit at 1975 January 0.0, doubles as written.
inline constexpr double kLongitudeAtEpoch = 279.04147;  // degrees
inline constexpr double kPerigee = 282.510396;          // longitude of perigee, degrees
inline constexpr double kEccentricity = 0.01672;
inline constexpr double kPi = 3.14159265358979;
// Mean daily motion 360 / 365.25 = 0.9856263 deg/day, held in single
// precision; written as the exact widened double.
inline constexpr double kDailyMotion = 0.9856262803077698;  // degrees per day
static_assert(kDailyMotion == static_cast<double>(0.9856263f));
static_assert(kDailyMotion == static_cast<double>(static_cast<float>(360.0 / 365.25)));

// Obliquity of the ecliptic 23.43 deg, held in single precision; written as
// the exact widened double.
inline constexpr double kObliquity = 23.43000030517578;  // degrees
static_assert(kObliquity == static_cast<double>(23.43f));

// What the Sun computation holds for a whole calculation.
struct SunTerms {
  double epoch = 0;         // CalendarToReducedJD(1975, 1, 0, 0, 0, 0) = 42412.5
  long double sinEps = 0;   // sin(obliquity / R), a double
  long double cosEps = 0;   // cos(obliquity / R), a double
};

inline SunTerms MakeSunTerms() {
  SunTerms sun;
  int16_t epochYear = 1975;
  sun.epoch = CalendarToReducedJD(epochYear, 1, 0, 0, 0, 0.0f);
  sun.sinEps = astro_detail::Sin(kObliquity / kEclipticDegreesPerRadian);
  sun.cosEps = astro_detail::Cos(kObliquity / kEclipticDegreesPerRadian);
  return sun;
}

// EclipticLongitude: the Sun's ecliptic longitude in degrees, 0 to 360, at
// ReducedJD jd (UT).
inline double EclipticLongitude(const SunTerms& sun, double jd) {
  using astro_detail::Store;
  constexpr long double R = kLongitudeDegreesPerRadian;
  const double days = Store(static_cast<long double>(jd) - sun.epoch);
  // Mean longitude travelled since the epoch, degrees, brought into 0..360
  // from either side: before the epoch it is negative, and left so it would
  // put the right ascension in the wrong half of the sky (the quadrant
  // correction needs a longitude in 0..360).
  double n = Store(static_cast<long double>(days) * kDailyMotion);  // stored
  n = astro_detail::SubtractWhileAbove(n, 360);
  n = astro_detail::AddWhileNegative(n, 360);

  // Mean anomaly.
  double m = Store((static_cast<long double>(kLongitudeAtEpoch) - kPerigee) + n);
  if (m < 0) m = Store(static_cast<long double>(m) + 360);

  // Equation of the centre, 2 e sin M in degrees (written as 360 e / pi).
  const double c =
      Store(((static_cast<long double>(astro_detail::Sin(m / R)) * 360) * kEccentricity) / kPi);

  double lambda = Store((static_cast<long double>(n) + c) + kLongitudeAtEpoch);
  if (lambda > 360) lambda = Store(static_cast<long double>(lambda) + -360);
  return lambda;
}

// The quadrant of an ecliptic longitude: 1 to 4, or 0 for 0, negative
// longitudes and 360 and above.
inline int QuadrantOf(double lambda) {
  if (lambda > 0 && lambda < 90) return 1;
  if (lambda >= 90 && lambda < 180) return 2;
  if (lambda >= 180 && lambda < 270) return 3;
  if (lambda >= 270 && lambda < 360) return 4;
  return 0;
}

// QuadrantAddend: what brings the arctangent's alpha0 (-90 to 90 degrees)
// into the quadrant of the longitude. At most one row applies, and the rows
// test lambda and alpha0, never the value being corrected.
inline double QuadrantAddend(double lambda, double alpha0) {
  switch (QuadrantOf(lambda)) {
    case 1:
      if (lambda < 10 && alpha0 < 0) return 360;
      if (lambda > 80 && alpha0 < 0) return 180;
      return 0;
    case 2:
      if (alpha0 < 0) return 180;
      if (lambda > 170 && alpha0 > 0) return 180;
      return 0;
    case 3:
      if (lambda < 190 && alpha0 < 0) return 180;
      if (alpha0 > 0) return 180;
      if (lambda > 260 && alpha0 < 0) return 360;
      return 0;
    case 4:
      if (lambda < 280 && alpha0 > 0) return 180;
      if (alpha0 < 0) return 360;
      return 0;
    default:
      return 0;
  }
}

// A place on the sky, degrees.
struct SunPlace {
  double rightAscension = 0;  // degrees
  double declination = 0;     // degrees
};

// OnTheEcliptic: right ascension and declination (degrees) of ecliptic
// longitude lambda at ecliptic latitude 0, exactly as the general
// conversion gives them. With latitude 0: the sine term s = sin(0) cos(eps)
// is +0 and cos(0) is 1, so the declination's sine is sin(eps) sin(lambda)
// + 0; and y = tan(0) sin(eps) / cos(lambda / R) is a zero (the cosine of a
// double is never 0) whose sign is that of the cosine. Subtracting a zero
// of either sign from tan(lambda / R) cos(eps) changes nothing unless that
// product is itself zero, which happens only at lambda / R = 0, where the
// cosine is 1 and y is +0. So y is taken as +0 and the cosine is not
// computed. `arcSin` is ArcSinDegrees.
template <typename ArcSin>
inline SunPlace OnTheEcliptic(const SunTerms& sun, double lambda, ArcSin arcSin) {
  using astro_detail::Store;
  constexpr long double R = kEclipticDegreesPerRadian;
  SunPlace out;
  const double x =
      Store((1.0L * sun.sinEps) * static_cast<long double>(astro_detail::Sin(lambda / R)) + 0.0);
  out.declination = arcSin(x);
  constexpr double y = 0.0;
  const double z = Store(static_cast<long double>(astro_detail::Tan(lambda / R)) * sun.cosEps - y);
  const double alpha0 = Store(static_cast<long double>(astro_detail::Atan(z)) * R);
  out.rightAscension = Store(static_cast<long double>(alpha0) + QuadrantAddend(lambda, alpha0));
  return out;
}

}  // namespace dravo::sun_model
