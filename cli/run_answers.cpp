// The answers of a command-line calculation, from the settings and the
// options.

#include "cli/run_answers.h"

#include <cmath>
#include <optional>
#include <string>

#include "astro/calendar.h"
#include "files/file_lookup.h"
#include "files/settings_file.h"
#include "files/value_of_text.h"
#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "session/field_text.h"
#include "session/run_settings.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// The fields whose numbers come from their texts, with the option that
// sets each.
struct FieldOption {
  Field field;
  const char* option;
};
// AnswersFromSettings walks this table to turn each text into its number. The date takes three
// rows because year, month and day are separate fields behind one option.
constexpr FieldOption kFieldOptions[] = {
    {Field::Longitude, "--longitude"}, {Field::Latitude, "--latitude"},
    {Field::TimeZone, "--time-zone"},  {Field::Year, "--date"},
    {Field::Month, "--date"},          {Field::Day, "--date"},
    {Field::Numdays, "--nights"},      {Field::MaxSun, "--max-sun"},
    {Field::MinStar, "--min-star"},
};

// An option's text as the field's answer, refused as the dialogue refuses it.
bool SetOption(RunParameters& p, Field field, const char* option, const std::string& text,
               CalculationFailure& failure) {
  // SetFieldText gives back a refusal only when it turns the text down, so an empty result means
  // the field was taken.
  if (const auto refusal = SetFieldText(p, field, text)) {
    return Fail(failure, kExitUsage,
                std::string(option) + " " + ShownValue(text) + ": " + std::string(FieldRefusalText(*refusal)));
  }
  return true;
}

// "YYYY-MM-DD": four digits, two, two, in range.
bool ParseDate(const std::string& text, int& year, int& month, int& day) {
  // The length is tested first, which keeps the fixed positions below within the string; 2026-1-5,
  // with 8 characters, stops here.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Digits only, so std::stoi below cannot throw and gets no sign or blank, which it would
  // otherwise accept.
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  // Years below 1000 are refused because EndsByYear9999 reads such a year as counted from 1900:
  // 0026 would become 1926.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 1000;
}

// Stops at the first refusal, with the options before it already in p. The zone is filled only by
// --zone or a fractional --time-zone; whole hours go into p.TimeZone instead, and the caller makes
// the rule from them.
bool ApplyOptions(const PredictOptions& o, RunParameters& p, std::optional<ZoneRule>& zone,
                  CalculationFailure& failure) {
  // An absent option counts as success and leaves the settings' answer in p.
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
      return Fail(failure, kExitUsage, "--date " + ShownValue(*o.date) + ": use YYYY-MM-DD, e.g. 2026-12-22");
    }
    if (!SetOption(p, Field::Year, "--date", std::to_string(year), failure) ||
        !SetOption(p, Field::Month, "--date", std::to_string(month), failure) ||
        !SetOption(p, Field::Day, "--date", std::to_string(day), failure)) {
      return false;
    }
  }
  // Tested before either is applied, since both decide the same zone rule.
  if (o.zone && o.timeZone) {
    return Fail(failure, kExitUsage, DescribeCommandFailure(CommandFailure::ZoneAndTimeZone));
  }
  if (o.timeZone) {
    const std::optional<double> hours = ValueOfText(*o.timeZone);
    // The finite test is needed for NaN, which would pass the comparison with 24.
    if (!hours || !std::isfinite(*hours) || std::fabs(*hours) > 24) {
      return Fail(failure, kExitUsage,
                  "--time-zone " + ShownValue(*o.timeZone) + ": hours behind UT, from -24 to 24 (e.g. 7, -1, -5.5)");
    }
    // The TimeZone field serves whole hours only. For -5.5 the floor is -6, so the value differs
    // and becomes a fixed rule; 7 equals its floor and goes through the field.
    if (*hours != std::floor(*hours)) {
      zone = ZoneRule::Fixed(*hours);
    } else if (!SetOption(p, Field::TimeZone, "--time-zone", *o.timeZone, failure)) {
      return false;
    }
  }
  if (o.zone) {
    std::string error;
    zone = ZoneRule::Named(*o.zone, error);
    if (!zone) return Fail(failure, kExitUsage, "--zone " + ShownValue(*o.zone) + ": " + error);
  }
  if (o.stars) p.FileName = *o.stars;
  if (o.secondary) p.SecMin = *o.secondary;
  return true;
}

