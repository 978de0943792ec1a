#pragma once

#include <cstdint>

#include "astro/sexagesimal.h"
#include "predict/predict_minima.h"

namespace dravo::prediction_test {

// The built-in site and limits, start date 2026-12-22, over `numdays` days.
inline SearchInputs DefaultInputs(int16_t numdays = 7) {
  SearchInputs in;
  in.Year = 2026;
  in.Month = 12;
  in.Day = 22;
  in.TimeZone = 7;
  in.Numdays = numdays;
  in.LongitudeDegrees = DmsToDecimal(122.50515);
  in.LatitudeDegrees = DmsToDecimal(53.45289);
  in.MaxSun = -10;
  in.MinStar = 30;
  return in;
}

}  // namespace dravo::prediction_test
