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

// The rotation from the GCRS to the terrestrial frame at TT `tt` and UT1
// `ut1` (taken as UTC; no polar motion), as eraC2t06a forms it: the
// celestial-to-intermediate matrix (precession-nutation, IAU 2006/2000A)
// times the Earth rotation angle. The first is the costly part and moves by
// 0.15 arcsecond a day, so it is taken at the nearest whole TT day (0.08
// arcsecond at the most) and kept while calls stay in that day (per
// thread): a pure function of `tt`, whatever was asked before. The Earth
// rotation angle is taken afresh at every call.
void CelestialToTerrestrial(double tt, double ut1, double c2t[3][3]) {
  thread_local double heldDay = std::numeric_limits<double>::quiet_NaN();
  thread_local double heldC2i[3][3];
  const double day = std::nearbyint(tt);
  if (!(day == heldDay)) {
    eraC2i06a(kReducedJDZero, day, heldC2i);
    heldDay = day;
  }
  double polar[3][3];
  eraIr(polar);
  eraC2tcio(heldC2i, eraEra00(kReducedJDZero, ut1), polar, c2t);
}

// The Earth's heliocentric position (AU, BCRS) at TT `tt`, for the Sun's
// direction in the Moon's phase: taken at the nearest hundredth of a TT
// day and kept while calls stay in it (per thread), so a pure function of
// `tt`; in 0.005 day the Sun's direction moves by 0.005 degree, a change of
// the illuminated fraction below 1e-4.
void EarthHeliocentric(double tt, double pvh[2][3]) {
  constexpr double kStep = 0.01;  // days
  thread_local double heldAt = std::numeric_limits<double>::quiet_NaN();
  thread_local double held[2][3];
  const double at = std::nearbyint(tt / kStep) * kStep;
  if (!(at == heldAt)) {
    double pvb[2][3];
    eraEpv00(kReducedJDZero, at, held, pvb);
    heldAt = at;
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) pvh[i][j] = held[i][j];
  }
}

// The geocentric Moon (AU, GCRS) at TT `tt`: eraMoon98 at whole hours,
// interpolated by the parabola through the three nearest. The Moon turns
// 0.55 degree an hour about the Earth, so the parabola's error over an hour
// is of order (0.0096 rad)^3 / 15, about 0.01 arcsecond; the hours are kept
// (per thread), so minima in time order cost one lookup each.
void GeocentricMoon(double tt, double out[3]) {
  constexpr double kStep = 1.0 / 24;  // days
  struct Node {
    double at = std::numeric_limits<double>::quiet_NaN();
    double position[3] = {0, 0, 0};
  };
  thread_local Node held[4];
  thread_local int next = 0;
  const auto position = [&](double at) -> const double* {
    for (const Node& node : held) {
      if (node.at == at) return node.position;
    }
    Node& node = held[next];
    next = (next + 1) % 4;
    double pv[2][3];
    eraMoon98(kReducedJDZero, at, pv);
    node.at = at;
    for (int i = 0; i < 3; ++i) node.position[i] = pv[0][i];
    return node.position;
  };
  const double middle = std::nearbyint(tt / kStep) * kStep;
  const double u = (tt - middle) / kStep;  // -0.5 .. 0.5
  const double* a = position(middle - kStep);
  const double* b = position(middle);
  const double* c = position(middle + kStep);
  for (int i = 0; i < 3; ++i) {
    out[i] = b[i] + u * (c[i] - a[i]) / 2 + u * u * (c[i] - 2 * b[i] + a[i]) / 2;
  }
}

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
  double moon[2][3] = {{0, 0, 0}, {0, 0, 0}};
  GeocentricMoon(tt, moon[0]);
  double pvh[2][3];
  EarthHeliocentric(tt, pvh);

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
  CelestialToTerrestrial(tt, utc, c2t);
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
