#pragma once

// One calculation of the command-line mode: the options turned into the
// observing calculation's inputs (the answers from the settings file, the
// built-in defaults and the options; the stars), and the calculation run.

#include <optional>
#include <string>
#include <vector>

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

// Calculate in two steps: the inputs (the options, the settings, the
// stars read), then the calculation of them.
std::optional<ObservingInputs> CalculationInputs(const PredictOptions& options, CalculationFailure& failure,
                                                 ProgressLine* progress = nullptr);
std::optional<ObservingRun> RunCalculation(const PredictOptions& options, ObservingInputs inputs,
                                           CalculationFailure& failure, ProgressLine* progress = nullptr);

// A search that failed as the user is told of it: the star that cannot be
// searched (in `starFileShown`), or a stop. False, for `return`.
bool FailedSearch(const SearchError& error, const std::string& starFileShown, CalculationFailure& failure);

// CalculateSites: the calculation of each site's options (SiteOptions), in
// their order, the stars read once; each run as Calculate gives it for
// those options alone. nullopt with `failure` set (naming the site) when one
// cannot be made.
std::optional<std::vector<ObservingRun>> CalculateSites(const std::vector<PredictOptions>& sites,
                                                        CalculationFailure& failure,
                                                        ProgressLine* progress = nullptr);

// CalculateAsked: the one calculation, or with --sites and --site one for
// each site asked for; `severalSites` false refuses more than one (the
// formats that show one site).
std::optional<std::vector<ObservingRun>> CalculateAsked(const PredictOptions& options, bool severalSites,
                                                        CalculationFailure& failure, ProgressLine* progress);

}  // namespace dravo
