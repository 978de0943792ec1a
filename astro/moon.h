#pragma once

// The Moon as an observer sees it: its topocentric altitude, its phase and
// its distance from a star. Built on ERFA; part of the dravo_ephemeris
// library.

#include "astro/calendar.h"

namespace dravo {

// The Moon at an instant and a site.
struct MoonPosition {
  double altitude = 0;             // degrees above the horizon, topocentric,
                                   // geometric (no refraction)
  double illuminatedFraction = 0;  // 0 (new) to 1 (full), geocentric
  double rightAscension = 0;       // hours, 0 to 24, topocentric, GCRS axes
  double declination = 0;          // degrees, topocentric, GCRS axes
};

// MoonAt: the Moon at the UTC instant `utc` (ReducedJD) for an observer at
// geodetic `latitude` (degrees north, -90 to 90) and `longitudeWest`
// (degrees, positive WEST of Greenwich, as everywhere in this program),
// height 0 on the WGS84 ellipsoid.
//   Moon: eraMoon98 (geocentric, GCRS, TT; a few arcseconds), the observer's
//   place carried into the GCRS with eraC2t06a (IAU 2006/2000A, UT1 taken
//   as UTC and no polar motion: below 0.005 degrees) and subtracted, so the
//   altitude and the direction include the Moon's parallax (up to 1 degree).
//   Illuminated fraction k = (1 + cos i) / 2, i the phase angle Sun-Moon-
//   Earth at the Moon, the Sun from eraEpv00's heliocentric Earth vector.
// Accuracy about 0.01 degrees in altitude and direction, 0.001 in k, for
// 1900 to 2100. Every field is NaN for a non-finite argument, a latitude
// beyond +-90 or a date TerrestrialTime refuses.
MoonPosition MoonAt(ReducedJD utc, double latitude, double longitudeWest);

// MoonDistance: angular distance in degrees (0 to 180) between the Moon as
// MoonAt gives it and a star at `raHours` (hours) and `decDegrees`
// (degrees), J2000 / ICRS. The star's annual aberration (up to 20 arcsec)
// is not applied. NaN when any value is NaN.
double MoonDistance(const MoonPosition& moon, double raHours, double decDegrees);

// MoonFlag: true when the Moon disturbs the observation of a star: it is
// above the horizon (altitudeDegrees > 0) and
//     2000 / distanceDegrees + 100 * illuminatedFraction > 100,
// i.e. the nearer the Moon and the fuller, the sooner it counts (a full Moon
// anywhere above the horizon, a half Moon within 40 degrees, a thin
// crescent within 20 degrees). A distance of 0 or below counts as near
// (true when the Moon is up). false when any argument is NaN.
bool MoonFlag(double altitudeDegrees, double illuminatedFraction, double distanceDegrees);

}  // namespace dravo
