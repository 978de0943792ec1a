// The command line's calculation: answers, stars, search, order, local times.

#include "cli/calculation.h"
#include "cli/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <iterator>
#include <sstream>

#include "messages/describe_failure.h"
#include "astro/calendar.h"
#include "files/settings_file.h"
#include "files/value_of_text.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"
#include "report/progress_text.h"
#include "session/field_text.h"
#include "session/run_settings.h"
#include "astro/light_time.h"
#include "cli/output_file.h"
#include "files/catalogue_file.h"
#include "messages/catalogue_messages.h"
#include "files/file_lookup.h"
#include "files/text_reader.h"
#include "text/cp437.h"

namespace dravo {
namespace {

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
                std::string(option) + " " + text + ": " + std::string(FieldRefusalText(*refusal)));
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

// The stars of a catalogue with a header row, with their durations and
// secondary phases; problems on standard error.
bool ReadCatalogue(const PredictOptions& o, Calculation& c, std::vector<ObservingStar>& observing,
                   CalculationFailure& failure) {
  CatalogueOptions options;
  options.strict = o.strict;
  CatalogueResult read;
  if (*o.catalogue == "-") {
    c.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput();
    if (!bytes) return Fail(failure, kExitNoInput, "standard input could not be read");
    read = ReadCatalogueBytes(*bytes, options);
  } else {
    c.starFileShown = *o.catalogue;
    read = ReadCatalogueFile(*o.catalogue, options);
  }
  if (!read.ok) {
    const int status = read.error.failure == CatalogueFailure::CannotOpen ? kExitNoInput : kExitBadData;
    return Fail(failure, status, DescribeCatalogueError(c.starFileShown, read.error));
  }
  for (const CatalogueProblem& problem : read.problems) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeCatalogueProblem(c.starFileShown, problem).c_str());
  }
  if (!read.problems.empty() || read.rowsSkipped > 0) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeCatalogueSummary(read).c_str());
  }
  if (o.elements == "jd" && read.epochFrame != EpochTimeFrame::Unstated) {
    std::fprintf(stderr,
                 "dravonelle: the catalogue's epochs (column \"%s\") are %s: --elements %s would "
                 "correct for the light time\n",
                 read.epochColumn.c_str(),
                 read.epochFrame == EpochTimeFrame::Heliocentric ? "heliocentric" : "barycentric",
                 read.epochFrame == EpochTimeFrame::Heliocentric ? "hjd" : "bjd");
  }
  if (read.stars.empty()) {
    return Fail(failure, kExitBadData,
                c.starFileShown + ": no star could be used (" + DescribeCatalogueSummary(read) + ")");
  }
  c.secondaryPhase.reserve(read.stars.size());
  for (const CatalogueStar& star : read.stars) {
    StarEntry entry;
    entry.Name = Utf8ToCp437IfUtf8(star.name);
    // The name as written, for the machine formats, when it is UTF-8 that
    // the code page could not hold as it is.
    if (entry.Name != star.name) entry.OwnName = star.name;
    c.secondaryPhase.push_back(star.phase2);
    entry.RaHours = star.raHours;
    entry.DecDegrees = star.decDegrees;
    entry.DecimalPosition = true;
    entry.Epoch = star.epoch;
    entry.Period = star.period;
    c.stars.stars.push_back(entry);
    c.stars.recordLines.push_back(star.line);
    ObservingStar extra;
    extra.phase2 = star.phase2;
    if (star.durationHours) extra.durationDays = *star.durationHours / 24;
    if (star.duration2Hours) extra.duration2Days = *star.duration2Hours / 24;
    observing.push_back(extra);
  }
  return true;
}

// The key of an event that survives the sort: its instant, star and type.
using EventKey = std::tuple<double, uint32_t, int>;
EventKey KeyOf(const MinimumEvent& e) {
  return {e.JD, e.Star, static_cast<int>(e.Type)};
}

// The local dates of the window's nights, from the start date on.
void FindNights(Calculation& c) {
  const int count = c.parameters.Numdays > 0 ? c.parameters.Numdays : 1;
  for (int n = 0; n < count && n < 4000; ++n) c.nights.push_back(NightOfWindow(c, n));
}

// An output that is one of the inputs would destroy it: refused before
// anything is read.
bool OutputIsNoInput(const PredictOptions& o, const RunParameters& p, CalculationFailure& failure) {
  if (!o.output) return true;
  std::vector<NamedInput> inputs;
  if (!o.noSettings) inputs.push_back({"the settings file", o.settingsFile});
  const std::string& stars = o.catalogue ? *o.catalogue : p.FileName;
  const char* role = o.catalogue ? "the catalogue" : "the star file";
  if (stars == "-") {
    inputs.push_back({role, "", true});
  } else {
    // The star file as its reader finds it (case, data folders); a catalogue as named.
    const FileLookup found = ResolveStarFileName(stars);
    const bool lookedUp = !o.catalogue && found.check == FileCheck::Passed;
    inputs.push_back({role, lookedUp ? found.path : stars});
  }
  if (const std::optional<std::string> clash = InputAtOutput(*o.output, inputs)) {
    return Fail(failure, kExitCannotWrite,
                "--output " + *o.output + " is " + *clash + " it would replace; nothing was written");
  }
  return true;
}

}  // namespace

