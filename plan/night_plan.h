#pragma once

// The night's plan: of the listed minima of each night, those to observe,
// no two observing windows overlapping, chosen for the largest sum of
// their scores. The score of a minimum is the product of its parts, each
// 0 to 1 (the priority any positive number):
//   observable  the part of the eclipse that can be seen (1 without a
//               duration),
//   altitude    the mean of 1/airmass over the window (sin of the altitude;
//               1 at the zenith, 0.5 at 30 degrees), 0 where the star is down,
//   twilight    0.5 + 0.5 * min(1, hours from the nearer end of the dark
//               span / 2),
//   moon        1 - 0.5 * lit fraction * max(0, 1 - distance / 90 degrees)
//               with the Moon up, 1 with it down,
//   sigma       1 / (1 + sigma in minutes / 30), 1 without a sigma,
//   staleness   0.5 for stale elements, else 1,
//   priority    the star's own (1 when the catalogue gives none).

#include <cstddef>
#include <string>
#include <vector>

#include "session/observing_run.h"

namespace dravo {

struct PlanSettings {
  // Hours the window of a minimum without an eclipse duration lasts,
  // centred on the minimum.
  double eventSpanHours = 2;
  // Each star's priority by its index in the star table; a star beyond
  // the end has 1.
  std::vector<double> priorities;
};

struct ScoreParts {
  double observable = 1, altitude = 1, twilight = 1, moon = 1, sigma = 1, staleness = 1, priority = 1;
  double Total() const { return observable * altitude * twilight * moon * sigma * staleness * priority; }
};

enum class SkipReason {
  None,          // picked
  Overlap,       // its window overlaps a pick, the better sum without it
  ScoreZero,     // worth nothing (not observable, or the star down)
};

// One listed minimum in its night's plan.
struct PlanEntry {
  std::size_t slot = 0;       // its slot in the run's table
  double windowStart = 0;     // ReducedJD, UT: the eclipse, or the event span, and the baseline
  double windowEnd = 0;
  ScoreParts score;
  bool picked = false;
  SkipReason reason = SkipReason::None;
  std::size_t blockedBy = 0;  // with Overlap: the slot of a pick it overlaps
};

struct NightPlan {
  int night = 0;                   // 0 for the night of the start date
  TimeSpan span;                   // local noon to local noon
  std::vector<PlanEntry> entries;  // in time order
  double total = 0;                // the sum of the picks' scores
};

// The score of the listed minimum at `slot` over [windowStart, windowEnd];
// `dark` is the dark span of its night.
ScoreParts ScoreOf(const ObservingRun& run, std::size_t slot, double windowStart, double windowEnd,
                   const DarkSpan& dark);

// PlanNights: every night of the run (its nights found) with its minima,
// each night's picks the best schedule of their windows. A night without
// listed minima is left out.
std::vector<NightPlan> PlanNights(const ObservingRun& run, const PlanSettings& settings);

// "picked", "overlap", "score zero".
const char* SkipReasonText(SkipReason reason);

}  // namespace dravo
