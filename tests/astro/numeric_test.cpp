// The reduction loops of sidereal time and solar longitude: the fast path
// for far values must give the same double as the plain loop.

#include "astro/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace dravo::astro_detail {
namespace {

double PlainSubtract(double x, double period) {
  while (x > period) x = x + -period;
  return x;
}
double PlainAdd(double x, double period) {
  while (x < 0) x = x + period;
  return x;
}

TEST(Reduction, WholeMultiplesAndStrictTests) {
  struct Row { double x, above24, negative24; };
  const Row rows[] = {
      {24, 24, 24}, {48, 24, 48}, {0, 0, 0}, {-24, -24, 0}, {-48, -48, 0},
      {24 * 8192.0, 24, 24 * 8192.0}, {-24 * 8192.0, -24 * 8192.0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(SubtractWhileAbove(r.x, 24), r.above24);
    EXPECT_EQ(AddWhileNegative(r.x, 24), r.negative24);
  }
}

// Values on both sides of the switch to fmod (4096 periods), with every
// kind of fraction, against the plain loop.
TEST(Reduction, FastPathEqualsLoop) {
  std::mt19937_64 rng(20240607);
  for (double period : {24.0, 360.0}) {
    const double edge = period * 4096;
    std::uniform_real_distribution<double> near(edge - 3 * period, edge + 50 * period);
    std::uniform_real_distribution<double> wide(0, edge * 8);
    for (int i = 0; i < 400; ++i) {
      const double a = near(rng), b = wide(rng);
      ASSERT_EQ(SubtractWhileAbove(a, period), PlainSubtract(a, period)) << a;
      ASSERT_EQ(SubtractWhileAbove(b, period), PlainSubtract(b, period)) << b;
      ASSERT_EQ(AddWhileNegative(-a, period), PlainAdd(-a, period)) << -a;
      ASSERT_EQ(AddWhileNegative(-b, period), PlainAdd(-b, period)) << -b;
    }
  }
}

TEST(Store, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(Store(1e400L), DBL_MAX);
  EXPECT_EQ(Store(-1e400L), -DBL_MAX);
  EXPECT_EQ(Store(0.1L), 0.1);  // plain rounding inside the range
}

}  // namespace
}  // namespace dravo::astro_detail
