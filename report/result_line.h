#pragma once

#include <cstdint>
#include <string>

#include "predict/minimum_event.h"

namespace dravo {

// BuildResultLine: the listing's line for one event: date number (the
// 16-digit text of JD cut to 12 characters, zeros added to a cut text of 9
// to 11), two blanks, star (padded to 12, never cut), year, month name
// ("???" for a month outside 1..12), day, hour:minute:second (blanks, not
// zeros, before single digits), azimuth and altitude (cut, not rounded),
// `gapBeforeType` blanks (3 on screen, 2 on paper) and the type. `event`
// is an event of `table`, which holds its star's name.
std::string BuildResultLine(const EventTable& table, const MinimumEvent& event, int gapBeforeType);

// The texts of the result line's columns as shown, leading blanks
// dropped: the date number (" 61397.63704" without its blank), the azimuth
// and the altitude, cut as the listing cuts them.
std::string ShownDateNumber(double jd);
std::string ShownAzimuth(double azimuth);
std::string ShownAltitude(double altitude);

// NightNumber: trunc(JD - TimeZone / 24), in extended precision: a night
// runs from local noon to local noon. A JD beyond the range of long long
// gives LLONG_MAX or LLONG_MIN + 1, a NaN LLONG_MIN (none comes from a
// search window).
long long NightNumber(double jd, int16_t timeZone);

// DayIndex: 0..6 into DayNames (0 is "Tuesday"), the weekday of the local
// date on which the event's night begins: floor(JD - TimeZone / 24) mod 7,
// taken in 0..6 also for negative and huge JD (a NaN or infinity gives 0).
// Counting from floor(JD) alone (days from UT noon) would give two nights in
// a row the same name east of Greenwich.
int DayIndex(double jd, int16_t timeZone);

// NightNumberAt and NightLineAt: the same with the local time
// `offsetMinutesEast` minutes ahead of UT at that instant (a zone with
// daylight saving or a fractional offset): for a whole-hour zone h hours
// behind UT, offset -60 h gives the same night.
long long NightNumberAt(double jd, int offsetMinutesEast);
std::string NightLineAt(double jd, int offsetMinutesEast);

// DayNameOfNight: the name of the day on which night number `night` (as
// NightNumber counts them) begins.
const char* DayNameOfNight(long long night);

// NightLine: the day name and " night --------------------------".
std::string NightLine(double jd, int16_t timeZone);

// The seven day names from index 0 ("Tuesday") and the month names 1..12.
extern const char* const kDayNames[7];
extern const char* const kMonthNames[13];

}  // namespace dravo
