#include "astro/precession.h"
#include "astro/sexagesimal.h"
#include "predict/star_positions.h"

namespace dravo {
namespace {

// Star positions are given for the equinox 2000.0.
constexpr double kCatalogueEquinox = 2000.0;  // decimal years

// Hours to degrees of right ascension.
constexpr double kDegreesPerHour = 15.0;

}  // namespace

void PrepareStarPositions(StarTable& table, double decimalYear) {
  PrepareStarPositions(table, decimalYear, 0, table.StarCount());
}

void PrepareStarPositions(StarTable& table, double decimalYear, std::size_t first,
                          std::size_t last) {
  for (std::size_t index = first; index < last; ++index) {
    StarEntry& star = table.stars[index];
    if (!star.DecimalPosition) {
      star.RaHours = DmsToDecimal(star.RaSexagesimal);
      star.DecDegrees = DmsToDecimal(star.DecSexagesimal);
    }
    const PrecessedPosition ofDate =
        Precess(kCatalogueEquinox, star.RaHours, star.DecDegrees, decimalYear);
    star.RaHoursOfDate = ofDate.rightAscension;
    star.DecDegreesOfDate = ofDate.declination;
    // The product of a double and 15 rounded once to double, whether formed
    // in double or in long double: the stored value is the same.
    star.RaDegreesOfDate = star.RaHoursOfDate * kDegreesPerHour;
  }
}

}  // namespace dravo
