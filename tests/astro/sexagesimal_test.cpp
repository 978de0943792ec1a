// Packed sexagesimal angles: parts, decimal value and the untouched input.

#include "astro/sexagesimal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dravo {
namespace {

struct DmsCase {
  const char* why;
  double value;
  double decimal;     // expected decimal value
  double tolerance;   // 0: exact
  double degrees, minutes;
  double seconds;     // expected seconds, within secondsTolerance
  double secondsTolerance;
};

// Tolerances: the decimals of the reference values are exact sums of the
// parts; the computed seconds carry noise of a few 1e-12 (the packed value
// itself is not exact in binary), which reaches the decimal divided by 3600.
const DmsCase kDmsCases[] = {
    {"longitude west", 122.50515, 122.84763888888889, 1e-12, 122, 50, 51.5, 1e-9},
    {"same, negative: parts stay positive", -122.50515, -122.84763888888889, 1e-12, 122, 50, 51.5,
     1e-9},
    {"latitude", 53.45289, 53.758027777777777, 1e-12, 53, 45, 28.9, 1e-9},
    // -0.3 is held as -0.29999999999999998...: the minute tolerance makes it
    // 30 minutes, the seconds keep a remainder of about -1.1e-13 and the
    // decimal is one ulp from -0.5 (-0.49999999999999994).
    {"minus thirty minutes: sign from the whole value", -0.3, -0.5, 1e-15, 0, 30, 0, 1e-12},
    {"negative declination", -33.5214, -33.870555555555555, 1e-12, 33, 52, 14, 1e-9},
    {"just below 360", 359.5959, 359.99972222222222, 1e-12, 359, 59, 59, 1e-9},
    {"digits beyond the fourth decimal are fractions of a second", 10.123456, 10.2096, 1e-12, 10,
     12, 34.56, 1e-9},
    {"one second", 0.0001, 1.0 / 3600, 1e-18, 0, 0, 1, 1e-12},
    {"zero", 0.0, 0.0, 0, 0, 0, 0, 0},
    {"75 minutes are accepted", 12.75, 13.25, 0, 12, 75, 0, 0},
};

TEST(DmsToDecimal, PartsAndDecimal) {
  for (const DmsCase& c : kDmsCases) {
    SCOPED_TRACE(c.why);
    double value = c.value, decimal = -1, degrees = -1, minutes = -1, seconds = -1;
    DmsToDecimal(value, decimal, degrees, minutes, seconds);
    if (c.tolerance == 0) EXPECT_EQ(decimal, c.decimal);
    else EXPECT_NEAR(decimal, c.decimal, c.tolerance);
    EXPECT_EQ(degrees, c.degrees);
    EXPECT_EQ(minutes, c.minutes);
    EXPECT_NEAR(seconds, c.seconds, c.secondsTolerance);
    // The input is worked on as |value| and handed back as sign * |value|.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(DmsToDecimal(c.value), decimal);
  }
}

TEST(DmsToDecimal, MinusThirtyMinutesStaysNegative) {
  // The degrees of -0.3 are 0: a sign taken from the degrees would lose it.
  EXPECT_LT(DmsToDecimal(-0.3), -0.4999999999999);
  EXPECT_GT(DmsToDecimal(-0.0001), -0.000277777777778);
  EXPECT_LT(DmsToDecimal(-0.0001), -0.000277777777777);
}

TEST(DmsToDecimal, WholeNumberJustBelowCountsAsWhole) {
  // 1.0 - 1e-9 lies within the whole-degree tolerance: 1 degree, and the
  // small negative remainder shows up only in the seconds.
  double value = 1.0 - 1e-9, decimal, degrees, minutes, seconds;
  DmsToDecimal(value, decimal, degrees, minutes, seconds);
  EXPECT_EQ(degrees, 1);
  EXPECT_EQ(minutes, 0);
  EXPECT_NEAR(seconds, -1e-5, 1e-12);
  EXPECT_NEAR(decimal, 1.0, 1e-8);
}

}  // namespace
}  // namespace dravo
