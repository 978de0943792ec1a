#pragma once

// The plan as CSV (a header row, one row per listed minimum, picks and
// skips alike) and as JSON (the nights, each with its picks and its
// skipped minima). Instants are UTC to the whole second: in the CSV as
// spreadsheets read date-times ("2026-12-23 03:17:21"), in the JSON RFC
// 3339 ("2026-12-23T03:17:21Z"); the scores to four decimals.

#include <string>
#include <vector>

#include "plan/night_plan.h"
#include "session/observing_run.h"

namespace dravo {

std::string PlanCsv(const ObservingRun& run, const std::vector<NightPlan>& plans);
std::string PlanJson(const ObservingRun& run, const std::vector<NightPlan>& plans, bool compact);

}  // namespace dravo