NightSky NightOfWindow(const Calculation& c, int n) {
  const RunParameters& p = c.parameters;
  const ObservingSite site{p.LatitudeDegrees, p.LongitudeDegrees};
  int16_t year = p.Year;
  const double startNoon = CalendarToReducedJD(year, p.Month, p.Day, 12, 0, 0.0f);
  const LocalDateTime date = ReducedJDToLocal(startNoon + n, 0);
  NightSky night;
  night.span.begin = c.zone->LocalToReducedJD(date.year, date.month, date.day, 12, 0);
  const LocalDateTime next = ReducedJDToLocal(startNoon + n + 1, 0);
  night.span.end = c.zone->LocalToReducedJD(next.year, next.month, next.day, 12, 0);
  night.night = static_cast<long long>(std::floor(startNoon)) + n;
  night.dark = FindDarkSpan(site, night.span, p.MaxSun);
  night.twilight = TwilightSpans(site, night.span);
  return night;
}

std::optional<Calculation> Calculate(const PredictOptions& o, CalculationFailure& failure,
                                     ProgressLine* progress) {
  Calculation c;
  RunParameters& p = c.parameters;
  if (!o.noSettings) {
    if (o.settingsNamed) {
      const FileLookup settings = CheckFileForReading(o.settingsFile);
      if (settings.check != FileCheck::Passed) {
        Fail(failure, kExitNoInput, "settings file " + o.settingsFile + " cannot be read: " +
                                        (settings.systemReason.empty() ? "No such file or directory"
                                                                       : settings.systemReason));
        return std::nullopt;
      }
    }
    SettingsTexts texts = SettingsOf(p);
    LoadSettings(o.settingsFile, texts);
    ApplySettings(texts, p);
  }
  SetStartDate(p, LocalTodayText());
  for (const FieldOption& f : kFieldOptions) {
    const std::string text = FieldText(p, f.field);
    if (const auto refusal = SetFieldText(p, f.field, text)) {
      Fail(failure, kExitUsage,
           "settings file " + o.settingsFile + ": \"" + text + "\" " + std::string(FieldRefusalText(*refusal)));
      return std::nullopt;
    }
  }
  p.SecMin = p.SecMinText == "Y";
  if (!ApplyOptions(o, p, c.zone, failure)) return std::nullopt;
  if (!c.zone) c.zone = ZoneRule::Fixed(p.TimeZone);
  if (o.stars && o.catalogue) {
    Fail(failure, kExitUsage, "--stars and --catalogue: give one of them");
    return std::nullopt;
  }

  if (!OutputIsNoInput(o, p, failure)) return std::nullopt;

  // The stars: a catalogue, standard input, or the file as named
  // (case-insensitive fallback as in the dialogue, no upper-casing, no
  // suffix).
  std::vector<ObservingStar> observing;
  if (o.catalogue) {
    if (!ReadCatalogue(o, c, observing, failure)) return std::nullopt;
    p.FileName = c.starFileShown;
  } else {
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
      stars = ReadStarFile(p.FileName, p.FileName, progress);
    }
    if (!stars.ok) {
      Fail(failure, StatusOf(stars.error), DescribeStarFileError(stars.error));
      return std::nullopt;
    }
    c.stars = std::move(stars.table);
    if (c.stars.StarCount() == 0) {
      Fail(failure, kExitBadData, c.starFileShown + ": no star in the file");
      return std::nullopt;
    }
  }

  SearchInputs inputs = SearchInputsOf(p);
  if (!c.zone->IsWholeHours()) {
    int year = p.Year < 1000 ? p.Year + 1900 : p.Year;
    inputs.WindowStart = c.zone->LocalToReducedJD(year, p.Month, p.Day, 20, 0);
  } else {
    inputs.TimeZone = c.zone->WholeHoursBehind();
    p.TimeZone = inputs.TimeZone;
  }

  // The plain search with the extras, or the search itself.
  const bool durations = o.durationHours.has_value() ||
                         std::any_of(observing.begin(), observing.end(), [](const ObservingStar& s) {
                           return s.durationDays || s.duration2Days || s.phase2 != 0.5;
                         });
  // The elements' clock of --elements hjd / bjd: light time across the
  // Earth's orbit toward the star's J2000 direction (ERFA).
  std::optional<ErfaEphemeris> clock;
  if (o.elements == "hjd") clock.emplace(ElementsScale::HeliocentricUtc);
  if (o.elements == "bjd") clock.emplace(ElementsScale::BarycentricTdb);
  std::map<EventKey, ObservingExtra> found;
  PredictionResult prediction;
  if (clock || durations || o.coverage != "mid") {
    ObservingOptions options;
    options.clock = clock ? &*clock : nullptr;
    options.stars = observing;
    if (o.durationHours) options.durationDays = *o.durationHours / 24;
    options.coverage = o.coverage == "whole" ? CoverageMode::Whole
                       : o.coverage == "any" ? CoverageMode::Any
                                             : CoverageMode::Mid;
    ObservingResult result =
        PredictObservable(inputs, c.stars, options, static_cast<unsigned>(o.jobs), progress);
    prediction = std::move(result.prediction);
    for (std::size_t k = 0; k < prediction.table.events.size() && k < result.extras.size(); ++k) {
      found[KeyOf(prediction.table.events[k])] = result.extras[k];
    }
  } else {
    prediction = PredictMinimaInThreads(inputs, c.stars, static_cast<unsigned>(o.jobs), progress);
  }
  p.Year = inputs.Year;
  if (!prediction.ok) {
    Fail(failure, kExitBadData, DescribeSearchError(prediction.error, c.starFileShown));
    return std::nullopt;
  }
  c.window = prediction.window;
  c.table = std::move(prediction.table);
  SortEventsByTime(c.table, static_cast<unsigned>(o.jobs));
  c.firstIndex = FindFirstIndex(c.table, c.window.WindowStart);

  // The extras of the listed events; the Moon where it is asked for.
  const bool wantMoon = o.maxMoonFlag || (o.format != OutputFormat::Report);
  c.extras.assign(c.table.EventCount(), EventExtras{});
  for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
    const MinimumEvent& e = c.table.Slot(k);
    EventExtras& x = c.extras[k - 1];
    x.starIndex = e.Star;
    const auto it = found.find(KeyOf(e));
    if (it != found.end()) {
      if (clock) x.elementsTime = it->second.elementsTime;
      x.coverage = it->second.coverage;
    }
    if (progress != nullptr && k % 4096 == 0) {
      progress->Stage("The Moon at each minimum... " + GroupedCount(k) + " of " +
                      GroupedCount(c.table.EventCount()) + " minima");
      if (progress->Cancelled()) {
        Fail(failure, kExitInterrupted, "stopped (Ctrl-C); nothing was written");
        return std::nullopt;
      }
    }
    if (wantMoon && x.starIndex < c.stars.StarCount()) {
      const StarEntry& star = c.stars.stars[x.starIndex];
      const MoonPosition moon = MoonAt(e.JD, p.LatitudeDegrees, p.LongitudeDegrees);
      MoonAtMinimum m;
      m.altitude = moon.altitude;
      m.illuminatedFraction = moon.illuminatedFraction;
      m.distance = MoonDistance(moon, star.RaHours, star.DecDegrees);
      m.flagged = MoonFlag(m.altitude, m.illuminatedFraction, m.distance);
      x.moon = m;
    }
  }
  // --max-moon-flag: the flagged events go.
  if (o.maxMoonFlag) {
    EventTable kept;
    kept.names = c.table.names;
    std::vector<EventExtras> keptExtras;
    for (std::size_t k = 1; k <= c.table.EventCount(); ++k) {
      const EventExtras& x = c.extras[k - 1];
      if (k >= c.firstIndex && x.moon && x.moon->flagged) continue;
      kept.events.push_back(c.table.Slot(k));
      keptExtras.push_back(x);
    }
    const std::size_t before = c.firstIndex - 1;
    c.table = std::move(kept);
    c.extras = std::move(keptExtras);
    c.firstIndex = before + 1;
  }

  if (c.zone->IsWholeHours()) {
    FillLocalTimes(c.table, c.firstIndex, p.TimeZone, static_cast<unsigned>(o.jobs));
  } else {
    c.offsetMinutes.assign(c.table.EventCount(), 0);
    for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
      MinimumEvent& e = c.table.Slot(k);
      const int offset = c.zone->OffsetMinutesAt(e.JD);
      c.offsetMinutes[k - 1] = offset;
      StoreLocalTime(e, ReducedJDToLocal(e.JD + offset / 1440.0, 0));
    }
    // The report's time-zone line: the offset at the window start, in whole hours.
    p.TimeZone = static_cast<int16_t>(
        std::lround(-c.zone->OffsetMinutesAt(c.window.WindowStart) / 60.0));
  }
  if (o.format != OutputFormat::Report) FindNights(c);
  return c;
}

}  // namespace dravo
