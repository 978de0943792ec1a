// Reduction loops of the astro routines, with a fast path for far values.

#include "astro/numeric.h"

namespace dravo::astro_detail {

namespace {

// Beyond this many steps a reduction loop is replaced by fmod. The ordinary
// range needs far fewer (sidereal time in year 4000 about 2000 steps, the
// Sun's mean longitude in year 4000 about 2000).
constexpr double kMaxLoopSteps = 4096;

}  // namespace

double SubtractWhileAbove(double x, double period) {
  if (x > period * kMaxLoopSteps) {
    // x > 0 here; fmod is exact. A whole multiple ends the loop at period.
    const double r = std::fmod(x, period);
    return r == 0 ? period : r;
  }
  while (x > period) x = Store(static_cast<long double>(x) + -static_cast<long double>(period));
  return x;
}

double AddWhileNegative(double x, double period) {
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
