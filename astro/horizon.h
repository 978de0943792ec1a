#pragma once

namespace dravo {

// LocalSiderealTime: local sidereal time in hours, 0 to 24 inclusive.
//   jd         ReducedJD, UT.
//   longitude  decimal degrees, positive WEST of Greenwich.
// Greenwich sidereal time at 0h UT from the IAU 1982 polynomial in Julian
// centuries from J2000.0, plus the elapsed UT in sidereal hours.
double LocalSiderealTime(double jd, double longitude);

// Azimuth (degrees from north through east, 0 to 360) and zenith distance
// (degrees, 0 to 180) of an object.
struct Horizontal {
  double azimuth = 0;
  double zenithDistance = 0;
};

// EquatorialToHorizontal: latitude (deg, north +), sidereal time (hours),
// right ascension (DEGREES) and declination (deg) to azimuth and zenith
// distance. Defined for every finite input (never NaN). Where the azimuth
// has no meaning a fixed one is returned: an observer at a pole (|cos
// latitude| < 1e-10) sees everything due south at the north pole (180) and
// due north at the south pole (0); an object exactly at the zenith (zenith
// distance 0) gets azimuth 0.
Horizontal EquatorialToHorizontal(double latitude, double siderealTime,
                                  double rightAscensionDegrees, double declination);

// ArcCosDegrees: the angle in degrees, 0 to 180, whose cosine is x; x beyond
// +-1 (rounding) is clamped to +-1.
double ArcCosDegrees(double x);

}  // namespace dravo
