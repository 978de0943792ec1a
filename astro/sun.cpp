// The Sun's ecliptic longitude (the model is in sun_terms.h), the rotation
// from ecliptic to equatorial coordinates, and the arc sine in degrees.

#include "astro/sun.h"

#include <cstdint>

#include "astro/numeric.h"
#include "astro/sun_terms.h"

namespace dravo {

namespace {

using astro_detail::Atan;
using astro_detail::Cos;
using astro_detail::Sin;
using astro_detail::Sqrt;
using astro_detail::Store;
using astro_detail::Tan;

constexpr long double kEclipticDegreesPerRadian = sun_model::kEclipticDegreesPerRadian;
// Degrees per radian of ArcSinDegrees: the horizon routines' value.
constexpr double kArcSinDegreesPerRadian = 57.295779513086;
constexpr double kObliquity = sun_model::kObliquity;

// Guards of ArcSinDegrees (doubles): beyond them the angle is +-90.
constexpr double kSineGuard = 0.999999999;

}  // namespace

double SunLongitude(double jd) {
  // The epoch is computed at each call (it is 42412.5).
  return sun_model::EclipticLongitude(sun_model::MakeSunTerms(), jd);
}

EquatorialDegrees EclipticToEquatorial(double longitude, double latitude) {
  constexpr long double R = kEclipticDegreesPerRadian;
  const double lambda = longitude;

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

  // Into the quadrant of the longitude.
  const double addend = sun_model::QuadrantAddend(lambda, alpha0);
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
