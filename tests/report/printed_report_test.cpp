// PrintReport and ReportText: the paper layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_fixture.h"
#include "report/printed_report.h"
#include "text/cp437.h"

namespace dravo {
namespace {

using listing_test::ExampleNight;
using listing_test::ExampleParameters;
using listing_test::NightEvent;

// Compares the paper layout with literal text, using the example night and parameters of the
// shared listing fixture. The heading held here is the common start of the reports: one test adds
// the event lines to it, one cuts it off to look at the lines below, and one expects nothing else.
// Its longitude, time zone and limits are those of ExampleParameters, so the two must change
// together. The last test swaps the text output for a recording printer to see which operations
// are called.
const std::string kHead =
    "             Dravonelle version 2.3 -- eclipsing binary minima\n"
    "\n"
    "     Longitude =  122.50515   (ddd.mmss)\n"
    "     Latitude =  53.45289   (dd.mmss)\n"
    "     Time zone =  7   (7=PDT, 8=PST)\n"
    "     Maximum Sun elevation = -10.0 degrees\n"
    "     Minimum star elevation =  30.0 degrees\n"
    "     Star data file:  DravoLst.csv\n"
    "\n"
    "                                               LOCAL                         \n"
    "          JD         Star        Date          time     Azim     Alt   Type\n"
    "     =======================================================================\n";

TEST(PrintReport, ExampleNightGolden) {
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  // The 1 is the position of the first event to print, counted from 1. The last two events are
  // dated Feb 25 but get no night line of their own, since the night of the 24th runs on past
  // midnight.
  EXPECT_EQ(ReportText(ReportData{p, table, 1}),
            kHead +
                "     Wednesday night --------------------------\n"
                "      51234.76543  RZ Cas      1999 Feb 24   23:22:13    47.8    58.2  I\n"
                "      51234.87857  AI Dra      1999 Feb 25    2: 5: 9   301.4    8.91  II\n"
                "      51234.90123  TX UMa      1999 Feb 25    2:37:47     5.1    31.9  I\n");
}

TEST(PrintReport, HeadingColumnsAndWidths) {
  const std::string titles = "          JD         Star        Date          time     Azim     Alt   Type";
  ASSERT_EQ(titles.size(), 75u);
  const struct {
    const char* word;
    std::size_t column;
  } columns[] = {{"JD", 11}, {"Star", 22}, {"Date", 34}, {"time", 48}, {"Azim", 57}, {"Alt", 66}, {"Type", 72}};
  // find counts from 0 and the table's columns from 1, hence the + 1.
  for (const auto& c : columns) EXPECT_EQ(titles.find(c.word) + 1, c.column) << c.word;
  // Ties the measured copy to the heading the other tests compare with, so the two cannot drift
  // apart.
  EXPECT_NE(kHead.find(titles + "\n"), std::string::npos);
}

// Every event is printed even when the screen stopped after one night, with
// a night line at each change; nights of hidden secondaries keep their line.
TEST(PrintReport, OneDayStillPrintsEveryEvent) {
  ReportParameters p = ExampleParameters();
  p.SecMin = false;
  p.Numdays = 1;
  EventTable table;
  table.events.push_back(NightEvent(table, 0, 1, "A One"));
  table.events.push_back(NightEvent(table, 1, 1, "B Hidden", MinimumType::Secondary));
  table.events.push_back(NightEvent(table, 2, 1, "C Shown"));
  const std::string text = ReportText(ReportData{p, table, 1});
  // An assertion that stops the test, because the lines below are cut from the text at the length
  // of the heading.
  ASSERT_EQ(text.substr(0, kHead.size()), kHead);
  std::vector<std::string> lines;
  // Splitting relies on a newline at the end of each line, the last one included, as the next
  // start is one past it.
  for (std::size_t start = kHead.size(); start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Three night lines and two events: the hidden secondary leaves the Thursday line with nothing
  // under it.
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], "     Wednesday night --------------------------");
  EXPECT_EQ(lines[1].substr(0, 6), "      ");
  EXPECT_EQ(lines[1].substr(19, 5), "A One");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "  I");  // two blanks before the type
  EXPECT_EQ(lines[2], "     Thursday night --------------------------");
  EXPECT_EQ(lines[3], "     Friday night --------------------------");
  EXPECT_EQ(lines[4].substr(19, 7), "C Shown");
}

