#pragma once

// The plan handed to other programs: a calendar of its picks (RFC 5545),
// and a scheduler list that an observatory's control program loads and
// runs (Ekos Scheduler's .esl XML, as KStars reads it: one job per pick).

#include <string>
#include <vector>

#include "plan/night_plan.h"
#include "session/observing_run.h"

namespace dravo {

// PlanIcs: one VEVENT per pick, with the UID of predict's calendar (star,
// type and cycle), from the start of the pick's window to its end, its
// description predict's with the window and the score's parts after it.
// False with `error` set when libical refuses.
bool PlanIcs(const ObservingRun& run, const std::vector<NightPlan>& plans, double eventSpanHours,
             std::string& bytes, std::string& error);

// PlanEsl: a <SchedulerList> with one <Job> per pick, in time order:
//   Name         the star's name as written in its file
//   J2000RA, J2000DE  the star's position carried from the star table's
//               equinox to J2000.0, hours (0 to 24, six decimals) and
//               degrees (five decimals)
//   Sequence     `sequence`: the capture sequence every job runs
//   StartupCondition At  the start of the pick's window, CompletionCondition
//               At its end: the site's clock (the run's zone) to the second,
//               without an offset, as the scheduler writes its own times
//   MinimumAltitude  the run's lowest star altitude (MinStar), degrees
//   Steps        Track, Focus, Align, Guide
// False when libxml2 refuses.
bool PlanEsl(const ObservingRun& run, const std::vector<NightPlan>& plans,
             const std::string& sequence, std::string& bytes);

}  // namespace dravo
