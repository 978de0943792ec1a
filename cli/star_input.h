#pragma once

// The stars of a command-line calculation: the star file as named (or
// standard input), or a catalogue with named columns and its extras.

#include "cli/calculation.h"
#include "cli/predict_options.h"
#include "session/observing_run.h"

namespace dravo {

class ProgressLine;

// ReadStars: the stars into `inputs` (stars, starFileShown, observing; the
// FileName answer becomes the catalogue's name as shown); the catalogue's
// problems on standard error. False with `failure` set when they cannot be
// read.
bool ReadStars(const PredictOptions& options, ObservingInputs& inputs, CalculationFailure& failure,
               ProgressLine* progress);

}  // namespace dravo
