#pragma once

// `dravonelle plan`: the calculation of `predict`, then each night's best
// minima whose windows do not overlap, with the score of each and why each
// other was left out, as a text, CSV, JSON, a calendar, a scheduler list or
// a chart that marks the picks.

#include <optional>
#include <string>

#include "cli/predict_options.h"

namespace dravo {

// What the plan takes beyond the options of predict.
struct PlanOptions {
  bool esl = false;                     // --format esl: the scheduler list
  bool report = false;                  // --format report: the plan to read
  std::optional<std::string> sequence;  // --sequence: the capture sequence of every job
};

// The plan's --format as typed (any case): true with `run.format` set (or
// `plan.esl`, `plan.report`) for report, csv, json, ics, esl, svg, pdf,
// png and html.
bool TakePlanFormat(const std::string& typed, PredictOptions& run, PlanOptions& plan);

// RunPlan: the plan from the options; one line per failure on standard
// error. The exit status.
int RunPlan(const PredictOptions& options, const PlanOptions& plan);

}  // namespace dravo
