#pragma once

// The horizon formula taken apart: what depends only on the site, only on
// the object, and on the instant. EquatorialToHorizontal is built from these
// pieces, and the minimum search holds the site's and each star's part once,
// so that both form every value by the same operations in the same order.

#include <cmath>

#include "astro/numeric.h"

namespace dravo::horizon {

// Degrees per radian of the horizon routines and of ArcCosDegrees.
// Each astro routine keeps the value it was calibrated with: the horizon
// routines 57.295779513086, precession 57.29577951308415, the Sun's longitude
// 57.29577951309 and the ecliptic conversion 57.295779513. They differ in the
// 12th to 16th digit, and the listed azimuths, altitudes and times of
// minimum depend on those digits, so they are not merged into one.
inline constexpr long double kDegreesPerRadian = 57.295779513086;

// The observer counts as standing at a pole when the cosine of the latitude
// is below this (latitude within 6e-9 degrees of +-90, e.g. exactly 90, whose
// cosine computes as 6e-17): the cosine of the azimuth would otherwise be
// rounding noise divided by almost nothing.
inline constexpr double kPoleGuard = 1e-10;

// The site's part: sine and cosine of the latitude (doubles, carried as
// long double).
struct SiteTerms {
  long double sinLat = 0;
  long double cosLat = 0;
};

// SiteTermsOf: latitude in degrees, north positive.
inline SiteTerms SiteTermsOf(double latitude) {
  SiteTerms site;
  site.sinLat = astro_detail::Sin(latitude / kDegreesPerRadian);
  site.cosLat = astro_detail::Cos(latitude / kDegreesPerRadian);
  return site;
}

// An object's part for one site: the two products that multiply and add to
// cos(H / R) in the cosine of the zenith distance, held in extended
// precision as the horizon formula forms them.
struct ObjectTerms {
  long double sinDec = 0;      // sin(dec / R), a double
  long double sinProduct = 0;  // sin(lat / R) * sin(dec / R)
  long double cosProduct = 0;  // cos(lat / R) * cos(dec / R)
};

// TermsOf: declination in degrees.
inline ObjectTerms TermsOf(const SiteTerms& site, double declination) {
  ObjectTerms terms;
  terms.sinDec = astro_detail::Sin(declination / kDegreesPerRadian);
  const long double cosDec = astro_detail::Cos(declination / kDegreesPerRadian);
  terms.sinProduct = site.sinLat * terms.sinDec;
  terms.cosProduct = site.cosLat * cosDec;
  return terms;
}

// The hour angle and the cosine of the zenith distance, before the arc
// cosine.
struct HourAngle {
  double h = 0;          // degrees, positive west of the meridian, not reduced
  double cosZenith = 0;  // cosine of the zenith distance, a double
};

// HourAngleOf: degrees, not reduced, of sidereal time in hours and right
// ascension in DEGREES.
inline double HourAngleOf(double siderealTime, double rightAscensionDegrees) {
  return astro_detail::Store(static_cast<long double>(siderealTime) * 15 - rightAscensionDegrees);
}

// HourAngleAndCosine: sidereal time in hours, right ascension in DEGREES.
inline HourAngle HourAngleAndCosine(const ObjectTerms& terms, double siderealTime,
                                    double rightAscensionDegrees) {
  HourAngle out;
  out.h = HourAngleOf(siderealTime, rightAscensionDegrees);
  out.cosZenith = astro_detail::Store(
      terms.sinProduct +
      terms.cosProduct * static_cast<long double>(astro_detail::Cos(out.h / kDegreesPerRadian)));
  return out;
}

// The first step of AzimuthOf: the cosine of the azimuth from north of an
// object at zenith distance `zenith` (degrees, as ArcCosDegrees gave it),
// or the azimuth itself where it is fixed. At a pole every direction is
// south (north pole, 180) or north (south pole, 0); at the zenith (zenith
// distance exactly 0) the azimuth has no meaning and is 0.
struct AzimuthCosine {
  bool fixed = false;  // `value` is the azimuth in degrees
  double value = 0;    // else the cosine of the azimuth, a double
};

inline AzimuthCosine AzimuthCosineOf(const SiteTerms& site, const ObjectTerms& terms,
                                     double zenith) {
  using astro_detail::Cos;
  using astro_detail::Sin;
  using astro_detail::Store;
  if (std::fabs(static_cast<double>(site.cosLat)) < kPoleGuard) {
    return {true, site.sinLat > 0 ? 180.0 : 0.0};
  }
  // Cosine of the azimuth from north, from the zenith distance as stored.
  const long double divisor = static_cast<long double>(Sin(zenith / kDegreesPerRadian)) * site.cosLat;
  if (divisor == 0) return {true, 0};
  return {false, Store((terms.sinDec -
                        site.sinLat * static_cast<long double>(Cos(zenith / kDegreesPerRadian))) /
                       divisor)};
}

// Distance of an angle in radians from the nearest multiple of pi beyond
// which the sign of its sine is known without the sine: there the true sine
// is above 1e-9 in magnitude, and the library's, good to within an ulp, has
// the same sign. (pi in double is 1.2e-16 off, far inside the margin.)
inline constexpr double kSineSignMargin = 1e-9;

// WestOfMeridian: whether Sin(h / R) > 0, h an hour angle in degrees,
// decided on the angle itself away from the multiples of pi within two
// turns, and by the sine itself near them, beyond, or for NaN.
inline bool WestOfMeridian(double h) {
  constexpr double kPi = 3.141592653589793;
  const double x = astro_detail::Store(h / kDegreesPerRadian);
  const double a = std::fabs(x);
  if (a > kSineSignMargin && a < kPi - kSineSignMargin) return x > 0;
  if (a > kPi + kSineSignMargin && a < 2 * kPi - kSineSignMargin) return x < 0;
  return astro_detail::Sin(x) > 0;
}

// The second step of AzimuthOf: degrees from north through east (0 to 360)
// at hour angle h (degrees) from the first step's cosine. `arcCos` is
// ArcCosDegrees (passed in so that this header needs no declaration from
// horizon.h).
template <typename ArcCos>
inline double AzimuthFromCosine(const AzimuthCosine& cosine, double h, ArcCos arcCos) {
  using astro_detail::Store;
  if (cosine.fixed) return cosine.value;
  double azimuth = arcCos(cosine.value);  // 0 to 180, from north through east
  // West of the meridian the azimuth is counted on past south.
  if (WestOfMeridian(h)) azimuth = Store(360 - static_cast<long double>(azimuth));
  return azimuth;
}

// AzimuthOf: degrees from north through east (0 to 360) of an object at hour
// angle h (degrees) and zenith distance `zenith` (degrees, as ArcCosDegrees
// gave it): the two steps above. A caller placing many objects may take
// each step for all of them in turn (the same values).
template <typename ArcCos>
inline double AzimuthOf(const SiteTerms& site, const ObjectTerms& terms, double h, double zenith,
                        ArcCos arcCos) {
  return AzimuthFromCosine(AzimuthCosineOf(site, terms, zenith), h, arcCos);
}

// Distance in the cosine of the zenith distance beyond which an altitude
// test is decided without the arc cosine. The computed arc cosine differs
// from the true one by a few units in the 15th digit; 1e-7 in the cosine is
// at least 5.7e-6 degrees in the angle, so no decision made this way can
// differ from the one the exact altitude gives.
inline constexpr double kCosineMargin = 1e-7;

// An altitude limit turned into a limit on the cosine of the zenith
// distance: altitude > limit exactly when the cosine is above
// cos(90 - limit). Only for limits within +-89 degrees, where the cosine
// is monotonic over the range of zenith distances and not near +-1; other
// limits (or NaN) give no shortcut.
struct CosineLimit {
  bool usable = false;
  double cosine = 0;
};

// CosineLimitOf: an altitude limit in degrees.
inline CosineLimit CosineLimitOf(double altitudeLimit) {
  CosineLimit limit;
  if (!(altitudeLimit > -89 && altitudeLimit < 89)) return limit;
  limit.usable = true;
  limit.cosine = static_cast<double>(
      std::cos((90 - static_cast<long double>(altitudeLimit)) / kDegreesPerRadian));
  return limit;
}

}  // namespace dravo::horizon
