// The command line's calculation: answers, stars, search, order, local times.

#include "cli/calculation.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/messages/describe_failure.h"
#include "app/parameter_entry.h"
#include "app/program_flow.h"
#include "astro/calendar.h"
#include "files/settings_file.h"
#include "files/value_of_text.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"

namespace dravo {
namespace {

// Today's local date as "MM-DD-YYYY", as the dialogue takes it.
std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

// The fields whose numbers come from their texts, with the option that
// sets each.
struct FieldOption {
  Field field;
  const char* option;
};
constexpr FieldOption kFieldOptions[] = {
    {Field::Longitude, "--longitude"}, {Field::Latitude, "--latitude"},
    {Field::TimeZone, "--time-zone"},  {Field::Year, "--date"},
    {Field::Month, "--date"},          {Field::Day, "--date"},
    {Field::Numdays, "--nights"},      {Field::MaxSun, "--max-sun"},
    {Field::MinStar, "--min-star"},
};

std::string* TextOf(RunParameters& p, Field field) {
  switch (field) {
    case Field::Longitude: return &p.LongitudeText;
    case Field::Latitude: return &p.LatitudeText;
    case Field::TimeZone: return &p.TimeZoneText;
    case Field::Year: return &p.YearText;
    case Field::Month: return &p.MonthText;
    case Field::Day: return &p.DayText;
    case Field::Numdays: return &p.NumdaysText;
    case Field::MaxSun: return &p.MaxSunText;
    case Field::MinStar: return &p.MinStarText;
  }
  return &p.LongitudeText;
}

bool Fail(CalculationFailure& failure, int status, std::string message) {
  failure.status = status;
  failure.message = std::move(message);
  return false;
}

// An option's text as the field's answer, refused as the dialogue refuses it.
bool SetOption(RunParameters& p, Field field, const char* option, const std::string& text,
               CalculationFailure& failure) {
  if (const auto refusal = SetFieldText(p, field, text)) {
    return Fail(failure, kExitUsage,
                std::string(option) + " " + text + ": " + std::string(*refusal));
  }
  return true;
}

// "YYYY-MM-DD": four digits, two, two, in range.
bool ParseDate(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1000;
}

bool ApplyOptions(const PredictOptions& o, RunParameters& p, std::optional<ZoneRule>& zone,
                  CalculationFailure& failure) {
  const auto set = [&](const std::optional<std::string>& value, Field field, const char* option) {
    return !value || SetOption(p, field, option, *value, failure);
  };
  if (!set(o.longitude, Field::Longitude, "--longitude")) return false;
  if (!set(o.latitude, Field::Latitude, "--latitude")) return false;
  if (!set(o.nights, Field::Numdays, "--nights")) return false;
  if (!set(o.maxSun, Field::MaxSun, "--max-sun")) return false;
  if (!set(o.minStar, Field::MinStar, "--min-star")) return false;
  if (o.date) {
    int year = 0, month = 0, day = 0;
    if (!ParseDate(*o.date, year, month, day)) {
      return Fail(failure, kExitUsage, "--date " + *o.date + ": use YYYY-MM-DD, e.g. 2026-12-22");
    }
    if (!SetOption(p, Field::Year, "--date", std::to_string(year), failure) ||
        !SetOption(p, Field::Month, "--date", std::to_string(month), failure) ||
        !SetOption(p, Field::Day, "--date", std::to_string(day), failure)) {
      return false;
    }
  }
  if (o.zone && o.timeZone) {
    return Fail(failure, kExitUsage, "--zone and --time-zone: give one of them");
  }
  if (o.timeZone) {
    const std::optional<double> hours = ValueOfText(*o.timeZone);
    if (!hours || !std::isfinite(*hours) || std::fabs(*hours) > 24) {
      return Fail(failure, kExitUsage,
                  "--time-zone " + *o.timeZone + ": hours behind UT, from -24 to 24 (e.g. 7, -1, -5.5)");
    }
    if (*hours != std::floor(*hours)) {
      zone = ZoneRule::Fixed(*hours);
    } else if (!SetOption(p, Field::TimeZone, "--time-zone", *o.timeZone, failure)) {
      return false;
    }
  }
  if (o.zone) {
    std::string error;
    zone = ZoneRule::Named(*o.zone, error);
    if (!zone) return Fail(failure, kExitUsage, "--zone " + *o.zone + ": " + error);
  }
  if (o.stars) p.FileName = *o.stars;
  if (o.secondary) p.SecMin = *o.secondary;
  return true;
}

std::optional<std::string> ReadStandardInput() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The exit status of a star file that cannot be used: 66 when it cannot be
// opened or read at all, 65 when its content is wrong.
int StatusOf(const StarFileError& error) {
  return error.failure == ReadFailure::CannotOpen || error.failure == ReadFailure::ReadError
             ? kExitNoInput
             : kExitBadData;
}

}  // namespace

std::optional<Calculation> Calculate(const PredictOptions& o, CalculationFailure& failure) {
  Calculation c;
  RunParameters& p = c.parameters;
  if (!o.noSettings) {
    SettingsTexts texts = SettingsOf(p);
    LoadSettings(o.settingsFile, texts);
    ApplySettings(texts, p);
  }
  SetStartDate(p, TodayText());
  for (const FieldOption& f : kFieldOptions) {
    const std::string text = *TextOf(p, f.field);
    if (const auto refusal = SetFieldText(p, f.field, text)) {
      Fail(failure, kExitUsage,
           "settings file " + o.settingsFile + ": \"" + text + "\" " + std::string(*refusal));
      return std::nullopt;
    }
  }
  p.SecMin = p.SecMinText == "Y";
  if (!ApplyOptions(o, p, c.zone, failure)) return std::nullopt;
  if (!c.zone) c.zone = ZoneRule::Fixed(p.TimeZone);

  // The stars: standard input, or the file as named (case-insensitive
  // fallback as in the dialogue, no upper-casing, no suffix).
  StarFileResult stars;
  if (p.FileName == "-") {
    c.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput();
    if (!bytes) {
      Fail(failure, kExitNoInput, "standard input could not be read");
      return std::nullopt;
    }
    stars = ReadStarBytes(*bytes, c.starFileShown);
  } else {
    c.starFileShown = p.FileName;
    stars = ReadStarFile(p.FileName, p.FileName);
  }
  if (!stars.ok) {
    Fail(failure, StatusOf(stars.error), DescribeStarFileError(stars.error));
    return std::nullopt;
  }
  c.stars = std::move(stars.table);

  SearchInputs inputs = SearchInputsOf(p);
  if (!c.zone->IsWholeHours()) {
    int year = p.Year < 1000 ? p.Year + 1900 : p.Year;
    inputs.WindowStart = c.zone->LocalToReducedJD(year, p.Month, p.Day, 20, 0);
  } else {
    inputs.TimeZone = c.zone->WholeHoursBehind();
    p.TimeZone = inputs.TimeZone;
  }
  PredictionResult prediction = PredictMinima(inputs, c.stars);
  p.Year = inputs.Year;
  if (!prediction.ok) {
    Fail(failure, kExitBadData, DescribeSearchError(prediction.error, c.starFileShown));
    return std::nullopt;
  }
  c.window = prediction.window;
  c.table = std::move(prediction.table);
  SortEventsByTime(c.table);
  c.firstIndex = FindFirstIndex(c.table, c.window.WindowStart);
  if (c.zone->IsWholeHours()) {
    FillLocalTimes(c.table, c.firstIndex, p.TimeZone);
  } else {
    c.offsetMinutes.assign(c.table.EventCount(), 0);
    for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
      MinimumEvent& e = c.table.Slot(k);
      const int offset = c.zone->OffsetMinutesAt(e.JD);
      c.offsetMinutes[k - 1] = offset;
      const LocalDateTime local = ReducedJDToLocal(e.JD + offset / 1440.0, 0);
      e.LocalYear = local.year;
      e.LocalMonth = local.month;
      e.LocalDay = local.day;
      e.LocalHour = local.hour;
      e.LocalMinute = local.minute;
      e.LocalSecond = static_cast<float>(local.second);
    }
    // The report's time-zone line: the offset at the window start, in whole hours.
    p.TimeZone = static_cast<int16_t>(
        std::lround(-c.zone->OffsetMinutesAt(c.window.WindowStart) / 60.0));
  }
  return c;
}

}  // namespace dravo
