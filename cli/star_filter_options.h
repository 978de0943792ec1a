#pragma once

// The stars kept by what a catalogue says of them, on the command line:
// --brightest, --faintest, --min-depth and --type, and the note of what
// they did.

#include <optional>
#include <string>

#include "cli/predict_options.h"
#include "session/observing_run.h"
#include "session/option_refusal.h"

namespace CLI {
class App;
}

namespace dravo {

// The options' texts, as typed.
struct StarFilterTexts {
  std::optional<std::string> brightest, faintest, minDepth, types;
};

// AddStarFilterOptions: the four options on `command`.
void AddStarFilterOptions(CLI::App& command, StarFilterTexts& texts);

// Each value in its accepted form, into `options.filters`; the first refusal.
std::optional<OptionRefusal> CheckStarFilterOptions(const StarFilterTexts& texts, PredictOptions& options);

// The lines on standard error of what the filters did (none without them).
void TellStarFilters(const ObservingRun& run);

}  // namespace dravo
