#pragma once

// How far the listed minima can be trusted, on the command line: the
// options that ask for it and the summary of the stale stars.

#include <optional>
#include <string>
#include <vector>

#include "cli/predict_options.h"
#include "session/observing_run.h"
#include "session/option_refusal.h"

namespace CLI {
class App;
}

namespace dravo {

// The options' texts, as typed.
struct TrustTexts {
  std::optional<std::string> sigmaEpoch, sigmaPeriod, sigmaWindow, staleMinutes, staleYears, baseline;
};

// AddTrustOptions: --sigma-epoch, --sigma-period, --sigma-window,
// --stale-minutes, --stale-years, --drop-stale and --baseline on `predict`.
void AddTrustOptions(CLI::App& predict, TrustTexts& texts, PredictOptions& options);

// Each value in its accepted form, into `options`; the first refusal.
std::optional<OptionRefusal> CheckTrustOptions(const TrustTexts& texts, PredictOptions& options);

// Whether any of them is given: the minima then carry their uncertainty
// and staleness.
bool TrustAsked(const PredictOptions& options);

// The trust the options ask of the calculation.
void AskedTrust(const PredictOptions& options, ObservingInputs& inputs);

}  // namespace dravo
