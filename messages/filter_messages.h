#pragma once

// The words of what the star filters did to a run's stars.

#include <string>
#include <vector>

#include "session/star_filter.h"

namespace dravo {

// One line of what they kept and dropped, e.g.
//   stars filtered: 12 of 40 kept (--brightest 8 dropped 3, --type EA,EB dropped 25)
// and, when kept stars lacked a value a filter needs, one more, e.g.
//   kept for want of a value: 5 stars with no brightness at maximum (--brightest), 2 with no type (--type)
std::vector<std::string> DescribeStarFilters(const StarFilters& filters, const FilterCounts& counts);

}  // namespace dravo
