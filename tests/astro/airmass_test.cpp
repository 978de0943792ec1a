// Kasten & Young airmass and the hour angle.

#include "astro/airmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dravo {
namespace {

// The tolerance differs per row: 1e-3 admits the formula's value at the zenith, which is slightly
// below 1 (about 0.9997), while 0.05 suits the steep rise near the horizon.
TEST(Airmass, KastenYoungTable) {
  struct Row { const char* why; double altitude, airmass, tolerance; };
  const Row rows[] = {
      // Kasten & Young's formula evaluated separately (Python), to the digits shown.
      {"zenith", 90, 1.0, 1e-3},
      {"60 degrees", 60, 1.1540, 1e-3},
      {"30 degrees: about 1/sin h", 30, 1.9943, 1e-3},
      {"10 degrees", 10, 5.6, 0.05},
      {"horizon", 0, 37.92, 0.05},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_NEAR(Airmass(r.altitude), r.airmass, r.tolerance);
  }
  // Rises steadily from the zenith to the horizon.
  double previous = Airmass(90);
  // Steps of 0.5 are exact in binary, so h reaches exactly 0 and the horizon itself is compared.
  for (double h = 89.5; h >= 0; h -= 0.5) {
    SCOPED_TRACE(h);
    const double x = Airmass(h);
    EXPECT_GT(x, previous);
    previous = x;
  }
}

TEST(Airmass, OutsideTheSkyIsNaN) {
  // With 0 and 90 accepted in the table above, -1e-9 and 90.0001 pin both limits as inclusive. NaN
  // needs its own case because it compares false with either limit.
  for (double h : {-1e-9, -1.0, -90.0, 90.0001, std::numeric_limits<double>::quiet_NaN(),
                   -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(h);
    EXPECT_TRUE(std::isnan(Airmass(h)));
  }
}

// The result lies in [-12, 12): 50 - (-30) = 80, less three days of 24, gives 8, and exactly 12
// becomes -12.
TEST(HourAngle, ReducedToHalfADayEachSide) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Row { const char* why; double lst, ra, expected; };
  const Row rows[] = {
      {"on the meridian", 5, 5, 0},
      {"west of it", 6.5, 5, 1.5},
      {"east of it", 3, 5, -2},
      {"across 0h: west", 1, 23, 2},
      {"across 0h: east", 23, 1, -2},
      {"opposite is -12, not +12", 12, 0, -12},
      {"opposite the other way", 0, 12, -12},
      {"just short of opposite", 11.999, 0, 11.999},
      {"sidereal time 24", 24, 0, 0},
      {"values beyond a day", 50, -30, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_NEAR(HourAngle(r.lst, r.ra), r.expected, 1e-12);
  }
  // isnan is needed because NaN equals nothing, itself included; each argument is spoiled once
  // while the other stays finite.
  EXPECT_TRUE(std::isnan(HourAngle(kNaN, 1)));
  EXPECT_TRUE(std::isnan(HourAngle(1, std::numeric_limits<double>::infinity())));
}

}  // namespace
}  // namespace dravo
