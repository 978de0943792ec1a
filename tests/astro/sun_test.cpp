// The Sun's ecliptic longitude and the ecliptic-to-equatorial rotation.

#include "astro/sun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dravo {
namespace {

TEST(SunLongitude, ReferenceValues) {
  struct Row { const char* why; double jd, expected, tolerance; };
  const Row rows[] = {
      // N = 0, M = 356.531074, C = -0.115930.
      {"at the epoch 1975 January 0", 42412.5, 278.925540, 5e-7},
      {"2000 March 20, 07:34 UT", 51623.81527777778, 359.81037, 5e-6},
      {"2000 June 21, 01:48 UT", 51716.575, 89.81748, 5e-6},
      {"2001 January 1, 0h", 51910.5, 280.45333, 5e-6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_NEAR(SunLongitude(r.jd), r.expected, r.tolerance);  // given to the digits shown
  }
}

// Far instants take the reduction's fmod path (a loop of single steps
// would never end for them); that this path gives the loop's value is
// Reduction.FastPathEqualsLoop.
TEST(SunLongitude, FarFutureStaysInRange) {
  for (double jd : {1.0e6, 1.0e9, 1e15, 1e300, 1.7e308}) {
    SCOPED_TRACE(jd);
    const double l = SunLongitude(jd);
    EXPECT_GT(l, 0);
    EXPECT_LE(l, 360);
  }
}

TEST(EclipticToEquatorial, OnTheEcliptic) {
  struct Row { const char* why; double longitude, ra, dec, tolerance; };
  const Row rows[] = {
      // References given to six decimals.
      {"first quadrant", 30, 27.912216, 11.467625, 5e-7},
      {"second quadrant", 120, 122.179444, 20.142505, 5e-7},
      {"third quadrant", 200, 198.467239, -7.816271, 5e-7},
      {"fourth quadrant", 300, 302.179444, -20.142505, 5e-7},
      // alpha0 comes out near -90 and the second-quadrant row adds 180; the
      // declination is the obliquity (23.43 held in single precision).
      {"solstice", 90, 90, 23.4300003052, 5e-10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const EquatorialDegrees e = EclipticToEquatorial(r.longitude, 0);
    EXPECT_NEAR(e.rightAscension, r.ra, r.tolerance);
    EXPECT_NEAR(e.declination, r.dec, r.tolerance);
  }
  const EquatorialDegrees at0 = EclipticToEquatorial(0, 0);
  EXPECT_EQ(at0.rightAscension, 0);
  EXPECT_EQ(at0.declination, 0);
  // 360 is quadrant 0: no correction, alpha0 a tiny positive number.
  const EquatorialDegrees at360 = EclipticToEquatorial(360, 0);
  EXPECT_GT(at360.rightAscension, 0);
  EXPECT_LT(at360.rightAscension, 1e-8);
}

// Off the ecliptic every row of the quadrant table can apply. The expected
// value is alpha0 = atan(tan(lambda) cos(eps) - tan(beta) sin(eps) / cos(lambda))
// in degrees, plus the addend of the row.
TEST(EclipticToEquatorial, QuadrantRows) {
  struct Row { const char* why; double lambda, beta, addend; };
  const Row rows[] = {
      {"q1, lambda < 10, alpha0 < 0", 5, 40, 360},
      {"q1, lambda > 80, alpha0 < 0", 85, 70, 180},
      {"q1, alpha0 > 0: none", 5, -40, 0},
      {"q1, lambda > 80 but alpha0 > 0: none", 85, 40, 0},
      {"q2, alpha0 < 0", 95, 40, 180},
      {"q2, lambda > 170, alpha0 > 0", 175, 40, 180},
      {"q2, lambda < 170, alpha0 > 0: none", 95, 70, 0},
      {"q3, lambda < 190, alpha0 < 0", 185, -40, 180},
      {"q3, alpha0 > 0", 200, 40, 180},
      {"q3, lambda > 260, alpha0 < 0", 265, -70, 360},
      {"q3, alpha0 < 0 in the middle: none", 200, -40, 0},
      {"q4, lambda < 280, alpha0 > 0", 275, -70, 180},
      {"q4, alpha0 < 0", 300, 40, 360},
      {"q4, lambda >= 280, alpha0 > 0: none", 300, -70, 0},
      {"q0, negative longitude: none", -30, 10, 0},
      {"q0, 360 and above: none", 400, 10, 0},
  };
  const double r = 57.295779513, eps = 23.43000030517578;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const double alpha0 =
        std::atan(std::tan(row.lambda / r) * std::cos(eps / r) -
                  std::tan(row.beta / r) * std::sin(eps / r) / std::cos(row.lambda / r)) *
        r;
    // 1e-9: the reference is formed in plain double.
    EXPECT_NEAR(EclipticToEquatorial(row.lambda, row.beta).rightAscension, alpha0 + row.addend,
                1e-9);
  }
}

TEST(ArcSinDegrees, GuardsAndValues) {
  struct Row { const char* why; double x, expected, tolerance; };
  const Row rows[] = {
      {"one", 1, 90, 0},
      {"minus one", -1, -90, 0},
      {"beyond the guard", 0.9999999995, 90, 0},
      {"beyond the negative guard", -0.9999999995, -90, 0},
      {"far beyond", 1e300, 90, 0},
      {"half", 0.5, 30, 1e-11},  // up to the rounding of R and atan
      {"zero", 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    if (r.tolerance == 0) EXPECT_EQ(ArcSinDegrees(r.x), r.expected);
    else EXPECT_NEAR(ArcSinDegrees(r.x), r.expected, r.tolerance);
  }
}

}  // namespace
}  // namespace dravo

namespace dravo {
namespace {

// The Sun's place before the model's epoch (1975 January 0), in every
// season, against astropy 5.2.1: get_sun(t) transformed to TETE (true
// equator and equinox of date), t in UTC at the date and hour given. The
// model's mean motion is 360 / 365.25 deg/day, slower than the tropical
// 360 / 365.2422 by 0.0077 deg a year, so it drifts ahead of the Sun going
// back: 0.1 deg by 1960, 0.4 by 1925, 0.6 by 1900. The tolerance is that
// drift plus 0.1 deg for the first-order equation of the centre.
TEST(SunPosition, BeforeTheEpochAgainstAstropy) {
  struct Row { const char* when; double jd, ra, dec, tolerance; };
  const Row rows[] = {
      {"1900-02-01 0h", 15051.5, 314.172, -17.283, 0.7},
      {"1900-05-01 0h", 15140.5, 37.743, 14.871, 0.7},
      {"1900-08-01 0h", 15232.5, 130.686, 18.208, 0.7},
      {"1900-11-01 0h", 15324.5, 215.750, -14.222, 0.7},
      {"1925-02-01 0h", 24182.5, 314.097, -17.301, 0.5},
      {"1925-05-01 0h", 24271.5, 37.691, 14.852, 0.5},
      {"1925-08-01 0h", 24363.5, 130.636, 18.218, 0.5},
      {"1925-11-01 0h", 24455.5, 215.680, -14.197, 0.5},
      {"1950-02-01 0h", 33313.5, 314.024, -17.322, 0.3},
      {"1950-05-01 0h", 33402.5, 37.645, 14.838, 0.3},
      {"1950-08-01 0h", 33494.5, 130.602, 18.227, 0.3},
      {"1950-11-01 0h", 33586.5, 215.627, -14.179, 0.3},
      {"1960-12-21 0h, the solstice", 37289.5, 269.055, -23.439, 0.2},
      {"1967-02-01 0h", 39522.5, 313.887, -17.357, 0.2},
      {"1967-05-01 0h", 39611.5, 37.529, 14.798, 0.2},
      {"1967-08-01 0h", 39703.5, 130.491, 18.254, 0.2},
      {"1967-09-01 12h", 39735.0, 160.002, 8.437, 0.2},
      {"1967-11-01 0h", 39795.5, 215.508, -14.138, 0.2},
      {"1972-03-01 0h", 41377.5, 342.013, -7.627, 0.2},
      {"1974-02-01 0h", 42079.5, 314.206, -17.267, 0.1},
      {"1974-05-01 0h", 42168.5, 37.838, 14.895, 0.1},
      {"1974-08-01 0h", 42260.5, 130.805, 18.171, 0.1},
      {"1974-11-01 0h", 42352.5, 215.812, -14.236, 0.1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.when);
    const double longitude = SunLongitude(r.jd);
    EXPECT_GE(longitude, 0);
    EXPECT_LE(longitude, 360);
    const EquatorialDegrees e = EclipticToEquatorial(longitude, 0);
    EXPECT_NEAR(std::remainder(e.rightAscension - r.ra, 360.0), 0, r.tolerance);
    EXPECT_NEAR(e.declination, r.dec, r.tolerance);
  }
}

// Across the epoch the longitude moves on smoothly: no 360-degree step of
// the mean longitude reaches the result as a jump.
TEST(SunLongitude, ContinuousAcrossTheEpoch) {
  const double before = SunLongitude(42412.5 - 1e-6);
  const double at = SunLongitude(42412.5);
  EXPECT_NEAR(std::remainder(at - before, 360.0), 0, 1e-5);
  // One model year earlier; the daily motion is held in single precision,
  // so 365.25 days make 360 degrees to about 1e-6.
  EXPECT_NEAR(SunLongitude(42412.5 - 365.25), at, 1e-5);
}

}  // namespace
}  // namespace dravo
