// ShowResults on the scripted console: layout, colours, nights, paging and
// the print question.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>

#include "app/console/console.h"
#include "support/scripted_terminal.h"
#include "app/console/screen_model.h"
#include "listing_fixture.h"
#include "app/listing_screen.h"
#include "files/star_file.h"
#include "report/printed_report.h"

namespace dravo {
namespace listing_test {

// A row of the screen without its trailing blanks.
inline std::string Trimmed(const ScreenModel& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A scripted terminal that keeps the screen as painted at every key read.
class RecordingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void Paint(const ScreenModel& screen) override {
    ScriptedTerminal::Paint(screen);
    last_ = screen;
  }
  std::string ReadKey(bool wait) override {
    atKeys.push_back(last_);
    return ScriptedTerminal::ReadKey(wait);
  }
  std::vector<ScreenModel> atKeys;

 private:
  ScreenModel last_;
};

}  // namespace listing_test

namespace {

using listing_test::ExampleNight;
using listing_test::ExampleParameters;
using listing_test::NightEvent;
using listing_test::RecordingTerminal;
using listing_test::Trimmed;

constexpr const char* kWednesday = "Wednesday night --------------------------";
constexpr const char* kThursday = "Thursday night --------------------------";
constexpr const char* kFriday = "Friday night --------------------------";

// Rows 1 to 11: header, summary and headings with the example parameters.
const char* const kHead[] = {
    "          Dravonelle version 2.3 -- eclipsing binary minima",
    "",
    "Longitude =  122.50515   (ddd.mmss)",
    "Latitude =  53.45289   (dd.mmss)",
    "Time zone =  7   (7=PDT, 8=PST)",
    "Maximum Sun elevation = -10.0 degrees",
    "Minimum star elevation =  30.0 degrees",
    "Star data file:  DravoLst.csv",
    "                                         LOCAL",
    "     JD       Star          Date         time      Azim     Alt    Type",
    "=======================================================================",
};

void ExpectHead(const ScreenModel& screen) {
  for (int row = 1; row <= 11; ++row) {
    EXPECT_EQ(Trimmed(screen, row), kHead[row - 1]) << "row " << row;
  }
}

struct ListingRun {
  RecordingTerminal terminal;
  Console console{terminal};
  bool printWanted = false;
  ListingRun(const ReportParameters& p, const EventTable& table, std::size_t firstIndex, const std::string& keys)
      : terminal(keys) {
    printWanted = ShowResults(console, ReportData{p, table, firstIndex});
  }
  const ScreenModel& Screen() const { return console.Screen(); }
};

TEST(ShowResults, ExampleNightGoldenTextAndColours) {
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  ListingRun run(p, table, 1, "n");
  const ScreenModel& s = run.Screen();
  ExpectHead(s);
  const char* const rest[] = {
      kWednesday,
      " 51234.76543  RZ Cas      1999 Feb 24   23:22:13    47.8    58.2   I",
      " 51234.87857  AI Dra      1999 Feb 25    2: 5: 9   301.4    8.91   II",
      " 51234.90123  TX UMa      1999 Feb 25    2:37:47     5.1    31.9   I",
      "",
      "PRINT RESULTS? (Y/n) N",
  };
  for (int row = 12; row <= 17; ++row) EXPECT_EQ(Trimmed(s, row), rest[row - 12]) << "row " << row;
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(Trimmed(s, row), "") << "row " << row;
  EXPECT_FALSE(run.printWanted);
  EXPECT_EQ(run.console.LastKey(), "n");

  // Everything on blue.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(s.At(row, column).bg, kBlue) << row << "," << column;
  }
  const struct {
    int row, column;
    uint8_t fg;
    const char* what;
  } colours[] = {
      {1, 11, kBrightWhite, "header"},
      {3, 1, kLightGrey, "label"},
      {3, 13, kYellow, "value"},
      {3, 26, kLightGrey, "tail"},
      {6, 24, kYellow, "formatted value"},
      {6, 31, kLightGrey, "degrees"},
      {8, 18, kYellow, "file name"},
      {9, 42, kBrightWhite, "LOCAL"},
      {10, 6, kBrightWhite, "column titles"},
      {11, 1, kBrightWhite, "rule"},
      {12, 1, kBrightWhite, "first night line"},
      {13, 2, kYellow, "result line"},
      {17, 1, kBrightWhite, "question"},
      {17, 22, kYellow, "echo"},
  };
  for (const auto& c : colours) {
    EXPECT_EQ(s.At(c.row, c.column).fg, c.fg) << c.what;
  }
}

TEST(ShowResults, EnterAndYAskForTheReport) {
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  {
    // Keys other than Y, N and Enter are ignored.
    ListingRun run(p, table, 1, "x\r");
    EXPECT_TRUE(run.printWanted);
    EXPECT_EQ(Trimmed(run.Screen(), 17), "PRINT RESULTS? (Y/n)");  // nothing visible echoed
    EXPECT_EQ(run.Screen().CursorRow(), 19);                       // an empty row follows
  }
  {
    ListingRun run(p, table, 1, "y");
    EXPECT_TRUE(run.printWanted);
    EXPECT_EQ(Trimmed(run.Screen(), 17), "PRINT RESULTS? (Y/n) Y");
  }
}

TEST(ShowResults, NoEventAfterWindowStartShowsHeadOnly) {
  ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  ListingRun run(p, table, table.EventCount() + 1, "N");
  ExpectHead(run.Screen());
  EXPECT_EQ(Trimmed(run.Screen(), 12), "");
  EXPECT_EQ(Trimmed(run.Screen(), 13), "PRINT RESULTS? (Y/n) N");
  ListingRun empty(p, EventTable{}, 1, "N");
  EXPECT_EQ(Trimmed(empty.Screen(), 13), "PRINT RESULTS? (Y/n) N");
}

TEST(ShowResults, LaterNightLinesYellowAndSecondaryOnlyNightStaysEmpty) {
  ReportParameters p = ExampleParameters();
  p.SecMin = false;
  EventTable table;
  table.events.push_back(NightEvent(table, 0, 1, "A Primary"));
  table.events.push_back(NightEvent(table, 1, 1, "B Second", MinimumType::Secondary));
  table.events.push_back(NightEvent(table, 1, 2, "B Second2", MinimumType::Secondary));
  table.events.push_back(NightEvent(table, 2, 1, "C Primary"));
  ListingRun run(p, table, 1, "N");
  const ScreenModel& s = run.Screen();
  EXPECT_EQ(Trimmed(s, 12), kWednesday);
  EXPECT_EQ(Trimmed(s, 13).substr(14, 9), "A Primary");
  EXPECT_EQ(Trimmed(s, 14), kThursday);  // nothing under it
  EXPECT_EQ(Trimmed(s, 15), kFriday);
  EXPECT_EQ(Trimmed(s, 16).substr(14, 9), "C Primary");
  EXPECT_EQ(s.At(12, 1).fg, kBrightWhite);
  EXPECT_EQ(s.At(14, 1).fg, kYellow);
  EXPECT_EQ(s.At(15, 1).fg, kYellow);
}

TEST(ShowResults, OneDayEndsAtTheFirstChangeOfNightEvenForAHiddenEvent) {
  ReportParameters p = ExampleParameters();
  p.SecMin = false;
  p.Numdays = 1;
  EventTable table;
  table.events.push_back(NightEvent(table, 0, 1, "A One"));
  table.events.push_back(NightEvent(table, 0, 2, "A Two", MinimumType::Secondary));
  table.events.push_back(NightEvent(table, 1, 1, "B Hidden", MinimumType::Secondary));
  table.events.push_back(NightEvent(table, 1, 2, "B Shown"));
  ListingRun run(p, table, 1, "N");
  const ScreenModel& s = run.Screen();
  EXPECT_EQ(Trimmed(s, 12), kWednesday);
  EXPECT_EQ(Trimmed(s, 13).substr(14, 5), "A One");
  EXPECT_EQ(Trimmed(s, 14), "");
  EXPECT_EQ(Trimmed(s, 15), "PRINT RESULTS? (Y/n) N");
}

// Ten result lines fill a page: the prompt waits for a key, its row is
// blanked, and the listing goes on from that row.
TEST(ShowResults, PagingAfterTenLinesAlsoWhenTheTenthIsTheLast) {
  ReportParameters p = ExampleParameters();
  EventTable table;
  for (int i = 0; i < 10; ++i) table.events.push_back(NightEvent(table, 0, i * 0.5, "Star " + std::to_string(i)));
  {
    // "Y" is taken by the paging prompt; the question then gets "N".
    ListingRun run(p, table, 1, "YN");
    EXPECT_FALSE(run.printWanted);
    ASSERT_EQ(run.terminal.atKeys.size(), 2u);
    const ScreenModel& atPrompt = run.terminal.atKeys[0];
    EXPECT_EQ(Trimmed(atPrompt, 23), "Press any key for more data");
    EXPECT_EQ(atPrompt.At(23, 1).fg, kBrightWhite);
    const ScreenModel& s = run.Screen();
    EXPECT_EQ(Trimmed(s, 22).substr(14, 6), "Star 9");
    EXPECT_EQ(s.RowText(23), std::string(80, ' '));
    EXPECT_EQ(Trimmed(s, 24), "PRINT RESULTS? (Y/n) N");
  }
  {
    // An eleventh line (and a hidden secondary, which counts for nothing)
    // is written on the blanked row.
    table.events.push_back(NightEvent(table, 0, 5.2, "Star 10"));
    p.SecMin = false;
    table.events.insert(table.events.begin() + 3, NightEvent(table, 0, 1.2, "Hidden", MinimumType::Secondary));
    ListingRun run(p, table, 1, "YN");
    const ScreenModel& s = run.Screen();
    // The question scrolled the screen up one row.
    EXPECT_EQ(Trimmed(s, 22).substr(14, 7), "Star 10");
    EXPECT_EQ(s.At(22, 2).fg, kYellow);
    EXPECT_EQ(Trimmed(s, 23), "");
    EXPECT_EQ(Trimmed(s, 24), "PRINT RESULTS? (Y/n) N");
  }
}

// Esc at a paging prompt ends the listing there and asks the print
// question; any other key (Y included) turns the page.
TEST(ShowResults, EscAtAPagingPromptGoesToThePrintQuestion) {
  ReportParameters p = ExampleParameters();
  EventTable table;
  for (int i = 0; i < 25; ++i) {
    table.events.push_back(NightEvent(table, 0, i * 0.2, "Star " + std::to_string(i)));
  }
  for (const std::string keys : {"\x1b" "N", " " "\x1b" "N"}) {
    SCOPED_TRACE(keys.size());
    ListingRun run(p, table, 1, keys);
    EXPECT_FALSE(run.printWanted);
    ASSERT_EQ(run.terminal.atKeys.size(), keys.size()) << "one prompt per key, then the question";
    const ScreenModel& s = run.Screen();
    const std::string lastListed = "Star " + std::to_string(keys.size() == 2 ? 9 : 19);
    EXPECT_NE(Trimmed(s, 22).find("  " + lastListed + "  "), std::string::npos) << Trimmed(s, 22);
    EXPECT_EQ(Trimmed(s, 23), "");
    EXPECT_EQ(Trimmed(s, 24), "PRINT RESULTS? (Y/n) N");
  }
}

TEST(ShowResults, LongListingPagesEveryTenLinesAndScrolls) {
  ReportParameters p = ExampleParameters();
  EventTable table;
  for (int night = 0; night < 5; ++night) {
    for (int i = 0; i < 6; ++i) table.events.push_back(NightEvent(table, night, i, "N" + std::to_string(night)));
  }
  // 30 result lines: three prompts, then the question.
  ListingRun run(p, table, 1, "abcN");
  ASSERT_EQ(run.terminal.atKeys.size(), 4u);
  for (int k = 0; k < 3; ++k) {
    // The prompt stands on the row above the cursor at each wait.
    const ScreenModel& at = run.terminal.atKeys[static_cast<std::size_t>(k)];
    EXPECT_EQ(Trimmed(at, at.CursorRow() - 1), "Press any key for more data") << "prompt " << k;
  }
  EXPECT_FALSE(run.printWanted);
}

// A quoted name in the star file may hold line ends and other control
// bytes; on the screen and on paper each shows as '?' and the rows stay
// where they belong.
TEST(ShowResults, ControlBytesOfAStarNameShowAsQuestionMarks) {
  StarFileResult stars =
      ReadStarBytes("h\r\nh\r\n\"AB\r\nC\x1b\x7f\",0.0318,32.5045,52501.88,4.12\r\n", "X.csv");
  ASSERT_TRUE(stars.ok);
  ASSERT_EQ(stars.table.stars.at(0).Name, "AB\r\nC\x1b\x7f");

  const ReportParameters p = ExampleParameters();
  EventTable table = ExampleNight();
  table.events[1].Star = table.AddName(stars.table.stars[0].Name);  // in place of AI Dra
  const std::string line = " 51234.87857  AB??C??     1999 Feb 25    2: 5: 9   301.4    8.91   II";

  ListingRun run(p, table, 1, "N");
  EXPECT_EQ(Trimmed(run.Screen(), 13),
            " 51234.76543  RZ Cas      1999 Feb 24   23:22:13    47.8    58.2   I");
  EXPECT_EQ(Trimmed(run.Screen(), 14), line);
  EXPECT_EQ(Trimmed(run.Screen(), 15),
            " 51234.90123  TX UMa      1999 Feb 25    2:37:47     5.1    31.9   I");
  EXPECT_EQ(Trimmed(run.Screen(), 17), "PRINT RESULTS? (Y/n) N");

  const std::string report = ReportText(ReportData{p, table, 1});
  EXPECT_EQ(report.find('\r'), std::string::npos);
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
  EXPECT_NE(report.find("\n      51234.87857  AB??C??     1999 Feb 25    2: 5: 9   301.4    8.91  II\n"),
            std::string::npos)
      << report;
  // As many lines as with a plain name.
  table.events[1].Star = table.AddName("AI Dra");
  const std::string plain = ReportText(ReportData{p, table, 1});
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), std::count(plain.begin(), plain.end(), '\n'));
}

// The screen and the paper are written the same under a locale with a
// decimal comma: nothing formats a number through the locale.
TEST(ShowResults, ScreenAndReportDoNotFollowTheLocale) {
  const ReportParameters p = ExampleParameters();
  const EventTable table = ExampleNight();
  auto texts = [&] {
    ListingRun run(p, table, 1, "N");
    std::string all = ReportText(ReportData{p, table, 1});
    for (int row = 1; row <= kScreenRows; ++row) all += "\n" + run.Screen().RowText(row);
    return all;
  };
  const std::string inC = texts();
  ASSERT_NE(inC.find("1999 Feb 24   23:22:13    47.8    58.2"), std::string::npos);

  try {
    std::locale::global(std::locale("de_DE.UTF-8"));  // the C locale too
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
  }
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  const std::string inGerman = texts();
  std::locale::global(std::locale::classic());
  EXPECT_STREQ(probe, "1,5");  // the locale really writes commas
  EXPECT_EQ(inGerman, inC);
}

}  // namespace
}  // namespace dravo
