// Local sidereal time and the conversion from the equatorial to the
// horizontal system (azimuth from north through east, zenith distance).
// Sidereal time: the IAU 1982 expression for Greenwich mean sidereal time at
// 0h UT (Aoki et al. 1982), truncated after the T^2 term; see J. Meeus,
// Astronomical Algorithms, ch. 12. Horizon: the spherical triangle of pole,
// zenith and object, Meeus ch. 13.

#include "astro/horizon.h"

#include <cmath>

#include "astro/horizon_terms.h"
#include "astro/numeric.h"
#include "astro/sidereal_time.h"

namespace dravo {

namespace {

using astro_detail::Atan;
using astro_detail::Sqrt;
using astro_detail::Store;

constexpr long double kDegreesPerRadian = horizon::kDegreesPerRadian;

// Below this a cosine counts as zero: the angle is exactly 90 degrees.
constexpr double kRightAngleGuard = 1e-10;

}  // namespace

double LocalSiderealTime(double jd, double longitude) {
  sidereal::SiderealDay day;
  return sidereal::LocalSiderealTime(jd, longitude, day);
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
  const horizon::SiteTerms site = horizon::SiteTermsOf(latitude);
  const horizon::ObjectTerms terms = horizon::TermsOf(site, declination);
  const horizon::HourAngle angle = horizon::HourAngleAndCosine(terms, siderealTime, rightAscensionDegrees);
  Horizontal out;
  out.zenithDistance = ArcCosDegrees(angle.cosZenith);
  out.azimuth = horizon::AzimuthOf(site, terms, angle.h, out.zenithDistance, ArcCosDegrees);
  return out;
}

}  // namespace dravo
