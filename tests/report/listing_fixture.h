#pragma once

// Small tables of events for the listing and report tests.

#include <string>
#include <vector>

#include "predict/minimum_event.h"
#include "report/report_data.h"

namespace dravo::listing_test {

// The run of the example night: the built-in defaults, time zone 7.
inline ReportParameters ExampleParameters() {
  ReportParameters p;
  p.Longitude = 122.50515;
  p.Latitude = 53.45289;
  p.TimeZone = 7;
  p.Numdays = 7;
  p.MaxSun = -10;
  p.MinStar = 30;
  p.FileName = "DravoLst.csv";
  p.SecMin = true;
  return p;
}

// An event of `table`; the star's name is added to the table's names.
inline MinimumEvent MakeEvent(EventTable& table, double jd, const std::string& star, int year, int month, int day, int hour,
                              int minute, float second, double azim, double alt,
                              MinimumType type = MinimumType::Primary) {
  MinimumEvent e;
  e.JD = jd;
  e.Star = table.AddName(star);
  e.LocalYear = static_cast<int16_t>(year);
  e.LocalMonth = static_cast<int16_t>(month);
  e.LocalDay = static_cast<int16_t>(day);
  e.LocalHour = static_cast<int16_t>(hour);
  e.LocalMinute = static_cast<int16_t>(minute);
  e.LocalSecond = second;
  e.Azim = azim;
  e.Alt = alt;
  e.Type = type;
  return e;
}

// RZ Cas, AI Dra (secondary) and TX UMa on the night of 1999 Feb 24.
inline EventTable ExampleNight() {
  EventTable t;
  t.events.push_back(MakeEvent(t, 51234.76543217812, "RZ Cas", 1999, 2, 24, 23, 22, 13, 47.81, 58.279));
  t.events.push_back(
      MakeEvent(t, 51234.87857123, "AI Dra", 1999, 2, 25, 2, 5, 9, 301.46, 8.912, MinimumType::Secondary));
  t.events.push_back(MakeEvent(t, 51234.90123456, "TX UMa", 1999, 2, 25, 2, 37, 47, 5.12, 31.93));
  return t;
}

// An event on night `night` (0 = the night of 1999 Feb 24, time zone 7),
// `hour` hours after 20:00 local; the local fields are only labels here.
inline MinimumEvent NightEvent(EventTable& table, int night, double hour, const std::string& star,
                               MinimumType type = MinimumType::Primary) {
  // 20:00 local at time zone 7 is 03:00 UT of the next day: JD 51234.625.
  const double jd = 51234.625 + night + hour / 24.0;
  return MakeEvent(table, jd, star, 1999, 2, 24 + night, 20 + static_cast<int>(hour) % 4, 0, 0, 100.5, 45.5, type);
}

}  // namespace dravo::listing_test
