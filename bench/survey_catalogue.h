#pragma once

// A catalogue the size of the eclipsing binaries of a whole-sky survey
// (some 2,200,000 stars) made up at random, the same stars for the same
// count on every machine: positions uniform over the sky, epochs over the
// survey's three years (ReducedJD 56800 to 57900), periods from 0.2 to 100
// days, evenly in their logarithm; decimal positions, as a catalogue gives
// them.

#include <cmath>
#include <cstddef>
#include <random>
#include <string>

#include "files/star_file.h"

namespace dravo {

inline StarTable SurveyCatalogue(std::size_t count) {
  std::mt19937_64 random(2200000);
  std::uniform_real_distribution<double> unit(0, 1);
  StarTable table;
  table.stars.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    StarEntry& star = table.stars[k];
    star.Name = "Survey " + std::to_string(4000000000000000000ULL + k * 7919);
    star.RaHours = 24 * unit(random);
    star.DecDegrees = std::asin(2 * unit(random) - 1) * 57.29577951308232;
    star.DecimalPosition = true;
    star.Epoch = 56800 + 1100 * unit(random);
    star.Period = 0.2 * std::exp(unit(random) * std::log(500.0));
  }
  return table;
}

}  // namespace dravo
