#pragma once

namespace dravo {

// Coordinates of date from Precess.
struct PrecessedPosition {
  double rightAscension = 0;  // hours, not reduced to 0..24
  double declination = 0;     // degrees, not limited to +-90
};

// Precess: carries a position from the equinox `equinox` (decimal years;
// the system passes 2000.0) to `targetYear` with the classical annual rates
// m, n, n'' evaluated at the input equinox and applied linearly.
//   rightAscension hours, declination degrees.
PrecessedPosition Precess(double equinox, double rightAscension, double declination,
                          double targetYear);

}  // namespace dravo
