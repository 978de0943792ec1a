#pragma once

// One star's candidates with the observers' extras, inside the minimum
// search: the candidates on the elements' clock (every half cycle, or each
// cycle and the secondary at its own phase), each tested at its geocentric
// instant by the search's own test, and kept by the coverage mode.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "astro/sidereal_time.h"
#include "files/star_file.h"
#include "predict/candidate_coverage.h"
#include "predict/candidate_cycles.h"
#include "predict/observing_search.h"
#include "predict/search_context.h"
#include "predict/sun_grid.h"

namespace dravo {

// SearchObservingStar: star `index` searched under c.plan, its kept
// candidates appended to `kept` and their geocentric instants to
// `instants`; false, with `error` set, when it cannot be
// searched or `mustStop(starsDone)` says stop (asked every
// kProgressCandidates candidates).
bool SearchObservingStar(const SearchContext& c, const StarTable& stars, std::size_t index,
                         SunGrid& sunGrid, sidereal::SiderealClock& clock,
                         std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants,
                         SearchError& error,
                         const std::function<bool(std::size_t)>& mustStop);

}  // namespace dravo
