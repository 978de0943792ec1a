#pragma once

#include <cstddef>

#include "files/star_file.h"

namespace dravo {

// PrepareStarPositions: for every star, RaHours and DecDegrees (2000.0,
// decimal hours and degrees) from the packed fields by DmsToDecimal; the
// positions of date by Precess from 2000.0 to `decimalYear` (decimal years);
// RaDegreesOfDate = RaHoursOfDate * 15. The packed fields are kept.
void PrepareStarPositions(StarTable& table, double decimalYear);

// The same for stars [first, last) only.
void PrepareStarPositions(StarTable& table, double decimalYear, std::size_t first,
                          std::size_t last);

}  // namespace dravo
