#pragma once

// What the observing-window tests check against: the altitudes of the Sun
// and of a star as the minimum search forms them, straight from the astro
// routines, and the day most of the tests start on.

#include <cstdint>
#include <limits>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/sun.h"

namespace dravo::observing_test {

inline constexpr double kSecond = 1.0 / 86400;  // days
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The altitudes as the minimum search forms them, straight from the astro
// routines: the reference every result here is checked against.
inline double ProgramSun(double t, double latitude, double longitudeWest) {
  const EquatorialDegrees sun = EclipticToEquatorial(SunLongitude(t), 0);
  return 90 - EquatorialToHorizontal(latitude, LocalSiderealTime(t, longitudeWest),
                                     sun.rightAscension, sun.declination)
                  .zenithDistance;
}
inline double ProgramStar(double t, double latitude, double longitudeWest, double ra, double dec) {
  return 90 - EquatorialToHorizontal(latitude, LocalSiderealTime(t, longitudeWest), ra, dec)
                  .zenithDistance;
}

// 0h UT of 2026 December 22.
inline double December22() {
  int16_t year = 2026;
  return CalendarToReducedJD(year, 12, 22, 0, 0, 0.0f);
}

}  // namespace dravo::observing_test
