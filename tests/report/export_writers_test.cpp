// The CSV, JSON and iCalendar writers on a small record of two minima: one
// with every extra (the Moon, an eclipse, a name that needs quoting), one
// with none, and one night with its dark span.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/export_rows.h"
#include "tests/cli/csv_fields.h"

namespace dravo {
namespace {

// The offset is only stored and shifts nothing: callers pass hours that are already local, and the
// date is 2026-12-22 whatever the hour.
ExportTime At(int hour, int minute, int second, int offset = 0) {
  ExportTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 22;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.offsetMinutes = offset;
  return t;
}

// One night, matching `nightCount`. Its dark span is given twice, 02:00 to 13:00 UT and 19:00 to
// 06:00 at -420 minutes, and `starCount` matches the two stars of SmallRows.
ExportData SmallData() {
  ExportData d;
  d.program = "Dravonelle test";
  d.zone = "UT-7";
  d.startDate = "2026-12-22";
  d.nightCount = 1;
  d.elements = "hjd";
  d.coverage = "whole";
  d.starSource = "catalogue";
  d.starFile = "stars.csv";
  d.starCount = 2;
  ExportNight night;
  night.date = "2026-12-22";
  night.weekday = "Tuesday";
  night.darkKind = "span";
  night.darkBeginUt = At(2, 0, 0);
  night.darkEndUt = At(13, 0, 0);
  night.darkBeginLocal = At(19, 0, 0, -420);
  night.darkEndLocal = At(6, 0, 0, -420);
  d.nights.push_back(night);
  return d;
}

std::vector<ExportRow> SmallRows() {
  ExportRow full;
  full.jd = 61397.6;
  full.jdText = " 61397.6";
  full.ut = At(3, 0, 0);
  full.local = At(20, 0, 0, -420);
  full.nightDate = "2026-12-22";
  full.nightWeekday = "Tuesday";
  // The comma and the quotes both force CSV quoting, and the quotes also need escaping in JSON.
  full.star = "bet Per, \"Algol\"";
  full.starRecord = 1;
  full.type = "I";
  full.cycle = 9300;
  full.airmass = 1.25;
  full.elementsTime = 61397.601;
  full.moon = ExportMoon{12.5, 0.5, 40, false};
  // The eclipse runs from 02:00 to 04:00 around the minimum at 03:00, so its start differs from
  // the minimum's time and a test can tell which one a writer used.
  ExportEclipse eclipse;
  eclipse.durationHours = 2;
  eclipse.start = At(2, 0, 0);
  eclipse.end = At(4, 0, 0);
  eclipse.fraction = 1;
  full.eclipse = eclipse;
  // A copy, so whatever is not changed below stays equal to the first row, the UT time and the
  // cycle among them. The two rows differ in star, type, JD and the missing extras.
  ExportRow bare = full;
  bare.jd = 61397.7;
  bare.jdText = " 61397.7";
  bare.star = "RZ Cas";
  bare.type = "II";
  bare.airmass.reset();
  bare.elementsTime.reset();
  bare.moon.reset();
  bare.eclipse.reset();
  return {full, bare};
}

TEST(ExportWriters, CsvHasOneFieldPerColumnAndQuotesWhatNeedsIt) {
  ExportRowList rows(SmallRows());
  StringSink sink;
  WriteCsv(SmallData(), rows, sink);
  EXPECT_NE(sink.text.find("\r\n"), std::string::npos);
  // Checked on the raw text, where each inner quote must be doubled; the parsed table further down
  // shows that the name also reads back unchanged.
  EXPECT_NE(sink.text.find("\"bet Per, \"\"Algol\"\"\""), std::string::npos);
  const auto table = testing::ParseCsv(sink.text);
  // The header and two rows. This must stop the test on failure, since the rows are indexed below.
  ASSERT_EQ(table.size(), 3u);
  const std::vector<std::string>& header = table[0];
  for (const auto& row : table) EXPECT_EQ(row.size(), header.size());
  // Finds a field by its column name, so the order of the columns is free. An unknown name gives a
  // text that matches no expected value, so a dropped column fails even where an empty field is
  // expected.
  const auto field = [&](std::size_t row, const std::string& name) {
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (header[k] == name) return table[row][k];
    }
    return std::string("no column ") + name;
  };
  EXPECT_EQ(field(1, "star"), "bet Per, \"Algol\"");
  EXPECT_EQ(field(1, "utc"), "2026-12-22 03:00:00");
  EXPECT_EQ(field(1, "local"), "2026-12-22 20:00:00");
  EXPECT_EQ(field(1, "utc_offset_minutes"), "-420");
  EXPECT_EQ(field(1, "moon_flag"), "0");
  EXPECT_EQ(field(1, "eclipse_hours"), "2");
  EXPECT_EQ(field(1, "night_dark"), "span");
  EXPECT_EQ(field(2, "type"), "II");
  for (const char* absent : {"airmass", "elements_reduced_jd", "moon_flag", "eclipse_start_utc"}) {
    EXPECT_EQ(field(2, absent), "") << absent;
  }
}

TEST(ExportWriters, JsonHoldsEveryFieldWithNullWhereUnknown) {
  for (const bool compact : {false, true}) {
    ExportRowList rows(SmallRows());
    StringSink sink;
    WriteJson(SmallData(), rows, sink, compact);
    // Compact text may hold a newline only as its last character. With none at all, find gives
    // npos, which is not below size - 1 either, so both cases compare false; indented text has an
    // earlier newline and compares true.
    EXPECT_EQ(sink.text.find('\n') < sink.text.size() - 1, !compact);
    const nlohmann::json doc = nlohmann::json::parse(sink.text);
    ASSERT_EQ(doc["events"].size(), 2u);
    const auto& full = doc["events"][0];
    const auto& bare = doc["events"][1];
    EXPECT_EQ(full["star"], "bet Per, \"Algol\"");
    EXPECT_EQ(full["reduced_jd"], 61397.6);
    EXPECT_EQ(full["moon"]["illuminated"], 0.5);
    EXPECT_EQ(full["eclipse"]["hours"], 2);
    EXPECT_TRUE(bare["airmass"].is_null());
    EXPECT_TRUE(bare["moon"].is_null());
    EXPECT_TRUE(bare["eclipse"].is_null());
    // Null members count towards the size, so leaving out an unknown field instead of writing null
    // would show here.
    EXPECT_EQ(bare.size(), full.size());  // every field present
    ASSERT_EQ(doc["nights"].size(), 1u);
    EXPECT_EQ(doc["nights"][0]["dark"], "span");
  }
}

TEST(ExportWriters, IcsHasOneEventPerMinimumWithStableDistinctUids) {
  // The same data is written twice, each pass with a fresh row list and sink, to compare the UIDs
  // of the two outputs.
  std::vector<std::string> uids[2];
  for (auto& found : uids) {
    ExportRowList rows(SmallRows());
    StringSink sink;
    std::string error;
    ASSERT_TRUE(WriteIcs(SmallData(), rows, sink, error)) << error;
    icalcomponent* calendar = icalparser_parse_string(sink.text.c_str());
    ASSERT_NE(calendar, nullptr);
    // The iteration's position is kept inside `calendar`, so another component loop over it must
    // not be nested in this one.
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      // The UID points into the component; storing it as a string copies it, so it stays valid
      // after the calendar is freed.
      found.push_back(icalcomponent_get_uid(e));
      const icaltimetype start = icalcomponent_get_dtstart(e);
      EXPECT_TRUE(icaltime_is_utc(start));
      // The first event comes from the row with the eclipse and must begin at 02:00, the eclipse's
      // start, not at the 03:00 minimum.
      if (found.size() == 1) {
        EXPECT_EQ(std::string(icaltime_as_ical_string(start)), "20261222T020000Z");  // the eclipse
      }
    }
    icalcomponent_free(calendar);
  }
  ASSERT_EQ(uids[0].size(), 2u);
  // The rows share UT time and cycle, so a UID made from those alone would collide here.
  EXPECT_NE(uids[0][0], uids[0][1]);
  // Calendar programs match events by UID, so a repeated export must give the same ones for an
  // import to update events instead of doubling them.
  EXPECT_EQ(uids[0], uids[1]);
}

}  // namespace
}  // namespace dravo
