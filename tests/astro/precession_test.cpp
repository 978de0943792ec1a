// Precession with the classical annual rates, equinox 2000.0.

#include "astro/precession.h"

#include <gtest/gtest.h>

namespace dravo {
namespace {

TEST(Precess, ReferenceValuesToTenDigits) {
  struct Row { const char* why; double ra, dec, target, raOut, decOut; };
  // Tolerance 5e-11: the references are given to ten decimals.
  const Row rows[] = {
      {"origin", 0, 0, 2010.0, 0.0085394445, 0.0556622239},
      {"cos alpha = 0: the declination does not move", 6, 45, 2010.0, 6.0122502500, 45.0},
      {"southern, west", 18, -45, 2010.0, 18.0122502500, -45.0},
      {"just below 24 h comes out above 24 h", 23.999, 10, 2010.0, 24.0075392732, 10.0556622220},
      // Over 3600 years the shifts show the rates themselves: m in hours,
      // n'' in degrees, and m + n (tan 45 = 1) at 6 h.
      {"rate m = 3.0742000116 s", 0, 0, 5600.0, 3.0742000116, 20.0384006137},
      {"rate m + n = 3.0742000116 + 1.3358899943 s", 6, 45, 5600.0, 6 + 4.4100900059, 45.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const PrecessedPosition p = Precess(2000.0, r.ra, r.dec, r.target);
    EXPECT_NEAR(p.rightAscension, r.raOut, 5e-11);
    EXPECT_NEAR(p.declination, r.decOut, 5e-11);
  }
}

TEST(Precess, TargetAtTheEquinoxChangesNothing) {
  for (double ra : {0.0, 5.5, 23.999}) {
    for (double dec : {-89.0, 0.0, 45.5}) {
      const PrecessedPosition p = Precess(2000.0, ra, dec, 2000.0);
      EXPECT_EQ(p.rightAscension, ra);
      EXPECT_EQ(p.declination, dec);
    }
  }
}

TEST(Precess, EarlierTargetMovesBackByTheSameRates) {
  const double ra = 13.25, dec = -20.5;
  const PrecessedPosition ahead = Precess(2000.0, ra, dec, 2010.0);
  const PrecessedPosition back = Precess(2000.0, ra, dec, 1990.0);
  // The shifts are formed from dt = +-10 exactly, so they are exact negatives.
  EXPECT_EQ(back.rightAscension - ra, -(ahead.rightAscension - ra));
  EXPECT_EQ(back.declination - dec, -(ahead.declination - dec));
  EXPECT_LT(back.rightAscension, ra);
}

}  // namespace
}  // namespace dravo
