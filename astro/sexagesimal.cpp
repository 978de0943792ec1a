// Packed sexagesimal angles DDD.MMSSsss to decimal degrees (or hours).

#include "astro/sexagesimal.h"

#include <cmath>

#include "astro/numeric.h"

namespace dravo {

namespace {

using astro_detail::Store;

// A value whose double lies just below a whole number of degrees or minutes
// (0.30 is held as 0.29999999999999998...) is counted as that whole number.
// Both tolerances are single-precision values widened to double, written
// here as the exact widened doubles.
constexpr double kWholeDegreeTolerance = 1.0000000116860974e-07;  // 1e-7 in single precision
constexpr double kWholeMinuteTolerance = 9.999999747378752e-06;   // 1e-5 in single precision
static_assert(kWholeDegreeTolerance == static_cast<double>(1e-7f));
static_assert(kWholeMinuteTolerance == static_cast<double>(1e-5f));

}  // namespace

void DmsToDecimal(double& value, double& decimal, double& degrees, double& minutes,
                  double& seconds) {
  // The sign is held apart from the magnitude: -0.30 has 0 degrees and must
  // still come out negative.
  const int sign = value < 0 ? -1 : (value > 0 ? 1 : 0);
  value = std::fabs(value);
  const double a = value;

  degrees = Store(std::floor(static_cast<long double>(a) + kWholeDegreeTolerance));  // stored
  const double f = Store(static_cast<long double>(a) - degrees);                     // stored
  minutes = Store(std::floor(static_cast<long double>(f) * 100 + kWholeMinuteTolerance));
  // No tolerance here: the seconds may carry a tiny remainder (about -1e-13
  // for 0.30), which enters the sum unchanged.
  seconds = Store(static_cast<long double>(f) * 10000 - static_cast<long double>(minutes) * 100);

  const long double magnitude = (static_cast<long double>(minutes) / 60 + degrees) +
                                static_cast<long double>(seconds) / 3600;
  decimal = Store(sign * magnitude);  // one rounding to double

  value = Store(sign * static_cast<long double>(value));  // the caller's value again
}

double DmsToDecimal(double value) {
  double decimal = 0, degrees = 0, minutes = 0, seconds = 0;
  DmsToDecimal(value, decimal, degrees, minutes, seconds);
  return decimal;
}

}  // namespace dravo
