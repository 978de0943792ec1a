#pragma once

// The dark part of a night: when the program's Sun goes below a level
// (MaxSun, or a twilight level for a chart) and when it comes back above.

#include <array>
#include <cstdint>
#include <vector>

#include "astro/calendar.h"
#include "predict/altitude_crossings.h"

namespace dravo {

enum class DarkKind {
  Span,      // the Sun is below the level for part of the night
  AllNight,  // below it from the night's begin to its end (polar night)
  Never,     // never below it (polar day, or a level above the Sun's path)
  Refused,   // the inputs were not usable (see FindDarkSpan)
};

struct DarkSpan {
  DarkKind kind = DarkKind::Refused;
  // Span: the longest stretch of darkness (the first of equal ones). `below`
  // is the instant the Sun goes below the level, `above` the instant it
  // comes back above, each within kCrossingToleranceDays and on the dark
  // side (the Sun is below the level at both). A stretch that is already
  // dark at the night's begin starts there, one still dark at its end ends
  // there. AllNight: the night's begin and end. Never, Refused: NaN.
  ReducedJD below = 0;
  ReducedJD above = 0;
  // Every dark stretch of the night in time order (more than one only when
  // the Sun's path at the site is shallow around the night's bounds);
  // empty for Never and Refused.
  std::vector<TimeSpan> dark;
};

// The levels of the twilight shading of a chart, degrees: sunset, civil,
// nautical and astronomical twilight.
inline constexpr std::array<double, 4> kTwilightLevels = {0, -6, -12, -18};

// A night may be at most this long, days.
inline constexpr double kMaxNightDays = 2;

// NightStartingOn: the night that begins at local noon (12:00 local time,
// local = UT - timeZone hours) of the given date and ends one day later, as
// ReducedJDs.
TimeSpan NightStartingOn(int16_t year, int16_t month, int16_t day, int16_t timeZone);

// FindDarkSpan: where the program's Sun (SunAltitude) is below `level`
// degrees (strict, as MaxSun is used) during the night [night.begin,
// night.end]. Refused when a bound, the level or the site is not finite,
// when the night does not run forward, or when it is longer than
// kMaxNightDays.
DarkSpan FindDarkSpan(const ObservingSite& site, const TimeSpan& night, double level);

// TwilightSpans: FindDarkSpan for each of kTwilightLevels, in that order.
std::array<DarkSpan, 4> TwilightSpans(const ObservingSite& site, const TimeSpan& night);

}  // namespace dravo
