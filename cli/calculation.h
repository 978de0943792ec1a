#pragma once

// One calculation of the command-line mode: the options turned into the
// observing calculation's inputs (the answers from the settings file, the
// built-in defaults and the options; the stars), and the calculation run.

#include <optional>
#include <string>

#include "cli/predict_options.h"
#include "session/observing_run.h"

namespace dravo {

// A failure with its one-line message and exit status.
struct CalculationFailure {
  int status = kExitInternal;
  std::string message;
};

// Sets `failure` and gives false, for `return Fail(...)`.
inline bool Fail(CalculationFailure& failure, int status, std::string message) {
  failure.status = status;
  failure.message = std::move(message);
  return false;
}

// Calculate: everything up to the sorted, dated events with their extras.
// nullopt with `failure` set when an option, the settings, the star file or
// a star cannot be used. `progress` (optional) hears how the star file's
// reading, the search and the extras go, and can stop them.
class ProgressLine;
std::optional<ObservingRun> Calculate(const PredictOptions& options, CalculationFailure& failure,
                                      ProgressLine* progress = nullptr);

}  // namespace dravo
