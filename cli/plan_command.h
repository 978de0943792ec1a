#pragma once

// `dravonelle plan`: the calculation of `predict`, then each night's best
// minima whose windows do not overlap, with the score of each and why each
// other was left out, as CSV, JSON or a chart that marks the picks.

#include "cli/predict_options.h"

namespace dravo {

// RunPlan: the plan from the options (a format among csv, json, svg, pdf,
// png, html); one line per failure on standard error. The exit status.
int RunPlan(const PredictOptions& options);

}  // namespace dravo
