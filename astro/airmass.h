#pragma once

// Airmass and hour angle, shown beside each minimum. Part of the
// dravo_ephemeris library.

namespace dravo {

// Airmass: relative optical air mass at apparent (refracted) altitude
// `altitudeDegrees`, by Kasten & Young (1989), Applied Optics 28, 4735:
//     X = 1 / (sin h + 0.50572 (h + 6.07995)^-1.6364),  h in degrees
// 1.0 at the zenith (0.9997 by the formula), 1.994 at 30 degrees, 37.9 at
// the horizon. Defined for 0 <= h <= 90; NaN below the horizon (h < 0: the
// star cannot be observed and the fit is not meant for it), above 90 and for
// NaN.
double Airmass(double altitudeDegrees);

// HourAngle: hour angle in hours, -12 (inclusive) to +12 (exclusive),
// positive west of the meridian, from the local sidereal time and the
// right ascension (both hours, the same equinox; any real values):
//     H = LST - RA reduced by whole days.
// NaN for a non-finite argument.
double HourAngle(double localSiderealTimeHours, double rightAscensionHours);

}  // namespace dravo
