// The whole calculation cycle on the real program in a pseudo-terminal, with
// every default on a small star file: introduction, parameter screen, the
// listing with its page breaks, the report printed on a CUPS queue of the
// test's own and compared byte for byte, the settings saved, "Y" at the
// again question bringing back the parameter screen with the answers just
// given, a second calculation, "N", status 0; then the saved settings read
// back at the next start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "astro/sexagesimal.h"
#include "files/star_file.h"
#include "files/value_of_text.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"
#include "report/printed_report.h"
#include "report/report_data.h"
#include "session/run_parameters.h"
#include "tests/e2e/e2e_helpers.h"
#include "tests/support/cups_sandbox.h"

namespace dravo::test {
namespace {

double ValueOf(const std::string& text) { return ValueOfText(text).value_or(0); }

// The report the program must send for the built-in defaults, the given
// start date and the star file at `starPath`, computed by the libraries the
// program is built from.
std::string ExpectedReport(const std::string& starPath, int16_t year, int16_t month, int16_t day) {
  RunParameters p;
  p.Longitude = ValueOf(p.LongitudeText);
  p.LongitudeDegrees = DmsToDecimal(p.Longitude);
  p.Latitude = ValueOf(p.LatitudeText);
  p.LatitudeDegrees = DmsToDecimal(p.Latitude);
  p.TimeZone = 7;
  p.Year = year;
  p.Month = month;
  p.Day = day;
  p.Numdays = 7;
  p.MaxSun = -10;
  p.MinStar = 30;
  p.SecMin = false;
  p.FilePath = starPath;
  StarFileResult stars = ReadStarFile(starPath, p.FileName);
  EXPECT_TRUE(stars.ok);
  SearchInputs inputs = SearchInputsOf(p);
  PredictionResult prediction = PredictMinima(inputs, stars.table);
  EXPECT_TRUE(prediction.ok);
  SortEventsByTime(prediction.table);
  const std::size_t first = FindFirstIndex(prediction.table, prediction.window.WindowStart);
  FillLocalTimes(prediction.table, first, p.TimeZone);
  const ReportParameters shown = ReportParametersOf(p);
  return ReportText(ReportData{shown, prediction.table, first});
}

// A number shown on row `row` from `column` on (an accepted answer).
int16_t ShownInteger(const PtySession& session, int row, int column) {
  const std::string shown = session.RowText(row).substr(static_cast<std::size_t>(column - 1), 6);
  return RoundToInteger(ValueOf(shown)).value_or(0);
}

TEST(WholeCycle, EveryDefaultPrintedSavedTwiceThenReadBack) {
  dravo::testing::CupsSandbox sandbox;
  if (!sandbox.Start()) DRAVO_SKIP_UNLESS_REQUIRED(sandbox.Why());
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));

  auto session = StartPastIntro(folder, {{"CUPS_SERVER", sandbox.ServerPath()}});
  PtySession& s = *session;
  EXPECT_EQ(s.CellColors(3, 1).fg, kLightCyanColor) << "the hint under the rule";
  // First run, no settings file: SecMin has no default.
  AnswerFields(s, {});
  AnswerFileName(s, "");
  ASSERT_TRUE(s.WaitForText("SecMin? (Y/n)", kStep)) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  EXPECT_EQ(s.RowText(15).substr(46, 10), std::string(10, ' ')) << "no SecMin default\n" << s.ScreenDump();

