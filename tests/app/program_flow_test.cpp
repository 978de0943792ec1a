// The whole run on a scripted console, in a folder of its own with a small
// star file: start-up defaults, the file step and its recovery, the shell,
// the confirmation, the failures after the confirmation, saving and the
// again question.

#include "app/program_flow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_test_support.h"

namespace dravo {
namespace {

using testing::ColoursAre;
using testing::FakePrintPort;
using testing::RecordingTerminal;
using testing::Row;
using testing::TempWorkingFolder;

// One star far south: never above the horizon at latitude 53, so a
// calculation lists no minima and needs no paging keys.
constexpr const char* kNeverUpStars =
    "Test stars: one that never rises at latitude 53 N\r\n"
    "Name, RA, Dec, Epoch, Period\r\n"
    "Never Up,12.0000,-80.0000,51544.5,1.0\r\n";
// The same with an empty line after the last record.
constexpr const char* kEmptyLineAtEnd =
    "Test stars: an empty line after the last record\r\n"
    "Name, RA, Dec, Epoch, Period\r\n"
    "Never Up,12.0000,-80.0000,51544.5,1.0\r\n"
    "\r\n";
// A star whose period is 0.
constexpr const char* kPeriodZero =
    "Test stars: a period of 0\r\n"
    "Name, RA, Dec, Epoch, Period\r\n"
    "Stuck,12.0000,60.0000,51544.5,0\r\n";

constexpr const char* kSettingsPath = "Dravo2.ini";

// Keys: a key at the introduction and Enter at the nine fields.
const std::string kIntroAndDefaults = "x" + std::string(9, '\r');
// ... then Enter at the file name, SecMin and the confirmation.
const std::string kToCalculation = kIntroAndDefaults + "\r\r\r";

struct ProgramRun {
  explicit ProgramRun(std::string keys, CalendarDate today = {2026, 12, 22})
      : terminal(std::move(keys), today), console(terminal) {}
  // Runs the program; -1 when it stopped because the keys ran out.
  int Go() {
    try {
      return RunProgram(console, printer, kSettingsPath);
    } catch (const KeysExhausted&) {
      return -1;
    }
  }
  const ScreenModel& Model() const { return console.Screen(); }
  // The first row of the current screen that begins with `start`, or 0.
  int RowWith(const std::string& start) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (Model().RowText(row).rfind(start, 0) == 0) return row;
    }
    return 0;
  }
  RecordingTerminal terminal;
  Console console;
  FakePrintPort printer;
};

std::string SettingsBytes(const std::string& eight) {
  return "\"Init file for the program Dravoxx.exe. Note that you need these two lines of text.\"\r\n"
         "\"Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, "
         "SecMin\"\r\n" +
         eight;
}

// Rows `first` to 25 with their trailing blanks dropped, joined by one
// blank, so that a message broken over two rows reads as one text.
std::string JoinedRows(const ScreenModel& screen, int first) {
  std::string text;
  for (int row = first; row <= kScreenRows; ++row) {
    std::string line = screen.RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + " ";
  }
  return text;
}

class ProgramFlow : public ::testing::Test {
 protected:
  void SetUp() override { folder.WriteFile("DravoLst.csv", kNeverUpStars); }
  TempWorkingFolder folder;
};

TEST_F(ProgramFlow, EnterEverywhereShowsEachBuiltInDefault) {
  ProgramRun run(kIntroAndDefaults + "\r\r", {2026, 3, 5});
  EXPECT_EQ(run.Go(), -1);  // stopped at the confirmation
  EXPECT_EQ(run.printer.width, 175);
  const ScreenModel& m = run.Model();
  struct Expected {
    int row;
    const char* text;
    int echoColumn;
    int echoLength;
  };
  const Expected rows[] = {
      {5, "LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   122.50515", 52, 9},
      {6, "LATITUDE? (DD.MMSS) (Degrees north of equator)   53.45289", 50, 8},
      {7, "TIME ZONE? (Hours behind GMT: PDT=7, PST=8)   7", 47, 1},
      {8, "YEAR? (YYYY)   2026", 16, 4},
      {9, "MONTH? (Jan=1, Dec=12)    3", 26, 2},
      {10, "DAY? (First or evening date)    5", 32, 2},
      {11, "NUMDAYS? (Days to calculate?)   7", 33, 1},
      {12, "MaxSun? (Maximum Sun altitude, below horizon?)   -10", 50, 3},
      {13, "MinStar? (Minimum star altitude, above horizon?)   30", 52, 2},
      {14, "FILENAME OF STAR DATA? (S for SHELL)      DravoLst.csv", 43, 12},
      {15, "SecMin? (Y/n) (Print secondary minimum too?)  ", 47, 0},  // the empty default echoed
      {16, "", 0, 0},
      {17, "ARE ALL THE DATA OK ? (Y/n)", 0, 0},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(m.RowText(e.row), Row(e.text));
    if (e.echoColumn > 0) {
      EXPECT_TRUE(ColoursAre(m, e.row, 1, 1, kBrightWhite, kBlue));
      if (e.row != 8) {  // YEAR has no hint: its default follows the label
        EXPECT_TRUE(ColoursAre(m, e.row, e.echoColumn - 1, e.echoColumn - 1, kLightGrey, kBlue));
      }
      if (e.echoLength > 0) {
        EXPECT_TRUE(ColoursAre(m, e.row, e.echoColumn, e.echoColumn + e.echoLength - 1, kYellow, kBlue));
      }
    }
  }
}

