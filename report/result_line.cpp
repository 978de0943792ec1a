// The listing's result line and the night separators.

#include "report/result_line.h"

#include <climits>
#include <cmath>
#include <string>

#include "report/number_text.h"
#include "text/ascii.h"

namespace dravo {

const char* const kDayNames[7] = {"Tuesday", "Wednesday", "Thursday", "Friday",
                                  "Saturday", "Sunday", "Monday"};

// Entry 0 exists and names no month.
const char* const kMonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// Width of the date-number column and of the star-name column.
constexpr std::size_t kDateWidth = 12;
constexpr std::size_t kNameWidth = 12;
// Hours per day, for the time zone in hours.
constexpr long double kHoursPerDay = 24.0L;

// The last `count` characters of `text` (all of it when shorter).
std::string LastChars(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// The first `count` characters of `text` (all of it when shorter).
std::string FirstChars(const std::string& text, std::size_t count) { return text.substr(0, count); }

// Date number: the 16-digit text cut (not rounded) to 12 characters; a cut
// text of 11, 10 or 9 characters is filled with zeros to 12, a shorter one
// (a whole number of days, one decimal) stays as it is.
std::string DateNumberText(double jd) {
  std::string text = FirstChars(NumberText(jd), kDateWidth);
  if (text.size() >= kDateWidth - 3) text.resize(kDateWidth, '0');
  return text;
}

std::string MonthText(int16_t month) {
  if (month < 1 || month > 12) return "???";  // never from a computed local date
  return kMonthNames[month];
}

// Azimuth: cut to 4, 5 or 6 characters after 4, 3 or 2 blanks, so that the
// point stands in the same column for one, two and three integer digits.
std::string AzimuthText(double azimuth) {
  const std::string text = NumberText(azimuth);
  if (azimuth < 10) return "    " + FirstChars(text, 4);
  if (azimuth < 100) return "   " + FirstChars(text, 5);
  return "  " + FirstChars(text, 6);
}

// JD - TimeZone / 24 in extended precision: days since local noon of the
// day the reduced-JD scale begins.
long double LocalNoonDays(double jd, int16_t timeZone) {
  return static_cast<long double>(jd) - static_cast<long double>(timeZone) / kHoursPerDay;
}

// The night number of `days` since local noon of the scale's origin:
// trunc, guarded so that a value beyond the range of long long (or not a
// number), which no search window gives, cannot overflow.
long long NightOfDays(long double days) {
  days = std::trunc(days);
  if (std::isnan(days)) return LLONG_MIN;
  if (days >= 9.2e18L) return LLONG_MAX;
  if (days <= -9.2e18L) return LLONG_MIN + 1;
  return static_cast<long long>(days);
}

// 0..6 into kDayNames: floor(days) mod 7. fmod is exact for every finite
// value, however large; the remainder takes the sign of the dividend and
// is moved into 0..6. A NaN or infinity gives 0.
int DayIndexOfDays(long double days) {
  const long double day = std::floor(days);
  if (!std::isfinite(day)) return 0;
  long double index = std::fmod(day, 7.0L);
  if (index < 0) index += 7.0L;
  const int result = static_cast<int>(index);
  return result >= 0 && result < 7 ? result : 0;
}

std::string NightLineOfIndex(int dayIndex) {
  return std::string(kDayNames[dayIndex]) + " night --------------------------";
}

// Leading blanks dropped.
std::string TrimmedLeft(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

std::string BuildResultLine(const EventTable& table, const MinimumEvent& event, int gapBeforeType) {
  // A quoted name in the star file may hold any byte; a control byte would
  // break the row on the screen and the paging of the paper.
  std::string star = PrintableText(table.StarName(event));
  if (star.size() < kNameWidth) star.resize(kNameWidth, ' ');  // longer names are not cut

  std::string line = DateNumberText(event.JD);
  line += "  ";
  line += star;
  line += LastChars(NumberText(static_cast<long long>(event.LocalYear)), 4);
  line += " ";
  line += MonthText(event.LocalMonth);
  line += " ";
  line += LastChars(NumberText(static_cast<long long>(event.LocalDay)), 2);
  line += "   ";
  line += LastChars(NumberText(static_cast<long long>(event.LocalHour)), 2);
  line += ":";
  line += LastChars(NumberText(static_cast<long long>(event.LocalMinute)), 2);
  line += ":";
  line += LastChars(NumberText(event.LocalSecond), 2);  // single precision
  line += AzimuthText(event.Azim);
  line += "   ";
  line += FirstChars(NumberText(event.Alt), 5);
  line += std::string(static_cast<std::size_t>(gapBeforeType > 0 ? gapBeforeType : 0), ' ');
  line += MinimumTypeText(event.Type);
  return line;
}

long long NightNumber(double jd, int16_t timeZone) { return NightOfDays(LocalNoonDays(jd, timeZone)); }

int DayIndex(double jd, int16_t timeZone) { return DayIndexOfDays(LocalNoonDays(jd, timeZone)); }

std::string NightLine(double jd, int16_t timeZone) { return NightLineOfIndex(DayIndex(jd, timeZone)); }

std::string ShownDateNumber(double jd) { return TrimmedLeft(DateNumberText(jd)); }

std::string ShownAzimuth(double azimuth) { return TrimmedLeft(AzimuthText(azimuth)); }

std::string ShownAltitude(double altitude) { return TrimmedLeft(FirstChars(NumberText(altitude), 5)); }

namespace {

long double LocalNoonDaysAt(double jd, int offsetMinutesEast) {
  return static_cast<long double>(jd) + static_cast<long double>(offsetMinutesEast) / 1440.0L;
}

}  // namespace

long long NightNumberAt(double jd, int offsetMinutesEast) {
  return NightOfDays(LocalNoonDaysAt(jd, offsetMinutesEast));
}

std::string NightLineAt(double jd, int offsetMinutesEast) {
  return NightLineOfIndex(DayIndexOfDays(LocalNoonDaysAt(jd, offsetMinutesEast)));
}

const char* DayNameOfNight(long long night) {
  return kDayNames[DayIndexOfDays(static_cast<long double>(night))];
}

}  // namespace dravo
