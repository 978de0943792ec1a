#pragma once

#include "predict/minimum_event.h"
#include "predict/predict_minima.h"

namespace dravo {

// FixWindow: the search window of one calculation. WindowStart is 20:00
// local time on the start date (hour TimeZone + 20 UT, counting on into the
// next day), WindowEnd = WindowStart + Numdays, DecimalYear = Year +
// (WindowStart - January 1) / 365.2421875. A year below 1000 becomes year +
// 1900, in `inputs` too: every later step uses the corrected year.
SearchWindow FixWindow(SearchInputs& inputs);

// CycleBound: floor(2 * (bound - epoch) / period + 0.000000001) * 0.5,
// formed in extended precision and stored as a double (the range check
// looks at this double before it becomes single precision). bound and epoch
// are ReducedJDs, period in days. The added 1e-9 makes a window bound that
// falls exactly on a half cycle include that half cycle.
double CycleBound(double bound, double epoch, double period);

// CycleInRange: whether a cycle number can step by 0.5 in single
// precision: finite and below 2^23 in magnitude.
bool CycleInRange(double cycle);

// Added before the floor of a cycle count, and to the fraction of the cycle
// number in the type test: a double.
inline constexpr double kCycleNudge = 0.000000001;

}  // namespace dravo
