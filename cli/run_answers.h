#pragma once

// The answers of a command-line calculation: the settings file's texts (or
// the built-in defaults), today's date, then each option in the dialogue's
// own forms and with its refusals.

#include "cli/calculation.h"
#include "cli/predict_options.h"
#include "session/run_parameters.h"
#include "session/time_zone.h"

namespace dravo {

// AnswersFromOptions: `parameters` and `zone` as the options and the
// settings give them; false with `failure` set for a setting or option that
// cannot be used.
bool AnswersFromOptions(const PredictOptions& options, RunParameters& parameters, ZoneRule& zone,
                        CalculationFailure& failure);

}  // namespace dravo