// The settings file's texts (or the built-in defaults) and today's date,
// each text taken as the dialogue takes a typed answer.
bool AnswersFromSettings(const PredictOptions& o, RunParameters& p, CalculationFailure& failure) {
  if (!o.noSettings) {
    // Only a file named with --settings has to be readable. The default one is loaded without this
    // check, so its absence is not reported here.
    if (o.settingsNamed) {
      const FileLookup settings = CheckFileForReading(o.settingsFile);
      if (settings.check != FileCheck::Passed) {
        Fail(failure, kExitNoInput, "settings file " + ShownValue(o.settingsFile) + " cannot be read: " +
                                        (settings.systemReason.empty() ? "No such file or directory"
                                                                       : settings.systemReason));
        return false;
      }
    }
    SettingsTexts texts = SettingsOf(p);
    LoadSettings(o.settingsFile, texts);
    ApplySettings(texts, p);
  }
  // Set before the loop, so that today's year, month and day pass through the same field checks as
  // the settings.
  SetStartDate(p, LocalTodayText());
  // Each field's own text is entered again to get its number and any refusal. This comes before
  // the options, so an unusable longitude in the settings ends the run even when --longitude is
  // given.
  for (const FieldOption& f : kFieldOptions) {
    const std::string text = FieldText(p, f.field);
    if (const auto refusal = SetFieldText(p, f.field, text)) {
      Fail(failure, kExitUsage,
           "settings file " + ShownValue(o.settingsFile) + ": \"" + ShownValue(text) + "\" " + std::string(FieldRefusalText(*refusal)));
      return false;
    }
  }
  p.SecMin = p.SecMinText == "Y";
  return true;
}

// The nights asked for must end by 9999 December 31: every format writes
// four-digit years, and the calendar's library refuses later ones.
bool EndsByYear9999(const RunParameters& p, CalculationFailure& failure) {
  // (The conversion takes its year by reference and may adjust it.)
  int16_t year = static_cast<int16_t>(p.Year < 1000 ? p.Year + 1900 : p.Year);
  const bool yearInRange = year <= 9999;
  const double start = CalendarToReducedJD(year, p.Month, p.Day, 12, 0, 0.0f);
  int16_t lastYear = 9999;
  const double last = CalendarToReducedJD(lastYear, 12, 31, 12, 0, 0.0f);
  // Zero or negative nights count as one, so the start date itself is still checked.
  const int nights = p.Numdays > 0 ? p.Numdays : 1;
  // The first night counts, hence the minus one: from 9999 December 30, two nights end exactly on
  // the last day and pass, three do not.
  if (yearInRange && start + nights - 1 <= last) return true;
  return Fail(failure, kExitUsage,
              "the nights asked for run past the year 9999, the last the program handles: start earlier "
              "or ask for fewer --nights");
}

}  // namespace

// The order matters: settings first, then options over them, then the checks that need the final
// answers. On failure the parameters may be partly changed, so the caller should use them only
// after true.
bool AnswersFromOptions(const PredictOptions& o, RunParameters& p, ZoneRule& zone,
                        CalculationFailure& failure) {
  if (!AnswersFromSettings(o, p, failure)) return false;
  std::optional<ZoneRule> chosen;
  if (!ApplyOptions(o, p, chosen, failure)) return false;
  // Read after the options are applied, so a whole-hour --time-zone is already in p.TimeZone.
  zone = chosen ? *chosen : ZoneRule::WholeHours(p.TimeZone);
  if (o.stars && o.catalogue) return Fail(failure, kExitUsage, DescribeCommandFailure(CommandFailure::StarsAndCatalogue));
  if ((o.columns || o.readMe) && !o.catalogue) {
    return Fail(failure, kExitUsage, std::string(o.columns ? "--columns" : "--readme") + " goes with --catalogue");
  }
  return EndsByYear9999(p, failure);
}

}  // namespace dravo
