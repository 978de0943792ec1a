#pragma once

// The values of `dravonelle predict`'s options, checked where they come in:
// each in its one accepted form and range, so that nothing the user typed
// is read as something else (the dialogue keeps its own, older rules).

#include <optional>
#include <string>

#include "cli/predict_options.h"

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
};

inline constexpr int kMaxNights = 3660;  // ten years

// An option refused: the option as typed on the command line, its value and
// the form it should have had.
struct OptionRefusal {
  std::string option;
  std::string value;
  OptionForm form = OptionForm::Longitude;
};

// The options whose texts are converted here rather than by the option
// parser, as typed (absent when not given).
struct OptionTexts {
  std::optional<std::string> format, encoding, jobs, elements, coverage, duration;
};

// Checks every value in `options` and converts `texts` into it (names in
// any case; --elements and --coverage kept in lower case). The first
// refusal, in the order of --help, or nullopt when all are taken.
std::optional<OptionRefusal> CheckOptionValues(const OptionTexts& texts, PredictOptions& options);

// "--latitude 95: use DD.MMSS, degrees north from -90 to 90 (south
// negative), minutes and seconds below 60": one line, no program name.
std::string DescribeOptionRefusal(const OptionRefusal& refusal);

}  // namespace dravo
