#pragma once

// An option's value refused by the command line: which option, the value
// as typed and the form it should have had. The words are the message
// table's.

#include <string>

namespace dravo {

// Which accepted form an option's value failed.
enum class OptionForm {
  Longitude,     // DDD.MMSS, -180 to 180
  Latitude,      // DD.MMSS, -90 to 90
  TimeZone,      // hours behind UT, -24 to 24
  Date,          // YYYY-MM-DD, a day of the calendar
  Nights,        // a whole number, 1 to kMaxNights
  Altitude,      // degrees, -90 to 90
  Format,        // one of the format names
  Encoding,      // utf-8, utf8, cp437
  Elements,      // jd, hjd, bjd
  Coverage,      // mid, whole, any
  Jobs,          // a whole number, 0 to 1024
  Duration,      // hours, more than 0, less than 240
  FitFormat,     // report, csv, svg, pdf, png (dravonelle fit)
  Clip,          // errors, 0 to 1000 (dravonelle fit)
  Columns,       // a catalogue's column map
  ElementsError, // days, 0 or more
  SigmaWindow,   // sigmas, 0 to 10
  StaleMinutes,  // minutes, more than 0
  StaleYears,    // years, more than 0
  Baseline,      // minutes, 0 to 1440
  Magnitude,     // magnitudes, -2 to 30
  Depth,         // magnitudes, more than 0, at most 10
  VarTypes,      // types of variability split by commas
  BrightestFainter,  // --brightest no larger than --faintest
};

inline constexpr int kMaxNights = 3660;  // ten years

// An option refused: the option as typed on the command line, its value and
// the form it should have had.
struct OptionRefusal {
  std::string option;
  std::string value;
  OptionForm form = OptionForm::Longitude;
};

}  // namespace dravo
