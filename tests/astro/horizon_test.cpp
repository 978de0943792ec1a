// Local sidereal time, the horizon system and the inverse cosine.

#include "astro/horizon.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"

namespace dravo {
namespace {

TEST(LocalSiderealTime, ReferenceValues) {
  struct Row { const char* why; double jd, longitude, expected; };
  // Tolerance 5e-6 h: the references are given to five decimals.
  const Row rows[] = {
      {"2000 January 1, 0h UT, Greenwich", 51544.5, 0, 6.66452},
      {"1999 December 31, 12h UT, Greenwich", 51544.0, 0, 18.63166},
      {"122 deg 50' 51.5\" west: raw sum negative, 24 added once", 51544.5, 122.84763888888889,
       22.47468},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_NEAR(LocalSiderealTime(r.jd, r.longitude), r.expected, 5e-6);
  }
}

// The reductions test strictly: a raw sum of exactly 24 stays 24, exactly
// -24 becomes 0 (not 24). The longitudes are chosen so that at 51544.5
// (U = 0) the raw sum (-longitude / 15) + S0 rounds to exactly 24, 48 or
// -24; their neighbours one ulp away land just inside or outside.
TEST(LocalSiderealTime, StrictReductionAtWholeDays) {
  struct Row { const char* why; double longitude, expected; };
  const Row rows[] = {
      {"raw 24 stays 24", -260.03220531316214, 24.0},
      {"raw just above 24 becomes a hair above 0", -260.03220531316219, 3.5527136788005009e-15},
      {"raw just below 24 stays", -260.03220531316208, 23.999999999999996},
      {"raw 48 loses 24 once and stays 24", -620.03220531316219, 24.0},
      {"raw -24 becomes 0, not 24", 459.96779468683786, 0.0},
      {"raw just below -24 becomes a hair below 24", 459.96779468683792, 23.999999999999996},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(LocalSiderealTime(51544.5, r.longitude), r.expected);
  }
}

// Far instants take the reductions' fmod path (a loop of single steps
// would never end for them: beyond 2^56 a step changes nothing); that this
// path gives the loop's value is Reduction.FastPathEqualsLoop.
TEST(LocalSiderealTime, FarInstantsStayInRange) {
  for (double jd : {1e15, -1e15, 1e300, -1e300, 1.7e308}) {
    SCOPED_TRACE(jd);
    const double l = LocalSiderealTime(jd, 0);
    EXPECT_GE(l, 0);
    EXPECT_LE(l, 24);
  }
  // About 2000 reduction steps in year 4000 still run as a loop.
  const double l4000 = LocalSiderealTime(2451545.0 - 2400000 + 730485, 0);
  EXPECT_GE(l4000, 0);
  EXPECT_LE(l4000, 24);
}

TEST(EquatorialToHorizontal, ReferenceValues) {
  struct Row {
    const char* why;
    double latitude, siderealTime, ra, dec;
    double azimuth, zenithDistance, tolerance;  // tolerance 0: exact
  };
  const Row rows[] = {
      // References given to five decimals.
      {"one hour east of the meridian", 50, 23, 0, 20, 152.90963, 32.28048, 5e-6},
      {"one hour west of the meridian", 50, 1, 0, 20, 207.09037, 32.28048, 5e-6},
      // cos z computes below 1e-10: exactly 90, and cos A too.
      {"on the horizon in the west", 50, 6, 0, 0, 270, 90, 0},
      {"on the horizon in the east", 50, 18, 0, 0, 90, 90, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const Horizontal h = EquatorialToHorizontal(r.latitude, r.siderealTime, r.ra, r.dec);
    if (r.tolerance == 0) {
      EXPECT_EQ(h.azimuth, r.azimuth);
      EXPECT_EQ(h.zenithDistance, r.zenithDistance);
    } else {
      EXPECT_NEAR(h.azimuth, r.azimuth, r.tolerance);
      EXPECT_NEAR(h.zenithDistance, r.zenithDistance, r.tolerance);
    }
  }
}

// The two places where the azimuth has no meaning: an object exactly at the
// zenith is reported at azimuth 0 (north); an observer at a pole sees every
// object due south (north pole, 180) or due north (south pole, 0).
TEST(EquatorialToHorizontal, ZenithAndPoles) {
  struct Row { const char* why; double latitude, siderealTime, ra, dec, azimuth, zenithDistance; };
  const Row rows[] = {
      {"zenith at the equator", 0, 0, 0, 0, 0, 0},
      {"zenith at latitude 50", 50, 2, 30, 50, 0, 0},
      {"north pole, object east", 90, 0, 30, 30, 180, 60},
      {"north pole, object west", 90, 12, 30, 30, 180, 60},
      {"south pole", -90, 3, 0, -45, 0, 45},
      {"south pole, object below the horizon", -90, 12, 0, 30, 0, 120},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const Horizontal h = EquatorialToHorizontal(r.latitude, r.siderealTime, r.ra, r.dec);
    EXPECT_EQ(h.azimuth, r.azimuth);
    EXPECT_NEAR(h.zenithDistance, r.zenithDistance, 1e-9);  // rounding of the trigonometry
  }
}

TEST(ArcCosDegrees, GuardsAndClamp) {
  struct Row { const char* why; double x, expected, tolerance; };
  const Row rows[] = {
      {"one", 1, 0, 0},
      {"minus one", -1, 180, 0},
      {"below the right-angle guard", 5e-11, 90, 0},
      {"negative, below the guard", -9e-11, 90, 0},
      {"half", 0.5, 60, 1e-11},        // up to the rounding of R and atan
      {"minus half", -0.5, 120, 1e-11},
      {"a hair above one from rounding", 1.0000000000000002, 0, 0},
      {"a hair below minus one", -1.0000000000000002, 180, 0},
      {"far beyond", 1e300, 0, 0},
      {"far below", -1e300, 180, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    if (r.tolerance == 0) EXPECT_EQ(ArcCosDegrees(r.x), r.expected);
    else EXPECT_NEAR(ArcCosDegrees(r.x), r.expected, r.tolerance);
  }
}

// The search's clock, which keeps the day and does the exact steps in
// double, against the plain routine, bit for bit: runs of times inside a
// day and across midnight UT (the day bounds themselves and their
// neighbours), jumps to other days, times so small, negative or large that
// the clock falls back to the extended test, and odd longitudes.
TEST(SiderealClock, EqualsLocalSiderealTimeBitForBit) {
  std::mt19937_64 random(2718);
  std::uniform_real_distribution<double> unit(0, 1);
  const double longitudes[] = {0, 122.84, -179.99, 360.5, -3e17};
  for (const double longitude : longitudes) {
    // Without kept days, and with days kept for part of the range (the
    // rest renewed as without).
    for (const bool keptDays : {false, true}) {
      sidereal::SiderealClock clock = keptDays ? sidereal::SiderealClock(longitude, 20000, 50000)
                                               : sidereal::SiderealClock(longitude);
      const auto expectSame = [&](double jd) {
        ASSERT_EQ(std::bit_cast<uint64_t>(clock.At(jd)),
                  std::bit_cast<uint64_t>(LocalSiderealTime(jd, longitude)))
            << "jd " << jd << " longitude " << longitude << " kept days " << keptDays;
      };
      for (int round = 0; round < 2000; ++round) {
        const double day = std::floor(-20000 + 100000 * unit(random)) + 0.5;  // a 0h UT
        for (const double jd : {day, std::nextafter(day, 0.0), std::nextafter(day, 1e9), day + 1,
                                std::nextafter(day + 1, 0.0)}) {
          expectSame(jd);
        }
        for (int k = 0; k < 8; ++k) expectSame(day + unit(random));
      }
      for (const double jd : {0.0, 1e-20, -1e-20, 0.5, 1.0, 1.49999, 1.5, 2.0, -0.5, -1.5,
                              19999.4, 19999.5, 50000.49, 50000.5, 4503599627370495.0,
                              4503599627370497.0, 1e300, -1e300}) {
        expectSame(jd);
        expectSame(jd);  // a second time, from the day it left behind
      }
    }
  }
}

// The side of the meridian without the sine must be the sine's sign:
// hour angles over two turns either way, then right at and next to every
// multiple of 180 degrees (where the sine's last bits decide), and the
// values beyond two turns or not numbers.
TEST(WestOfMeridian, SameAsTheSignOfTheSine) {
  const auto bySine = [](double h) {
    return astro_detail::Sin(h / horizon::kDegreesPerRadian) > 0;
  };
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> angle(-720, 720);
  for (int k = 0; k < 200000; ++k) {
    const double h = angle(random);
    ASSERT_EQ(horizon::WestOfMeridian(h), bySine(h)) << h;
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (int turn = -4; turn <= 4; ++turn) {
    double h = 180.0 * turn;
    for (int step = 0; step < 64; ++step) h = std::nextafter(h, -inf);
    for (int step = 0; step < 128; ++step, h = std::nextafter(h, inf)) {
      ASSERT_EQ(horizon::WestOfMeridian(h), bySine(h)) << h;
    }
    for (const double offset : {1e-7, 5.7e-8, 5.8e-8, -5.7e-8, -5.8e-8, 1e-3}) {
      ASSERT_EQ(horizon::WestOfMeridian(180.0 * turn + offset), bySine(180.0 * turn + offset));
    }
  }
  for (const double h : {1e6, -1e6, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(horizon::WestOfMeridian(h), bySine(h)) << h;
  }
}

}  // namespace
}  // namespace dravo
