#pragma once

#include <cstdint>
#include <string>

#include "predict/minimum_event.h"

namespace dravo {

// BuildResultLine: the listing's line for one event: date number (12
// characters), star, local date and time, azimuth, altitude, `gapBeforeType`
// blanks (3 on screen, 2 on paper) and the type.
std::string BuildResultLine(const MinimumEvent& event, int gapBeforeType);

// NightNumber: trunc(JD - TimeZone / 24): a night runs from local noon to
// local noon.
long long NightNumber(double jd, int16_t timeZone);

// DayIndex: 0..6 into DayNames (0 is "Tuesday"), the weekday of the local
// date on which the event's night begins: floor(JD - TimeZone / 24) mod 7.
int DayIndex(double jd, int16_t timeZone);

// NightLine: the day name and " night --------------------------".
std::string NightLine(double jd, int16_t timeZone);

// The seven day names from index 0 ("Tuesday") and the month names 1..12.
extern const char* const kDayNames[7];
extern const char* const kMonthNames[13];

}  // namespace dravo
