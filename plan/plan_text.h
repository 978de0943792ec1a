#pragma once

// The plan for a person: a text of at most about 80 columns, UTF-8 with LF
// line ends. A head with the site (its name from a sites file), the limits
// and the score's rule; then each night with its dark span, how many were
// picked and their total, and one line per listed minimum in time order:
// "*" for a pick, the minimum on the local clock, the star, the type, the
// window on the local clock and the score; under each pick the score's
// parts, after each skip why.
//
//   Tue 2026-12-22, dark 18:05 to 08:11: 4 of 13 picked, total 1.1158
//   * 20:17:21  SW Lac             I   18:42-21:52  0.4013
//         obs 1.00  alt 0.87  twi 1.00  moon 0.93  sig 1.00  stl 0.50  pri 1.00
//     21:47:26  AB And             I   20:12-23:22  0.3479  overlaps SW Lac 20:17

#include <string>
#include <vector>

#include "plan/night_plan.h"
#include "session/observing_run.h"

namespace dravo {

std::string PlanText(const ObservingRun& run, const std::vector<NightPlan>& plans);

// What the plan made of one minimum: "picked", "overlaps SW Lac 20:17" (the
// pick on the local clock), "score zero".
std::string PlanNote(const ObservingRun& run, const PlanEntry& entry);

}  // namespace dravo
