// Kasten & Young (1989) airmass and the hour angle.

#include "astro/airmass.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace dravo {

double Airmass(double altitudeDegrees) {
  if (!(altitudeDegrees >= 0 && altitudeDegrees <= 90)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // The fitted constants of Kasten & Young's formula (their Table 1).
  constexpr long double kA = 0.50572L;
  constexpr long double kB = 6.07995L;  // degrees
  constexpr long double kC = 1.6364L;
  const long double h = altitudeDegrees;
  const long double sinH = std::sin(h * std::numbers::pi_v<long double> / 180);
  return static_cast<double>(1 / (sinH + kA * std::pow(h + kB, -kC)));
}

double HourAngle(double localSiderealTimeHours, double rightAscensionHours) {
  if (!std::isfinite(localSiderealTimeHours) || !std::isfinite(rightAscensionHours)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Each reduction is exact (std::remainder), so only the difference rounds.
  const double lst = std::remainder(localSiderealTimeHours, 24.0);
  const double ra = std::remainder(rightAscensionHours, 24.0);
  double h = std::remainder(lst - ra, 24.0);  // -12..12
  if (h >= 12) h -= 24;
  return h;
}

}  // namespace dravo
