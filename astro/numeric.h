#pragma once

// Floating-point helpers shared by the astro units. Internal to astro/: no
// other folder includes this header.
//
// The astronomical routines carry the intermediates of one formula in
// long double (80-bit x87 on x86-64) and round to double where a value is
// stored in a variable. The trigonometric functions and the square root are
// the ordinary double-precision ones: their argument is rounded to double
// first and their result is a double, which the surrounding long double
// arithmetic then takes up.

#include <cfloat>
#include <cmath>

namespace dravo::astro_detail {

// Rounds an extended intermediate to double, as a store into a double
// variable does. A value beyond the double range (only reachable from
// absurd inputs such as a year of 1e300) saturates at +-DBL_MAX instead of
// becoming infinite, so that no later sine or difference turns it into NaN.
// Within the double range this is the plain rounding.
inline double Store(long double x) {
  if (x > static_cast<long double>(DBL_MAX)) return DBL_MAX;
  if (x < -static_cast<long double>(DBL_MAX)) return -DBL_MAX;
  return static_cast<double>(x);
}

// The double-precision library functions on a long double argument.
inline double Sin(long double radians) { return std::sin(Store(radians)); }
inline double Cos(long double radians) { return std::cos(Store(radians)); }
inline double Tan(long double radians) { return std::tan(Store(radians)); }
inline double Atan(long double x) { return std::atan(Store(x)); }
inline double Sqrt(long double x) { return std::sqrt(Store(x)); }

// SubtractWhileAbove: the reduction "while x > period: x <- x + (-period)",
// each step stored as a double. Returns a value in (0, period] when x was
// above period, x itself otherwise. period must be a positive multiple of 8
// (24 and 360 are).
// A value that would take more than a few thousand steps is reduced with
// fmod instead. Both give the same double: while the ulp of x is at most 8
// (x below 2^56) x and period are multiples of that ulp, so every step is
// exact and the loop ends at exactly x - k * period, which is what fmod
// computes (fmod is exact); beyond 2^56 the loop could not finish anyway.
double SubtractWhileAbove(double x, double period);

// AddWhileNegative: the reduction "while x < 0: x <- x + period", each step
// stored as a double. Returns a value in [0, period] when x was negative
// (period itself only when x is so small in magnitude that x + period
// rounds to period), x itself otherwise. Same fast path and same exactness
// argument as SubtractWhileAbove.
double AddWhileNegative(double x, double period);

}  // namespace dravo::astro_detail
