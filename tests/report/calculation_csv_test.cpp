// The CSV, the JSON and the calendar of a calculation made in parts on
// threads against the same written a row at a time: the same bytes,
// whatever the parts.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <set>
#include <string>

#include "report/export_builder.h"
#include "report/export_rows.h"

namespace dravo {
namespace {

// Thirty events (or `count`) over three nights at UT-7, two before the
// window, every fourth a hidden secondary, with and without the Moon, the
// sky and an eclipse; two stars, one of them named beyond ASCII.
ObservingRun SmallCalculation(int count = 30) {
  ObservingRun run;
  run.parameters.TimeZone = 7;
  run.parameters.Year = 2027;
  run.parameters.Month = 1;
  run.parameters.Day = 5;
  run.parameters.Numdays = 3;
  run.zone = ZoneRule::WholeHours(7);
  run.window.WindowStart = 61411.625;
  run.window.WindowEnd = 61414.625;
  run.stars.stars.resize(2);
  run.stars.stars[0].Name = "RZ Cas";
  run.stars.stars[0].Period = 1.1952;
  run.stars.stars[1].Name = "\xE1 Lyr";
  run.stars.stars[1].Period = 12.94;
  run.table.AddName("RZ Cas");
  run.table.AddName("\xE1 Lyr");
  run.firstIndex = 3;
  for (int k = 0; k < count; ++k) {
    MinimumEvent e;
    e.JD = 61411.5 + k * (3.0 / count);
    e.Star = static_cast<uint32_t>(k % 2);
    e.Type = k % 4 == 3 ? MinimumType::Secondary : MinimumType::Primary;
    e.Azim = 10.0 * k + 0.123456789;
    e.Alt = 30 + k * 0.77;
    run.table.events.push_back(e);
    EventExtras x;
    x.starIndex = e.Star;
    if (k % 3 == 0) x.moon = MoonAtMinimum{12.5 - k, 0.25, 40.0 + k, k % 6 == 0};
    if (k % 5 != 0) x.airmass = 1.0 / (0.5 + k * 0.01);
    x.hourAngle = -3 + k * 0.2;
    if (k % 4 == 1) {
      EclipseCoverage coverage;
      coverage.ok = true;
      coverage.start = e.JD - 0.05;
      coverage.end = e.JD + 0.05;
      coverage.fraction = 0.5;
      coverage.observableBegin = e.JD;
      coverage.observableEnd = e.JD + 0.05;
      x.coverage = coverage;
    }
    run.extras.push_back(x);
  }
  for (int n = 0; n < 3; ++n) {
    NightSky night;
    night.night = 61411 + n;
    night.dark.kind = n == 1 ? DarkKind::AllNight : DarkKind::Span;
    night.dark.below = 61411.6 + n;
    night.dark.above = 61412.1 + n;
    run.nights.push_back(night);
  }
  return run;
}

TEST(WriteCalculationCsv, PartsJoinToTheCsvWrittenRowByRow) {
  const ObservingRun run = SmallCalculation();
  const ExportData data = ExportDataOf(run, ExportRequest{});
  StringSink whole;
  CalculationRows rows(run);
  WriteCsv(data, rows, whole);
  // The header and the 21 listed minima; the name in UTF-8.
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = whole.text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  ASSERT_EQ(lines, 22u);
  ASSERT_NE(whole.text.find("\xC3\x9F Lyr"), std::string::npos);
  for (const std::size_t partSlots : {1, 2, 7, 100}) {
    for (const unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(std::to_string(partSlots) + " slots, " + std::to_string(jobs) + " jobs");
      StringSink parts;
      WriteCalculationCsv(run, data, parts, jobs, {}, partSlots);
      EXPECT_EQ(parts.text, whole.text);
    }
  }
  // Stopped after the first part: the header and that part only.
  StringSink stopped;
  WriteCalculationCsv(run, data, stopped, 3, [] { return false; }, 7);
  EXPECT_LT(stopped.text.size(), whole.text.size());
  EXPECT_EQ(whole.text.compare(0, stopped.text.size(), stopped.text), 0);
}

// The same for JSON, pretty and compact, and with no event listed at all.
TEST(WriteCalculationJson, PartsJoinToTheJsonWrittenEventByEvent) {
  ObservingRun run = SmallCalculation();
  for (const std::size_t first : {std::size_t{3}, run.table.EventCount() + 1}) {
    run.firstIndex = first;
    const ExportData data = ExportDataOf(run, ExportRequest{});
    for (const bool compact : {false, true}) {
      StringSink whole;
      CalculationRows rows(run);
      WriteJson(data, rows, whole, compact);
      for (const std::size_t partSlots : {1, 3, 100}) {
        SCOPED_TRACE(std::to_string(first) + " first, " + std::to_string(partSlots) + " slots");
        StringSink parts;
        WriteCalculationJson(run, data, parts, compact, 3, {}, partSlots);
        EXPECT_EQ(parts.text, whole.text);
      }
    }
  }
}

// A calendar with its DTSTAMP lines taken out, each told to `stamps`.
std::string Unstamped(const std::string& text, std::set<std::string>& stamps) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("\r\n", at), text.size() - 2) + 2;
    const std::string line = text.substr(at, end - at);
    if (line.rfind("DTSTAMP:", 0) == 0) {
      stamps.insert(line);
    } else {
      out += line;
    }
    at = end;
  }
  return out;
}

// Thousands of events in parts of a few slots to more than all: the
// calendar written a row at a time, one DTSTAMP for all, and it parses.
// Two events of a year libical refuses: the whole writing fails with its
// message, the events before the first written, as a row at a time.
TEST(WriteCalculationIcs, PartsJoinToTheCalendarWrittenRowByRow) {
  for (const bool refused : {false, true}) {
    ObservingRun run = SmallCalculation(3000);
    if (refused) run.table.events[1000].JD = run.table.events[2500].JD = 3.0e6;  // the year 10077
    const ExportData data = ExportDataOf(run, ExportRequest{});
    StringSink whole;
    CalculationRows rows(run);
    std::string wholeError;
    ASSERT_EQ(WriteIcs(data, rows, whole, wholeError), !refused) << wholeError;
    EXPECT_EQ(wholeError.empty(), !refused);
    std::set<std::string> wholeStamps;
    const std::string wholeText = Unstamped(whole.text, wholeStamps);
    ASSERT_EQ(wholeStamps.size(), 1u);
    for (const std::size_t partSlots : {1, 7, 32, 5000}) {
      for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(partSlots) + " slots, " + std::to_string(jobs) + " jobs");
        StringSink parts;
        std::string error;
        EXPECT_EQ(WriteCalculationIcs(run, data, parts, jobs, {}, error, partSlots), !refused);
        EXPECT_EQ(error, wholeError);
        std::set<std::string> stamps;
        EXPECT_EQ(Unstamped(parts.text, stamps), wholeText);
        EXPECT_EQ(stamps.size(), 1u);
      }
    }
    if (refused) continue;
    // 2,998 events from the first in the window, 750 of them hidden secondaries.
    icalcomponent* calendar = icalparser_parse_string(whole.text.c_str());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT), 2248);
    icalcomponent_free(calendar);
  }
}

}  // namespace
}  // namespace dravo
