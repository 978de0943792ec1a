#pragma once

namespace dravo {

// SunLongitude: the Sun's ecliptic longitude in degrees, 0 to 360, from a
// Keplerian model with fixed elements at epoch 1975 January 0.0. jd is a
// ReducedJD (UT). The mean longitude is reduced into 0..360 on both sides of
// the epoch. Accuracy: within about 0.6 degrees from 1900 to 2050 (the mean
// motion is 360 / 365.25 deg/day, so the model drifts 0.008 deg a year from
// the equinox of date).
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
