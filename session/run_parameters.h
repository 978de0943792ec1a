#pragma once

#include <cstdint>
#include <string>

#include "predict/predict_minima.h"

namespace dravo {

// The values of one calculation. Every field is kept as the text last
// accepted (the default at the next prompt) and, except FileName and SecMin,
// as the number derived from that text.
struct RunParameters {
  std::string LongitudeText = "122.50515";
  std::string LatitudeText = "53.45289";
  std::string TimeZoneText = "7";
  std::string YearText;
  std::string MonthText;
  std::string DayText;
  std::string NumdaysText = "7";
  std::string MaxSunText = "-10";
  std::string MinStarText = "30";
  std::string FileName = "DravoLst.csv";  // as shown, checked and saved
  std::string SecMinText;                 // "Y", "N" or empty

  double Longitude = 0;         // the typed DDD.MMSS number, west positive
  double LongitudeDegrees = 0;  // decimal degrees
  double Latitude = 0;          // the typed DD.MMSS number
  double LatitudeDegrees = 0;   // decimal degrees
  int16_t TimeZone = 0;         // hours behind UT
  int16_t Year = 0;
  int16_t Month = 0;
  int16_t Day = 0;
  int16_t Numdays = 0;
  double MaxSun = 0;   // degrees
  double MinStar = 0;  // degrees
  bool SecMin = false;

  // The path actually opened for FileName (case-insensitive lookup).
  std::string FilePath;
};

// Whether an event is listed: every primary, the secondaries when asked
// for. The search keeps both; the listing, the report, the exports and the
// chart show only these.
inline bool IsListedEvent(const MinimumEvent& event, bool secondaryMinima) {
  return event.Type == MinimumType::Primary || secondaryMinima;
}

// The numbers of the answers as the search takes them.
inline SearchInputs SearchInputsOf(const RunParameters& p) {
  SearchInputs in;
  in.Year = p.Year;
  in.Month = p.Month;
  in.Day = p.Day;
  in.TimeZone = p.TimeZone;
  in.Numdays = p.Numdays;
  in.LongitudeDegrees = p.LongitudeDegrees;
  in.LatitudeDegrees = p.LatitudeDegrees;
  in.MaxSun = p.MaxSun;
  in.MinStar = p.MinStar;
  return in;
}

}  // namespace dravo
