#pragma once

// The words a user reads about stale elements.

#include <string>

#include "session/observing_run.h"

namespace dravo {

// One line naming the stale stars of `run` (the first twelve, then how
// many more), the limits and whether their minima were left out, e.g.
//   stale elements (sigma above 30 min, or without errors 20 years from the
//   epoch): Old Star (37.0 years from the epoch), TW And (sigma 45 min)
// Empty when there are none.
std::string DescribeStaleStars(const ObservingRun& run);

}  // namespace dravo