  // Every accepted default stands in yellow on blue at its echo column.
  struct Echo {
    int row, column;
    const char* text;
  };
  const Echo echoes[] = {{5, 52, "122.50515"}, {6, 50, "53.45289"}, {7, 47, "7"},
                         {11, 33, "7"},        {12, 50, "-10"},     {13, 52, "30"},
                         {14, 43, "DravoLst.csv"}};
  for (const Echo& echo : echoes) {
    SCOPED_TRACE(echo.text);
    EXPECT_EQ(s.RowText(echo.row).substr(static_cast<std::size_t>(echo.column - 1),
                                          std::string(echo.text).size()),
              echo.text)
        << s.ScreenDump();
    EXPECT_EQ(s.CellColors(echo.row, echo.column).fg, kYellowColor);
    EXPECT_EQ(s.CellColors(echo.row, echo.column).bg, kBlueColor);
  }
  const int16_t year = ShownInteger(s, 8, 16);
  const int16_t month = ShownInteger(s, 9, 26);
  const int16_t day = ShownInteger(s, 10, 32);

  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_TRUE(s.WaitForText("Dravonelle version 2.3", 60s)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  // The first night line is bright white, the result lines yellow.
  const int firstNight = 12;
  ASSERT_NE(s.RowText(firstNight).find(" night --------------------------"), std::string::npos) << s.ScreenDump();
  EXPECT_EQ(s.CellColors(firstNight, 1).fg, kWhiteColor);
  EXPECT_EQ(s.CellColors(firstNight + 1, 2).fg, kYellowColor);
  EXPECT_EQ(s.RowText(8).substr(0, 29), "Star data file:  DravoLst.csv");
  EXPECT_EQ(s.CellColors(3, 1).fg, kLightGreyColor) << "summary label";
  EXPECT_EQ(s.CellColors(3, 14).fg, kYellowColor) << "summary value";

  const int pages = PageToPrintQuestion(s);
  EXPECT_GE(pages, 1) << "the small list gives more than ten minima a week";
  // Later night lines are yellow.
  for (int row = 1; row <= 25; ++row) {
    if (row != firstNight && s.RowText(row).find(" night -------") != std::string::npos) {
      EXPECT_EQ(s.CellColors(row, 1).fg, kYellowColor) << "night line on row " << row;
    }
  }

  s.SendKeys("y");
  const std::optional<std::string> printed = sandbox.ReceivedBytes(30s);
  ASSERT_TRUE(printed) << sandbox.Log();
  EXPECT_EQ(*printed, ExpectedReport(folder.Path() + "/DravoLst.csv", year, month, day));

  ASSERT_TRUE(s.WaitForText("FINISHED!  Do you want another calculation (Y/n)?", 60s)) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("NOT PRINTED")) << s.ScreenDump();
  const std::vector<std::string> firstTexts = {"122.50515", "53.45289", "7", "7", "-10", "30", "DravoLst.csv", "N"};
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), SettingsBytes(firstTexts));

  // "Y": the parameter screen again, every default the answer just given,
  // SecMin now "N".
  s.SendKeys("x");  // ignored
  ASSERT_TRUE(SendAndSettle(s, "Y"));
  ASSERT_TRUE(s.WaitForText("LONGITUDE?", kStep)) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("INPUT QUANTITIES")) << "not the introduction";
  EXPECT_EQ(s.RowText(5).substr(51, 9), "122.50515");
  EXPECT_EQ(s.CellColors(5, 52).fg, kLightGreyColor) << "a default, not yet accepted";
  AnswerFields(s, {"", "", "", "", "", "", "2"});
  AnswerFileName(s, "");
  ASSERT_TRUE(s.WaitForText("SecMin? (Y/n)", kStep));
  s.WaitForQuiet(200ms, kStep);
  EXPECT_EQ(s.RowText(15).substr(46, 1), "N") << "the SecMin answer just given\n" << s.ScreenDump();
  AnswerSecMinAndConfirm(s, "y", "y");
  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  s.SendKeys("n");
  ASSERT_TRUE(s.WaitForText("FINISHED!", kStep)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
  EXPECT_TRUE(s.ScreenContains("Bye for now!!  Click the X to close the window.")) << s.ScreenDump();
  EXPECT_EQ(sandbox.Connections(), 1) << "one job only";

  const std::vector<std::string> secondTexts = {"122.50515", "53.45289", "7", "2", "-10", "30", "DravoLst.csv", "Y"};
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), SettingsBytes(secondTexts));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Dravo2.ini", "DravoLst.csv"}));

  // The next start offers what was saved.
  auto next = StartPastIntro(folder);
  AnswerFields(*next, {});
  AnswerFileName(*next, "");
  ASSERT_TRUE(next->WaitForText("SecMin? (Y/n)", kStep));
  next->WaitForQuiet(200ms, kStep);
  EXPECT_EQ(next->RowText(11).substr(32, 2), "2 ") << next->ScreenDump();
  EXPECT_EQ(next->RowText(15).substr(46, 1), "Y") << next->ScreenDump();
  next->SendKeys("\x03");
  EXPECT_EQ(next->WaitExit(kStep), 130);
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), SettingsBytes(secondTexts)) << "Ctrl-C wrote nothing";
}

// Esc at "Press any key for more data" skips the rest of the listing on the
// screen and goes to the print question; the report still holds every line.
TEST(WholeCycle, EscAtThePagingPromptGoesStraightToThePrintQuestion) {
  dravo::testing::CupsSandbox sandbox;
  if (!sandbox.Start()) DRAVO_SKIP_UNLESS_REQUIRED(sandbox.Why());
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  auto session = StartPastIntro(folder, {{"CUPS_SERVER", sandbox.ServerPath()}});
  PtySession& s = *session;
  AnswerFields(s, {});
  const int16_t year = ShownInteger(s, 8, 16);
  const int16_t month = ShownInteger(s, 9, 26);
  const int16_t day = ShownInteger(s, 10, 32);
  AnswerFileName(s, "");
  AnswerSecMinAndConfirm(s, "n", "\r");
  ASSERT_TRUE(s.WaitForText("Press any key for more data", 60s)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  const int prompt = LastRowWith(s, "Press any key for more data");
  EXPECT_EQ(s.RowText(prompt), "Press any key for more data" + std::string(53, ' ')) << "no hint in the row";
  const std::string lastShown = s.RowText(prompt - 1);

  s.SendKey(PtySession::Key::Escape);
  ASSERT_TRUE(s.WaitForText("PRINT RESULTS? (Y/n)", kStep)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  const int question = LastRowWith(s, "PRINT RESULTS? (Y/n)");
  EXPECT_EQ(s.RowText(question - 2), lastShown) << "nothing listed after the page\n" << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("Press any key for more data")) << s.ScreenDump();

  s.SendKeys("y");
  const std::optional<std::string> printed = sandbox.ReceivedBytes(30s);
  ASSERT_TRUE(printed) << sandbox.Log();
  EXPECT_EQ(*printed, ExpectedReport(folder.Path() + "/DravoLst.csv", year, month, day));
  ASSERT_TRUE(s.WaitForText("FINISHED!", 60s)) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
}

}  // namespace
}  // namespace dravo::test
