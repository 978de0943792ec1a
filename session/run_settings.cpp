// The settings file's texts and today's date as a calculation's answers.

#include "session/run_settings.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "files/value_of_text.h"

namespace dravo {
namespace {

// Fills a calculation's answers from two sources: a "MM-DD-YYYY" text for the start date and the
// settings array for the rest. The date is cut by position, so the offsets used here and the
// format LocalTodayText writes must stay matched. SetStartDate sets texts and numbers together,
// while ApplySettings copies only texts and leaves the numbers as they were. A date part that is
// missing or does not convert becomes 0.
int16_t DatePart(const std::string& today, std::size_t first, std::size_t count) {
  const std::string part = first < today.size() ? today.substr(first, count) : std::string();
  const std::optional<double> value = ValueOfText(part);
  const std::optional<int16_t> rounded = value ? RoundToInteger(*value) : std::nullopt;
  return rounded.value_or(0);
}

// An integer as the system writes one: a blank or "-", then the digits
// (" 3", "-12").
std::string IntegerText(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // Widened before the sign is turned, because negating the lowest int would overflow.
  text += std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  return text;
}

// The last `count` characters of `text` (all of it when shorter).
std::string LastCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

void SetStartDate(RunParameters& parameters, const std::string& today) {
  const int16_t year = DatePart(today, 6, 4);
  const int16_t month = DatePart(today, 0, 2);
  const int16_t day = DatePart(today, 3, 2);
  // The year 2024 becomes " 2024", and its last four characters drop the blank; a year of 0 stays
  // " 0".
  parameters.YearText = LastCharacters(IntegerText(year), 4);
  parameters.MonthText = IntegerText(month);
  parameters.DayText = IntegerText(day);
  parameters.Year = year;
  parameters.Month = month;
  parameters.Day = day;
}

std::string LocalTodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The zero padding keeps month, day and year at 0, 3 and 6: 5 March 2024 gives "03-05-2024".
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

// Each slot must pair with the same field in ApplySettings, or a save and a load would swap
// answers. The start date is not among them.
SettingsTexts SettingsOf(const RunParameters& parameters) {
  SettingsTexts texts;
  texts[kSettingLongitude] = parameters.LongitudeText;
  texts[kSettingLatitude] = parameters.LatitudeText;
  texts[kSettingTimeZone] = parameters.TimeZoneText;
  texts[kSettingNumdays] = parameters.NumdaysText;
  texts[kSettingMaxSun] = parameters.MaxSunText;
  texts[kSettingMinStar] = parameters.MinStarText;
  texts[kSettingFileName] = parameters.FileName;
  texts[kSettingSecMin] = parameters.SecMinText;
  return texts;
}

void ApplySettings(const SettingsTexts& texts, RunParameters& parameters) {
  parameters.LongitudeText = texts[kSettingLongitude];
  parameters.LatitudeText = texts[kSettingLatitude];
  parameters.TimeZoneText = texts[kSettingTimeZone];
  parameters.NumdaysText = texts[kSettingNumdays];
  parameters.MaxSunText = texts[kSettingMaxSun];
  parameters.MinStarText = texts[kSettingMinStar];
  parameters.FileName = texts[kSettingFileName];
  parameters.SecMinText = texts[kSettingSecMin];
}

}  // namespace dravo