TEST(PrintReport, NoEventGivesHeadOnlyAndNoPageFeed) {
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  // The example night has three events, so starting at 4 is past the end, just as starting at 1 is
  // in an empty table.
  EXPECT_EQ(ReportText(ReportData{p, table, 4}), kHead);
  EXPECT_EQ(ReportText(ReportData{p, EventTable{}, 1}), kHead);
  EXPECT_EQ(ReportText(ReportData{p, table, 1}).find('\f'), std::string::npos);
}

// The printer operations the report uses: texts, blanks, line ends.
TEST(PrintReport, UsesBlanksOperationForTheHeaderIndent) {
  // Records each operation as one letter and its argument, in call order, so that a run of blanks
  // sent as text can be told from a WriteBlanks call.
  struct Recorder : LinePrinter {
    std::vector<std::string> calls;
    void Write(const std::string& text) override { calls.push_back("T" + text); }
    void WriteBlanks(int count) override { calls.push_back("B" + std::to_string(count)); }
    void EndLine() override { calls.push_back("E"); }
  } recorder;
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  PrintReport(recorder, ReportData{p, table, 1});
  ASSERT_GE(recorder.calls.size(), 3u);
  // The heading's indent must arrive as a count of 13, not as thirteen blanks inside a text.
  EXPECT_EQ(recorder.calls[0], "B13");
  EXPECT_EQ(recorder.calls[1], "TDravonelle version 2.3 -- eclipsing binary minima");
  EXPECT_EQ(recorder.calls[2], "E");
}

// Forty events over five nights, every third a hidden secondary, a name in
// code page 437 beyond ASCII, the first two before the window, offset
// changes before the first listed event, between events and after the
// last, each night with its own offset.
struct PartsCase {
  ReportParameters parameters = ExampleParameters();
  EventTable table;
  std::vector<int> offsets;
  ReportData data{parameters, table, 3};
  PartsCase() {
    parameters.SecMin = false;
    for (int k = 0; k < 40; ++k) {
      const MinimumType type = k % 3 == 2 ? MinimumType::Secondary : MinimumType::Primary;
      const std::string name = k % 7 == 0 ? "\xE1 Lyr " + std::to_string(k) : "Star " + std::to_string(k);
      table.events.push_back(NightEvent(table, k / 8, (k % 8) * 1.3, name, type));
      offsets.push_back(-420 + 60 * (k / 8));
    }
    data.offsetMinutes = &offsets;
    data.zoneText = "Test/Zone, TST";
    for (const double at : {51234.6, 51235.9, 51236.7, 51236.71, 51300.0}) {
      data.offsetChanges.push_back({at, "Time zone = +01:00 from " + std::to_string(at)});
    }
  }
};

// The report in parts of any size, on one thread or several, is the
// report's text byte for byte, in code page 437 and in UTF-8.
TEST(WriteReportText, PartsJoinToTheWholeReport) {
  const PartsCase c;
  const std::string whole = ReportText(c.data);
  ASSERT_NE(whole.find("from 51300"), std::string::npos);
  for (const bool utf8 : {false, true}) {
    for (const std::size_t partSlots : {1, 2, 3, 5, 64}) {
      for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(partSlots) + " slots, " + std::to_string(jobs) + " jobs");
        std::string joined;
        std::size_t parts = 0;
        EXPECT_TRUE(WriteReportText(c.data, jobs, utf8, [&](std::string_view text) {
          joined.append(text);
          ++parts;
          return true;
        }, partSlots));
        EXPECT_EQ(joined, utf8 ? Cp437ToUtf8(whole, true) : whole);
        EXPECT_EQ(parts, (38 + partSlots - 1) / partSlots);
      }
    }
  }
  // The header alone when no event is listed.
  const ReportParameters p = ExampleParameters();
  std::string header;
  WriteReportText(ReportData{p, EventTable{}, 1}, 2, false, [&](std::string_view text) {
    header.append(text);
    return true;
  });
  EXPECT_EQ(header, kHead);
}

// A writer that says stop gets no part after it.
TEST(WriteReportText, StopsWhenTheWriterSaysSo) {
  const PartsCase c;
  std::size_t parts = 0;
  EXPECT_FALSE(WriteReportText(c.data, 4, false, [&](std::string_view) { return ++parts < 2; }, 2));
  EXPECT_EQ(parts, 2u);
}

}  // namespace
}  // namespace dravo
