#pragma once

namespace dravo {

// SunLongitude: the Sun's ecliptic longitude in degrees (0 to 360 for
// instants after 1974 Dec 31) from a Keplerian model with fixed elements at
// epoch 1975 January 0.0. jd is a ReducedJD (UT).
double SunLongitude(double jd);

// Right ascension and declination, both DEGREES (right ascension 0 to 360).
struct EquatorialDegrees {
  double rightAscension = 0;
  double declination = 0;
};

// EclipticToEquatorial: ecliptic longitude and latitude (degrees) to
// equatorial coordinates for the obliquity 23.43 deg.
EquatorialDegrees EclipticToEquatorial(double longitude, double latitude);

// ArcSinDegrees: the angle in degrees, -90 to 90, whose sine is x.
double ArcSinDegrees(double x);

}  // namespace dravo
