#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "astro/calendar.h"
#include "astro/sexagesimal.h"
#include "files/star_file.h"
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

// Limits that keep every candidate: no altitude is at or below -90 and no
// Sun at or above 90 here.
inline SearchInputs KeepEverything(SearchInputs in) {
  in.MinStar = -90;
  in.MaxSun = 90;
  return in;
}

// The window's start: 20h local time of the first day, as a reduced JD.
inline double WindowStartOf(SearchInputs in) {
  return CalendarToReducedJD(in.Year, in.Month, in.Day, static_cast<int16_t>(in.TimeZone + 20),
                             0, 0.0f);
}

// A star as the star file gives it: position packed as HH.MMSS and
// +-DD.MMSS (a northern one that never sets here by default), epoch and
// period in days.
inline StarEntry Star(std::string name, double epoch, double period, double ra = 2.484515,
                      double dec = 69.3803) {
  StarEntry star;
  star.Name = std::move(name);
  star.RaSexagesimal = ra;
  star.DecSexagesimal = dec;
  star.Epoch = epoch;
  star.Period = period;
  return star;
}

// A table of `stars` with record lines as a file gives them (from line 3).
inline StarTable TableOf(std::vector<StarEntry> stars) {
  StarTable table;
  for (std::size_t k = 0; k < stars.size(); ++k) table.recordLines.push_back(k + 3);
  table.stars = std::move(stars);
  return table;
}

}  // namespace dravo::prediction_test
