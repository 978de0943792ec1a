#pragma once

// Stars spread evenly over the sky for tests that compare two ways of
// finding the same minima: "S<k>", right ascension and declination in
// decimal form, an epoch in ReducedJD 56800 to 57900, and a period spread
// evenly in its logarithm from `shortestDays` to `shortestDays * range`.

#include <cmath>
#include <cstddef>
#include <random>
#include <string>

#include "files/star_file.h"

namespace dravo::testing {

inline StarEntry RandomSkyStar(std::mt19937_64& random, std::size_t k, double shortestDays, double range) {
  std::uniform_real_distribution<double> unit(0, 1);
  StarEntry star;
  star.Name = "S" + std::to_string(k);
  star.RaHours = 24 * unit(random);
  star.DecDegrees = std::asin(2 * unit(random) - 1) * 57.29577951308232;
  star.DecimalPosition = true;
  star.Epoch = 56800 + 1100 * unit(random);
  star.Period = shortestDays * std::exp(unit(random) * std::log(range));
  return star;
}

}  // namespace dravo::testing
