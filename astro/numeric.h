#pragma once

// Floating-point helpers shared by the astro units and by the inline pieces
// of the formulas that the minimum search holds per site and per star
// (horizon_terms.h, sidereal_time.h, sun_terms.h). Other folders reach it
// only through those headers.
//
// The astronomical routines carry the intermediates of one formula in
// long double (80-bit x87 on x86-64) and round to double where a value is
// stored in a variable. The trigonometric functions and the square root are
// the ordinary double-precision ones: their argument is rounded to double
// first and their result is a double, which the surrounding long double
// arithmetic then takes up.

#include <cfloat>
#include <cmath>

// The listed times and positions are exact to the last digit only with
// the x87 80-bit long double of x86-64 (64-bit significand): every formula
// that carries extended precision relies on it.
static_assert(LDBL_MANT_DIG == 64,
              "Dravonelle's digits need the x87 80-bit long double (x86-64 Linux)");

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

// Beyond this many steps a reduction loop is replaced by fmod. The ordinary
// range needs far fewer (sidereal time in year 4000 about 2000 steps, the
// Sun's mean longitude in year 4000 about 2000).
inline constexpr double kMaxLoopSteps = 4096;

// SubtractWhileAbove: the reduction "while x > period: x <- x + (-period)",
// each step stored as a double. Returns a value in (0, period] when x was
// above period, x itself otherwise. period must be a positive multiple of 8
// (24 and 360 are).
// While x <= period * 4096 every step is exact (x and period are multiples
// of the ulp of x, and each difference is smaller than x), so the loop ends
// at exactly x - k * period with k the one count that lands in (0, period].
// That value is reached here from an estimate of k, corrected by exact
// steps either way, instead of up to thousands of dependent additions.
// Beyond that fmod gives the same double (fmod is exact, and while the ulp
// of x is at most 8 so is every step); beyond 2^56 the loop could not
// finish anyway.
inline double SubtractWhileAbove(double x, double period) {
  if (x > period * kMaxLoopSteps) {
    const double r = std::fmod(x, period);
    return r == 0 ? period : r;
  }
  if (!(x > period)) return x;
  // An estimate, may be one off (the steps below correct it); multiplied
  // by the reciprocal rather than divided, for speed.
  const double k = std::ceil(x * (1 / period)) - 1;
  double r = Store(static_cast<long double>(x) - static_cast<long double>(k) * period);  // exact
  while (r > period) r = Store(static_cast<long double>(r) + -static_cast<long double>(period));
  while (r <= 0) r = Store(static_cast<long double>(r) + period);
  return r;
}

// AddWhileNegative: the reduction "while x < 0: x <- x + period", each step
// stored as a double. Returns a value in [0, period] when x was negative
// (period itself only when x is so small in magnitude that x + period
// rounds to period), x itself otherwise. Same fast path and same exactness
// argument as SubtractWhileAbove.
inline double AddWhileNegative(double x, double period) {
  if (x < -period * kMaxLoopSteps) {
    // fmod gives (-period, 0], exact; adding period is exact too, because
    // r is a multiple of the ulp of x (at least 2^-36 here).
    const double r = std::fmod(x, period);
    return r < 0 ? Store(static_cast<long double>(r) + period) : 0.0;
  }
  while (x < 0) x = Store(static_cast<long double>(x) + period);
  return x;
}

}  // namespace dravo::astro_detail
