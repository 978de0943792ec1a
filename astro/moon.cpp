// The Moon's topocentric place and phase from ERFA: eraMoon98 for the Moon,
// eraEpv00 for the Sun, eraC2t06a for the rotation between the GCRS and the
// terrestrial frame, eraGd2gc for the observer on the WGS84 ellipsoid.

#include "astro/moon.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

#include "astro/light_time.h"

namespace dravo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kReducedJDZero = 2400000.0;

MoonPosition Undefined() { return {kNaN, kNaN, kNaN, kNaN}; }

}  // namespace

MoonPosition MoonAt(ReducedJD utc, double latitude, double longitudeWest) {
  if (!std::isfinite(utc) || !std::isfinite(latitude) || !std::isfinite(longitudeWest) ||
      std::fabs(latitude) > 90) {
    return Undefined();
  }
  const double tt = TerrestrialTime(utc);
  if (!std::isfinite(tt)) return Undefined();

  // Geocentric Moon, AU, GCRS. eraMoon98 wants TT; eraEpv00 wants TDB,
  // which differs from TT by 1.7 ms at most, nothing for the Sun's place.
  double moon[2][3];
  eraMoon98(kReducedJDZero, tt, moon);
  double pvh[2][3], pvb[2][3];
  eraEpv00(kReducedJDZero, tt, pvh, pvb);

  // Phase angle at the Moon between the Sun (-pvh: the Sun seen from the
  // Earth's centre) and the Earth.
  double toSun[3], toEarth[3];
  for (int i = 0; i < 3; ++i) {
    toSun[i] = -pvh[0][i] - moon[0][i];
    toEarth[i] = -moon[0][i];
  }
  const double phaseAngle = eraSepp(toSun, toEarth);  // radians, 0..pi

  // The observer: geocentric terrestrial position (metres -> AU), then
  // into the GCRS with the transpose of the celestial-to-terrestrial matrix.
  const double eastLongitude = -longitudeWest * ERFA_DD2R;
  const double phi = latitude * ERFA_DD2R;
  double siteItrs[3];
  if (eraGd2gc(ERFA_WGS84, eastLongitude, phi, 0, siteItrs) != 0) return Undefined();
  for (double& x : siteItrs) x /= ERFA_DAU;
  double c2t[3][3];
  eraC2t06a(kReducedJDZero, tt, kReducedJDZero, utc, 0, 0, c2t);  // UT1 = UTC
  double siteGcrs[3];
  eraTrxp(c2t, siteItrs, siteGcrs);

  double topocentric[3];
  eraPmp(moon[0], siteGcrs, topocentric);

  // Altitude: the topocentric vector in the terrestrial frame against the
  // ellipsoid's normal at the site (geodetic zenith).
  double terrestrial[3];
  eraRxp(c2t, topocentric, terrestrial);
  double zenith[3];
  eraS2c(eastLongitude, phi, zenith);
  const double zenithDistance = eraSepp(terrestrial, zenith);

  double ra = 0, dec = 0;
  eraC2s(topocentric, &ra, &dec);

  MoonPosition out;
  out.altitude = 90 - zenithDistance * ERFA_DR2D;
  out.illuminatedFraction = (1 + std::cos(phaseAngle)) / 2;
  out.rightAscension = eraAnp(ra) * (24 / ERFA_D2PI);
  out.declination = dec * ERFA_DR2D;
  return out;
}

double MoonDistance(const MoonPosition& moon, double raHours, double decDegrees) {
  if (!std::isfinite(moon.rightAscension) || !std::isfinite(moon.declination) ||
      !std::isfinite(raHours) || !std::isfinite(decDegrees)) {
    return kNaN;
  }
  constexpr double kHourToRadian = ERFA_D2PI / 24;
  return eraSeps(moon.rightAscension * kHourToRadian, moon.declination * ERFA_DD2R,
                 raHours * kHourToRadian, decDegrees * ERFA_DD2R) *
         ERFA_DR2D;
}

bool MoonFlag(double altitudeDegrees, double illuminatedFraction, double distanceDegrees) {
  if (std::isnan(altitudeDegrees) || std::isnan(illuminatedFraction) ||
      std::isnan(distanceDegrees)) {
    return false;
  }
  if (!(altitudeDegrees > 0)) return false;
  if (distanceDegrees <= 0) return true;
  const long double score = 2000.0L / distanceDegrees + 100.0L * illuminatedFraction;
  return score > 100;
}

}  // namespace dravo
