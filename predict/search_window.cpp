// The search window and the range of cycle numbers of one star.

#include "predict/search_window.h"

#include <cmath>
#include <cstdint>

#include "astro/calendar.h"
#include "astro/numeric.h"

namespace dravo {
namespace {

using astro_detail::Store;

// Local time of the window start, hours.
constexpr int kWindowStartLocalHour = 20;

// Length of the tropical year used for the decimal year, days (exact in
// binary: 365 + 31/128).
constexpr long double kDaysPerYear = 365.2421875L;

// A cycle number at or beyond 2^23 in magnitude can no longer step by 0.5
// in single precision.
constexpr double kCycleLimit = 8388608.0;  // 2^23

}  // namespace

SearchWindow FixWindow(SearchInputs& inputs) {
  SearchWindow window;
  // January 1 of the year, 0h UT; a year below 1000 is corrected here, in
  // the caller's inputs too, and every later step uses the corrected year.
  const double janFirst = CalendarToReducedJD(inputs.Year, 1, 1, 0, 0, 0.0f);

  // 20:00 local time is hour TimeZone + 20 UT of the start date; the hour
  // may exceed 23 and counts on into the next day. Formed in int: for a
  // time zone above 32747 hours (no real place) the sum would not fit the
  // 16-bit hour, and whole days are then carried past the date conversion.
  int hour = inputs.TimeZone + kWindowStartLocalHour;
  int carriedDays = 0;
  while (hour > INT16_MAX) {
    hour -= 24;
    ++carriedDays;
  }
  double start = CalendarToReducedJD(inputs.Year, inputs.Month, inputs.Day,
                                     static_cast<int16_t>(hour), 0, 0.0f);
  if (carriedDays != 0) start = Store(static_cast<long double>(start) + carriedDays);
  if (std::isfinite(inputs.WindowStart)) start = inputs.WindowStart;
  window.WindowStart = start;
  window.WindowEnd = Store(static_cast<long double>(start) + inputs.Numdays);  // stored
  window.DecimalYear = Store(static_cast<long double>(inputs.Year) +
                             (static_cast<long double>(start) - janFirst) / kDaysPerYear);  // stored
  return window;
}

double CycleBound(double bound, double epoch, double period) {
  const long double twice = 2 * (static_cast<long double>(bound) - epoch) / period + kCycleNudge;
  return Store(std::floor(twice) * 0.5L);
}

bool CycleInRange(double cycle) { return std::isfinite(cycle) && std::fabs(cycle) < kCycleLimit; }

}  // namespace dravo
