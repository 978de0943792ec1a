#pragma once

// The words a user reads about a horizon file that cannot be used.

#include <string>
#include <string_view>

#include "files/horizon_file.h"

namespace dravo {

// One line naming the file, the line and what is wrong, e.g.
//   horizon file "horizon.txt" line 4: "abc" is not a number (each line: azimuth and altitude in degrees)
//   horizon file "horizon.txt" line 9: azimuth 120 comes after 150: the points must go in azimuth order
std::string DescribeHorizonError(std::string_view fileName, const HorizonError& error);

}  // namespace dravo
