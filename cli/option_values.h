#pragma once

// The values of `dravonelle predict`'s options, checked where they come in:
// each in its one accepted form and range, so that nothing the user typed
// is read as something else (the dialogue keeps its own, older rules).

#include <optional>
#include <string>

#include "cli/predict_options.h"
#include "session/option_refusal.h"

namespace dravo {

// The options whose texts are converted here rather than by the option
// parser, as typed (absent when not given).
struct OptionTexts {
  std::optional<std::string> format, encoding, jobs, elements, coverage, duration, eventSpan;
};

// Checks every value in `options` and converts `texts` into it (names in
// any case). The first
// refusal, in the order of --help, or nullopt when all are taken.
std::optional<OptionRefusal> CheckOptionValues(const OptionTexts& texts, PredictOptions& options);

}  // namespace dravo