TEST_F(ProgramFlow, SettingsFileTextsBecomeTheDefaults) {
  // Five texts, then the file ends: the rest keep their built-in defaults.
  folder.WriteFile(kSettingsPath, SettingsBytes("\"100.3\"\r\n\"40.1\"\r\n\"5\"\r\n\"3\"\r\n\"-12\"\r\n"));
  ProgramRun run(kIntroAndDefaults + "\r\r");
  EXPECT_EQ(run.Go(), -1);
  EXPECT_EQ(run.Model().RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   100.3"));
  EXPECT_EQ(run.Model().RowText(7), Row("TIME ZONE? (Hours behind GMT: PDT=7, PST=8)   5"));
  EXPECT_EQ(run.Model().RowText(12), Row("MaxSun? (Maximum Sun altitude, below horizon?)   -12"));
  EXPECT_EQ(run.Model().RowText(13), Row("MinStar? (Minimum star altitude, above horizon?)   30"));
  EXPECT_EQ(run.Model().RowText(14), Row("FILENAME OF STAR DATA? (S for SHELL)      DravoLst.csv"));
}

TEST_F(ProgramFlow, MisspeltFileNameIsReportedAndAskedAgain) {
  ProgramRun run(kIntroAndDefaults + "dravolts\r" + "k");
  EXPECT_EQ(run.Go(), -1);  // stopped at the file name asked again
  const ScreenModel* shown = run.terminal.LastPaintWith("FILE NOT FOUND.");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->RowText(15),
            "FILE NOT FOUND.  Somehow the filename was screwed up - try the directory.       ");
  EXPECT_TRUE(ColoursAre(*shown, 15, 1, 80, kLightRed, kBlack));
  EXPECT_EQ(shown->RowText(16), Row("Press any key to continue."));
  EXPECT_TRUE(ColoursAre(*shown, 16, 1, 80, kLightRed, kBlack));
  EXPECT_EQ(run.console.LastKey(), "k");  // the wait took the key

  const ScreenModel& m = run.Model();
  EXPECT_EQ(m.RowText(14), Row("FILENAME OF STAR DATA? (S for SHELL)      DRAVOLTS.csv"));
  EXPECT_EQ(m.RowText(17), Row(""));
  EXPECT_EQ(m.RowText(18), Row("FILENAME OF STAR DATA? (S for SHELL)      DRAVOLTS.csv"));
  EXPECT_TRUE(ColoursAre(m, 18, 43, 54, kLightGrey, kBlue));  // the misspelt name is the default
  EXPECT_EQ(m.RowText(19), Row("? "));
}

