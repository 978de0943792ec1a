#pragma once

// The words a user reads from `dravonelle fit`: why a timing's row was
// refused, why the timings file could not be used, why a timing got no
// cycle, and why a star was not fitted.

#include <string>
#include <string_view>

#include "files/timing_file.h"
#include "fit/ephemeris_fit.h"
#include "fit/timing_cycles.h"

namespace dravo {

// One line per refused row, e.g.
//   timings.csv row 4 (line 5), column "type": "III" is not a minimum type (I or II)
std::string DescribeTimingProblem(std::string_view fileName, const TimingProblem& problem);

// One line for a timings file that cannot be read.
std::string DescribeTimingError(std::string_view fileName, const TimingError& error);

// "JD", "HJD" or "BJD_TDB".
std::string_view ScaleText(ElementsScale scale);
std::string_view ScaleText(TimingScale scale);

// One line for a timing refused its cycle, e.g.
//   timings.csv row 28 (line 29): AB Test I is 1.1465 d from the nearest primary
//   minimum, more than a quarter period (0.7168 d) by the current elements: its
//   cycle cannot be counted; refused
// `starsShown` names the current elements' file, `scale` the fit's.
std::string DescribeCycleRefusal(std::string_view fileName, const MinimumTiming& timing, const CycleRefusal& refusal,
                                 std::string_view starsShown, ElementsScale scale);

// One line for a star that was not fitted: `timings` it had, `quadratic` as asked.
std::string DescribeFitFailure(std::string_view star, FitFailure failure, std::size_t timings, bool quadratic);

// The note when the timings come on several scales and none was asked for.
std::string MixedScalesNote(ElementsScale chosen);

// When no star at all could be fitted.
std::string NothingFittedText(std::string_view fileName);

}  // namespace dravo
