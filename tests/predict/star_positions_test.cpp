// PrepareStarPositions: the packed fields decoded, the positions carried to
// the date, the packed fields kept.

#include <gtest/gtest.h>

#include "astro/precession.h"
#include "astro/sexagesimal.h"
#include "predict/star_positions.h"

namespace dravo {
namespace {

StarTable TwoStars() {
  StarTable table;
  StarEntry a;
  a.Name = "A";
  a.RaSexagesimal = 12.3045;   // 12 h 30 min 45 s
  a.DecSexagesimal = -5.2113;  // -5 deg 21' 13"
  StarEntry b;
  b.Name = "B";
  b.RaSexagesimal = 23.551659;
  b.DecSexagesimal = 89.1550;
  table.stars = {a, b};
  return table;
}

TEST(PrepareStarPositions, DecodesAndPrecesses) {
  StarTable table = TwoStars();
  PrepareStarPositions(table, 2024.5);
  for (const StarEntry& star : table.stars) {
    SCOPED_TRACE(star.Name);
    EXPECT_EQ(star.RaHours, DmsToDecimal(star.RaSexagesimal));
    EXPECT_EQ(star.DecDegrees, DmsToDecimal(star.DecSexagesimal));
    const PrecessedPosition ofDate = Precess(2000.0, star.RaHours, star.DecDegrees, 2024.5);
    EXPECT_EQ(star.RaHoursOfDate, ofDate.rightAscension);
    EXPECT_EQ(star.DecDegreesOfDate, ofDate.declination);
    EXPECT_EQ(star.RaDegreesOfDate, ofDate.rightAscension * 15);
  }
  EXPECT_EQ(table.stars[0].RaSexagesimal, 12.3045);  // kept as read
  EXPECT_EQ(table.stars[0].DecSexagesimal, -5.2113);
  // 12 h 30 min 45 s = 12.5125 h; -(5 + 21/60 + 13/3600) deg. The packed
  // decimals are not exact in binary, hence the bound.
  EXPECT_NEAR(table.stars[0].RaHours, 12.5125, 1e-12);
  EXPECT_NEAR(table.stars[0].DecDegrees, -5.353611111111111, 1e-12);
}

TEST(PrepareStarPositions, AtTheCatalogueEquinoxNothingMoves) {
  StarTable table = TwoStars();
  PrepareStarPositions(table, 2000.0);
  for (const StarEntry& star : table.stars) {
    SCOPED_TRACE(star.Name);
    EXPECT_NEAR(star.RaHoursOfDate, star.RaHours, 1e-15);
    EXPECT_NEAR(star.DecDegreesOfDate, star.DecDegrees, 1e-13);
  }
}

}  // namespace
}  // namespace dravo
