#pragma once

// One calculation of the command-line mode: the answers (from the settings
// file, the built-in defaults and the options), the stars, the search, the
// order and the local times in the chosen zone.

#include <optional>
#include <string>
#include <vector>

#include "app/run_parameters.h"
#include "cli/predict_options.h"
#include "cli/time_zone.h"
#include "files/star_file.h"
#include "predict/minimum_event.h"

namespace dravo {

struct Calculation {
  RunParameters parameters;     // the answers as used
  std::optional<ZoneRule> zone; // the local time
  StarTable stars;              // positions of date filled
  SearchWindow window;
  EventTable table;             // sorted, local times from firstIndex on
  std::size_t firstIndex = 1;
  // Minutes local time is ahead of UT at each event (slot k at k - 1);
  // empty for a whole-hour fixed zone (the dialogue's rule).
  std::vector<int> offsetMinutes;
  std::string starFileShown;    // the star file as named in messages
};

// A failure with its one-line message and exit status.
struct CalculationFailure {
  int status = kExitInternal;
  std::string message;
};

// Calculate: everything up to the sorted, dated events. nullopt with
// `failure` set when an option, the settings, the star file or a star
// cannot be used.
std::optional<Calculation> Calculate(const PredictOptions& options, CalculationFailure& failure);

}  // namespace dravo
