// PrintReport and ReportText: the paper layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing_fixture.h"
#include "report/printed_report.h"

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

}  // namespace
}  // namespace dravo