TEST_F(ProgramFlow, AddedFileCheckKindsHaveTheirMessages) {
  std::filesystem::create_directory(folder / "sky.dir");
  folder.WriteFile("twins.csv", kNeverUpStars);
  folder.WriteFile("Twins.csv", kNeverUpStars);
  struct Case {
    const char* typed;
    const char* first;
  };
  const Case cases[] = {
      {"sky.dir", "NOT A FILE.  The name is a folder"},
      {"twins", "AMBIGUOUS NAME.  Several files differ"},
      {"nowhere/stars.csv", "PATH NOT FOUND."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ProgramRun run(kIntroAndDefaults + c.typed + "\r" + "k");
    EXPECT_EQ(run.Go(), -1);
    const int row = run.RowWith(c.first);
    ASSERT_GT(row, 0);
    EXPECT_TRUE(ColoursAre(run.Model(), row, 1, 30, kLightRed, kBlack));
    EXPECT_EQ(run.terminal.KeysLeft(), 0u);
  }
}

TEST_F(ProgramFlow, NAtTheConfirmationRedrawsWithTheAnswersGiven) {
  ProgramRun run("x" "100.3\r" "40\r" "6\r" "2030\r" "4\r" "9\r" "3\r" "-12\r" "25\r" "\r" "y" "N" +
          std::string(9, '\r') + "\r");
  EXPECT_EQ(run.Go(), -1);  // stopped at SecMin of the new screen
  const ScreenModel& m = run.Model();
  EXPECT_EQ(m.RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   100.3"));
  EXPECT_EQ(m.RowText(6), Row("LATITUDE? (DD.MMSS) (Degrees north of equator)   40"));
  EXPECT_EQ(m.RowText(7), Row("TIME ZONE? (Hours behind GMT: PDT=7, PST=8)   6"));
  EXPECT_EQ(m.RowText(8), Row("YEAR? (YYYY)   2030"));
  EXPECT_EQ(m.RowText(9), Row("MONTH? (Jan=1, Dec=12)   4"));
  EXPECT_EQ(m.RowText(10), Row("DAY? (First or evening date)   9"));
  EXPECT_EQ(m.RowText(11), Row("NUMDAYS? (Days to calculate?)   3"));
  EXPECT_EQ(m.RowText(12), Row("MaxSun? (Maximum Sun altitude, below horizon?)   -12"));
  EXPECT_EQ(m.RowText(13), Row("MinStar? (Minimum star altitude, above horizon?)   25"));
  EXPECT_EQ(m.RowText(15), Row("SecMin? (Y/n) (Print secondary minimum too?)  Y"));
  EXPECT_TRUE(ColoursAre(m, 15, 47, 47, kLightGrey, kBlue));  // the default, not yet taken
  EXPECT_FALSE(std::filesystem::exists(folder / kSettingsPath));  // nothing saved
}

TEST_F(ProgramFlow, ShellComesBackToTheParameterScreen) {
  ProgramRun run(kIntroAndDefaults + "s\r");
  EXPECT_EQ(run.Go(), -1);
  EXPECT_EQ(run.terminal.ShellRuns(), 1);
  const ScreenModel& m = run.Model();
  EXPECT_EQ(m.RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   122.50515"));
  EXPECT_EQ(m.RowText(6), Row("? "));
  EXPECT_EQ(m.RowText(7), Row(""));
}

TEST_F(ProgramFlow, AShellThatCannotStartAsksForTheFileNameAgain) {
  ProgramRun run(kIntroAndDefaults + "S\r" + " ");
  run.terminal.SetShellWorks(false);
  EXPECT_EQ(run.Go(), -1);
  EXPECT_EQ(run.terminal.ShellRuns(), 1);
  const ScreenModel& m = run.Model();
  // The shell and the reason, a key, an empty row, then the prompt.
  EXPECT_EQ(m.RowText(14), Row("FILENAME OF STAR DATA? (S for SHELL)      DravoLst.csv"));
  EXPECT_EQ(m.RowText(15), Row("? S"));
  EXPECT_EQ(m.RowText(16), Row("SHELL NOT STARTED.  /bin/sh: the scripted shell does not start"));
  EXPECT_EQ(m.RowText(17), Row("Press any key to continue."));
  EXPECT_EQ(m.RowText(18), Row(""));
  EXPECT_EQ(m.RowText(19), Row("FILENAME OF STAR DATA? (S for SHELL)      DravoLst.csv"));
}

TEST_F(ProgramFlow, WholeCycleEndsWithByeAndSavesTheSettings) {
  ProgramRun run(kToCalculation + "n" + "N");
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(run.terminal.KeysLeft(), 0u);
  EXPECT_EQ(run.printer.prints, 0);
  const int again = run.RowWith("FINISHED!  Do you want another calculation (Y/n)?");
  ASSERT_GT(again, 0);
  EXPECT_EQ(run.Model().RowText(again + 1), Row(""));
  EXPECT_EQ(run.Model().RowText(again + 2), Row("Bye for now!!  Click the X to close the window."));
  EXPECT_EQ(folder.ReadFile(kSettingsPath),
            SettingsBytes("\"122.50515\"\r\n\"53.45289\"\r\n\"7\"\r\n\"7\"\r\n\"-10\"\r\n\"30\"\r\n"
                          "\"DravoLst.csv\"\r\n\"N\"\r\n"));
}

TEST_F(ProgramFlow, AgainQuestionIgnoresOtherKeys) {
  ProgramRun run(kToCalculation + "n" + "zq1 ");
  run.terminal.AddKey(ExtendedKey(kKeyF1));
  EXPECT_EQ(run.Go(), -1);
  const int again = run.RowWith("FINISHED!");
  ASSERT_GT(again, 0);
  for (int row = again + 1; row <= kScreenRows; ++row) EXPECT_EQ(run.Model().RowText(row), Row(""));
}

TEST_F(ProgramFlow, EnterAtTheAgainQuestionStartsANewCycle) {
  ProgramRun run(kToCalculation + "n" + "\r" + "55\r");
  EXPECT_EQ(run.Go(), -1);
  // The parameter screen, not the introduction; the answers stay.
  const ScreenModel& m = run.Model();
  EXPECT_EQ(m.RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   55"));
  EXPECT_EQ(m.RowText(6), Row("LATITUDE? (DD.MMSS) (Degrees north of equator)   53.45289"));
}

TEST_F(ProgramFlow, StarFileFailureReturnsToTheParameterScreen) {
  folder.WriteFile("BAD.CSV", kEmptyLineAtEnd);
  ProgramRun run("x" "100.3\r" + std::string(8, '\r') + "bad.csv\r" "y" "\r" "k");
  EXPECT_EQ(run.Go(), -1);  // stopped at Longitude of the new screen
  const ScreenModel* shown = run.terminal.LastPaintWith("STAR FILE NOT READ.");
  ASSERT_NE(shown, nullptr);
  int row = 1;
  while (shown->RowText(row).rfind("STAR FILE NOT READ.", 0) != 0) ++row;
  const std::string text = JoinedRows(*shown, row);  // the message may take two rows
  EXPECT_NE(text.find("BAD.CSV"), std::string::npos);
  EXPECT_NE(text.find("Input past end of file"), std::string::npos);
  EXPECT_NE(text.find("Press any key to continue."), std::string::npos);
  EXPECT_TRUE(ColoursAre(*shown, row, 1, 80, kLightRed, kBlack));
  // Every answer kept.
  const ScreenModel& m = run.Model();
  EXPECT_EQ(m.RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   100.3"));
  EXPECT_FALSE(std::filesystem::exists(folder / kSettingsPath));

  // Going through the screen again shows the file name and SecMin kept.
  ProgramRun again("x" "100.3\r" + std::string(8, '\r') + "bad.csv\r" "y" "\r" "k" +
            std::string(9, '\r') + "\r");
  EXPECT_EQ(again.Go(), -1);
  EXPECT_EQ(again.Model().RowText(14), Row("FILENAME OF STAR DATA? (S for SHELL)      BAD.CSV"));
  EXPECT_EQ(again.Model().RowText(15), Row("SecMin? (Y/n) (Print secondary minimum too?)  Y"));
}

TEST_F(ProgramFlow, StarThatCannotBeSearchedIsReported) {
  folder.WriteFile("DravoLst.csv", kPeriodZero);
  ProgramRun run(kToCalculation + "k");
  EXPECT_EQ(run.Go(), -1);
  const ScreenModel* shown = run.terminal.LastPaintWith("STAR NOT SEARCHED.");
  ASSERT_NE(shown, nullptr);
  const std::string text = JoinedRows(*shown, 1);
  EXPECT_NE(text.find("Stuck"), std::string::npos);
  EXPECT_NE(text.find("Division by zero"), std::string::npos);
  EXPECT_EQ(run.Model().RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   122.50515"));
}

TEST_F(ProgramFlow, PrinterFailureIsShownAndTheSettingsAreStillSaved) {
  ProgramRun run(kToCalculation + "y" + "k" + "N");
  run.printer.works = false;
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(run.printer.prints, 1);
  const ScreenModel* shown = run.terminal.LastPaintWith("NOT PRINTED.  No default destination");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(folder.ReadFile(kSettingsPath).size() > 0);
  EXPECT_GT(run.RowWith("Bye for now!!"), 0);
}

TEST_F(ProgramFlow, PrintingWorksThroughThePort) {
  ProgramRun run(kToCalculation + "\r" + "N");  // Enter at the print question prints
  EXPECT_EQ(run.Go(), 0);
  EXPECT_EQ(run.printer.prints, 1);
  EXPECT_EQ(run.terminal.LastPaintWith("NOT PRINTED."), nullptr);
}

TEST_F(ProgramFlow, SettingsThatCannotBeWrittenAreReportedThenTheAgainQuestion) {
  std::filesystem::create_directory(folder / kSettingsPath);
  ProgramRun run(kToCalculation + "n" + "k" + "N");
  EXPECT_EQ(run.Go(), 0);
  const ScreenModel* shown = run.terminal.LastPaintWith("SETTINGS NOT SAVED.  Dravo2.ini");
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(run.RowWith("FINISHED!"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder / kSettingsPath));
}

}  // namespace
}  // namespace dravo
