// The parameter screen's questions on a scripted console: texts, numbers,
// echo positions and colours, repeat rules and refusals.

#include "app/parameter_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app_test_support.h"
#include "messages/describe_failure.h"

namespace dravo {
namespace {

using testing::ColoursAre;
using testing::RecordingTerminal;
using testing::Row;
using testing::TempWorkingFolder;

// A blue screen with the cursor on row 5, where the first question goes.
struct Screen {
  explicit Screen(std::string keys) : terminal(std::move(keys)), console(terminal) {
    console.SetColors(kYellow, kBlue);
    console.ClearScreen();
    console.MoveCursor(5, 1);
  }
  RecordingTerminal terminal;
  Console console;
  RunParameters parameters;
  const ScreenModel& Model() const { return console.Screen(); }
};

TEST(AskField, EnterKeepsTheDefaultAndEchoesItInYellow) {
  Screen s("\r");
  ASSERT_EQ(AskField(s.console, s.parameters, Field::Longitude), FieldOutcome::Accepted);
  const ScreenModel& m = s.Model();
  EXPECT_EQ(m.RowText(5), Row("LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   122.50515"));
  EXPECT_TRUE(ColoursAre(m, 5, 1, 21, kBrightWhite, kBlue));   // label
  EXPECT_TRUE(ColoursAre(m, 5, 22, 51, kLightGrey, kBlue));    // hint
  EXPECT_TRUE(ColoursAre(m, 5, 52, 60, kYellow, kBlue));       // accepted text
  EXPECT_TRUE(ColoursAre(m, 5, 61, 71, kBlue, kBlue));         // the erased default
  EXPECT_EQ(m.RowText(6), Row(""));                            // input row erased
  EXPECT_TRUE(ColoursAre(m, 6, 1, 80, kBlue, kBlue));
  EXPECT_EQ(m.CursorRow(), 6);
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(s.parameters.LongitudeText, "122.50515");
  EXPECT_EQ(s.parameters.Longitude, 122.50515);
  // 122 deg 50' 51.5" = 122.8476388..., the packed value from the decimal.
  EXPECT_NEAR(s.parameters.LongitudeDegrees, 122.0 + 50.0 / 60 + 51.5 / 3600, 1e-9);
}

// The prompt row while the answer is typed: label, hint and the default at
// the echo column in light grey, "? " on the row below.
TEST(AskField, PromptShowsTheDefaultAtTheEchoColumn) {
  struct Case {
    Field field;
    const char* row;
    int echoColumn;
  };
  const Case cases[] = {
      {Field::Longitude, "LONGITUDE? (DD.MMSS) (Degrees west of Greenwich)   122.50515", 52},
      {Field::Latitude, "LATITUDE? (DD.MMSS) (Degrees north of equator)   53.45289", 50},
      {Field::TimeZone, "TIME ZONE? (Hours behind GMT: PDT=7, PST=8)   7", 47},
      {Field::Year, "YEAR? (YYYY)   2026", 16},
      {Field::Month, "MONTH? (Jan=1, Dec=12)    12", 26},
      {Field::Day, "DAY? (First or evening date)    22", 32},
      {Field::Numdays, "NUMDAYS? (Days to calculate?)   7", 33},
      {Field::MaxSun, "MaxSun? (Maximum Sun altitude, below horizon?)   -10", 50},
      {Field::MinStar, "MinStar? (Minimum star altitude, above horizon?)   30", 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Screen s("");
    s.parameters.YearText = "2026";
    s.parameters.MonthText = " 12";
    s.parameters.DayText = " 22";
    EXPECT_THROW(AskField(s.console, s.parameters, c.field), KeysExhausted);
    const ScreenModel& m = s.terminal.LastPaint();
    EXPECT_EQ(m.RowText(5), Row(c.row));
    EXPECT_TRUE(ColoursAre(m, 5, c.echoColumn, c.echoColumn, kLightGrey, kBlue));
    EXPECT_TRUE(ColoursAre(m, 5, 1, 1, kBrightWhite, kBlue));
    EXPECT_EQ(m.RowText(6), Row("? "));
  }
}

TEST(AskField, NumbersFromTheAcceptedText) {
  struct Case {
    Field field;
    const char* keys;
    const char* text;
    double number;  // the field's number (the typed value for sexagesimal fields)
  };
  const Case cases[] = {
      {Field::TimeZone, "7.5\r", "7.5", 8},        // halves to even
      {Field::TimeZone, "8.5\r", "8.5", 8},
      {Field::TimeZone, "-2.5\r", "-2.5", -2},
      {Field::TimeZone, "abc\r", "abc", 0},        // no digits: 0
      {Field::Longitude, "1 2 3\r", "1 2 3", 123}, // blanks between digits are skipped
      {Field::Latitude, "-0.3\r", "-0.3", -0.3},
      {Field::Month, "13\r", "13", 13},            // no range check
      {Field::Day, "0\r", "0", 0},
      {Field::Day, "32\r", "32", 32},
      {Field::Year, "5\r", "5", 5},                // one character is taken
      {Field::Year, "099\r", "099", 99},
      {Field::Year, "2031\r", "2031", 2031},
      {Field::Numdays, "&H10\r", "&H10", 16},
      {Field::MaxSun, "-12.5\r", "-12.5", -12.5},
      {Field::MinStar, "\"  45 \"\r", "  45 ", 45}, // quoted: blanks kept in the text
      {Field::TimeZone, "32767\r", "32767", 32767},
      {Field::TimeZone, "-32768\r", "-32768", -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Screen s(c.keys);
    ASSERT_EQ(AskField(s.console, s.parameters, c.field), FieldOutcome::Accepted);
    const RunParameters& p = s.parameters;
    switch (c.field) {
      case Field::Longitude: EXPECT_EQ(p.LongitudeText, c.text); EXPECT_EQ(p.Longitude, c.number); break;
      case Field::Latitude: EXPECT_EQ(p.LatitudeText, c.text); EXPECT_EQ(p.Latitude, c.number); break;
      case Field::TimeZone: EXPECT_EQ(p.TimeZoneText, c.text); EXPECT_EQ(p.TimeZone, c.number); break;
      case Field::Year: EXPECT_EQ(p.YearText, c.text); EXPECT_EQ(p.Year, c.number); break;
      case Field::Month: EXPECT_EQ(p.MonthText, c.text); EXPECT_EQ(p.Month, c.number); break;
      case Field::Day: EXPECT_EQ(p.DayText, c.text); EXPECT_EQ(p.Day, c.number); break;
      case Field::Numdays: EXPECT_EQ(p.NumdaysText, c.text); EXPECT_EQ(p.Numdays, c.number); break;
      case Field::MaxSun: EXPECT_EQ(p.MaxSunText, c.text); EXPECT_EQ(p.MaxSun, c.number); break;
      case Field::MinStar: EXPECT_EQ(p.MinStarText, c.text); EXPECT_EQ(p.MinStar, c.number); break;
    }
  }
}

TEST(AskField, LongitudeKeepsTheTypedNumberAndItsDegrees) {
  Screen s("-0.3\r");
  AskField(s.console, s.parameters, Field::Longitude);
  EXPECT_EQ(s.parameters.Longitude, -0.3);
  // -0 deg 30' is -0.5 deg; extended intermediates leave it one unit in the
  // last place off.
  EXPECT_NEAR(s.parameters.LongitudeDegrees, -0.5, 1e-15);
}

TEST(AskField, TwoCharacterYearIsAskedAgainOnTheSameRow) {
  Screen s("98\r");
  s.parameters.YearText = "2026";
  EXPECT_THROW(AskField(s.console, s.parameters, Field::Year), KeysExhausted);
  const ScreenModel& asked = s.terminal.LastPaint();
  EXPECT_EQ(asked.RowText(5), Row("YEAR? (YYYY)   2026"));
  EXPECT_EQ(asked.RowText(6), Row("? "));
  EXPECT_EQ(asked.RowText(7), Row(""));
  EXPECT_EQ(s.parameters.YearText, "2026");

  Screen again("98\r\r");
  again.parameters.YearText = "2026";
  ASSERT_EQ(AskField(again.console, again.parameters, Field::Year), FieldOutcome::Accepted);
  EXPECT_EQ(again.Model().RowText(5), Row("YEAR? (YYYY)   2026"));
  EXPECT_TRUE(ColoursAre(again.Model(), 5, 16, 19, kYellow, kBlue));
  EXPECT_EQ(again.Model().CursorRow(), 6);
  EXPECT_EQ(again.parameters.YearText, "2026");
}

// A value no 16-bit field can hold, or beyond the range of a double, is
// refused like "Redo from start": a line under the answer, then "? " again;
// the echo then goes relative to the answer finally taken.
TEST(AskField, OverflowIsRefusedAndReadAgain) {
  struct Case {
    Field field;
    const char* typed;
    std::string_view refusal;
  };
  const Case cases[] = {
      {Field::TimeZone, "40000", kIntegerOverflowText},
      {Field::Year, "32768", kIntegerOverflowText},
      {Field::Month, "-32769", kIntegerOverflowText},
      {Field::Day, "1E10", kIntegerOverflowText},
      {Field::Numdays, "99999", kIntegerOverflowText},
      {Field::MaxSun, "1E999", kNumberOverflowText},
      {Field::MinStar, "-1D400", kNumberOverflowText},
      {Field::Longitude, "1E309", kNumberOverflowText},
      {Field::TimeZone, "1E999", kNumberOverflowText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Screen s(std::string(c.typed) + "\r");
    s.parameters.YearText = "2026";
    s.parameters.MonthText = " 12";
    s.parameters.DayText = " 22";
    const RunParameters before = s.parameters;
    EXPECT_THROW(AskField(s.console, s.parameters, c.field), KeysExhausted);
    const ScreenModel& m = s.terminal.LastPaint();
    EXPECT_EQ(m.RowText(6), Row(std::string("? ") + c.typed));
    EXPECT_EQ(m.RowText(7), Row(std::string(c.refusal)));
    EXPECT_EQ(m.RowText(8), Row("? "));
    // Nothing changed.
    EXPECT_EQ(s.parameters.TimeZoneText, before.TimeZoneText);
    EXPECT_EQ(s.parameters.YearText, before.YearText);
    EXPECT_EQ(s.parameters.NumdaysText, before.NumdaysText);
    EXPECT_EQ(s.parameters.MaxSunText, before.MaxSunText);
    EXPECT_EQ(s.parameters.LongitudeText, before.LongitudeText);
  }
}

TEST(AskField, AfterARefusalTheEchoFollowsTheAcceptedRow) {
  Screen s("40000\r5\r");
  ASSERT_EQ(AskField(s.console, s.parameters, Field::TimeZone), FieldOutcome::Accepted);
  EXPECT_EQ(s.parameters.TimeZoneText, "5");
  EXPECT_EQ(s.parameters.TimeZone, 5);
  const ScreenModel& m = s.Model();
  // "? 5" was on row 8: the yellow text goes two rows up, over the refusal.
  EXPECT_EQ(m.RowText(7).substr(46, 1), "5");
  EXPECT_TRUE(ColoursAre(m, 7, 47, 47, kYellow, kBlue));
  EXPECT_EQ(m.RowText(8), Row(""));
  EXPECT_EQ(m.CursorRow(), 8);

  // A refused answer followed by Enter keeps the old text.
  Screen kept("40000\r\r");
  AskField(kept.console, kept.parameters, Field::TimeZone);
  EXPECT_EQ(kept.parameters.TimeZoneText, "7");
  EXPECT_EQ(kept.parameters.TimeZone, 7);
}

TEST(AskField, AKeptTextThatOverflowsMustBeReplaced) {
  Screen s("\r12\r");
  s.parameters.NumdaysText = "70000";  // as an edited settings file could give it
  ASSERT_EQ(AskField(s.console, s.parameters, Field::Numdays), FieldOutcome::Accepted);
  EXPECT_EQ(s.parameters.NumdaysText, "12");
  EXPECT_EQ(s.parameters.Numdays, 12);
}

TEST(AskParameterFields, EmptyNumdaysOnAnEmptyTextGoesBackToDay) {
  // Six defaults, then Enter at the empty Numdays: the Day prompt comes
  // again below the input row, then Numdays, MaxSun, MinStar.
  Screen s(std::string(6, '\r') + "\r" + "\r3\r\r\r");
  s.parameters.YearText = "2026";
  s.parameters.MonthText = " 12";
  s.parameters.DayText = " 22";
  s.parameters.NumdaysText = "";
  AskParameterFields(s.console, s.parameters);
  const ScreenModel& m = s.Model();
  EXPECT_EQ(m.RowText(10), Row("DAY? (First or evening date)    22"));
  EXPECT_EQ(m.RowText(11), Row("NUMDAYS? (Days to calculate?)   "));
  EXPECT_EQ(m.RowText(12), Row("? "));  // nothing is erased
  EXPECT_EQ(m.RowText(13), Row("DAY? (First or evening date)    22"));
  EXPECT_EQ(m.RowText(14), Row("NUMDAYS? (Days to calculate?)   3"));
  EXPECT_EQ(m.RowText(15), Row("MaxSun? (Maximum Sun altitude, below horizon?)   -10"));
  EXPECT_EQ(m.RowText(16), Row("MinStar? (Minimum star altitude, above horizon?)   30"));
  EXPECT_EQ(s.parameters.NumdaysText, "3");
  EXPECT_EQ(s.parameters.Numdays, 3);
  EXPECT_EQ(m.CursorRow(), 17);
}

TEST(AskParameterFields, EmptyMaxSunAndMinStarGoBackToDayToo) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "MaxSun" : "MinStar");
    // Defaults through Numdays, Enter at the empty field (MinStar: after
    // MaxSun), then Day, Numdays, MaxSun, MinStar again with answers.
    std::string keys = std::string(7, '\r') + (which == 0 ? "\r" : "\r\r") + "\r\r-8\r20\r";
    Screen s(keys);
    s.parameters.YearText = "2026";
    s.parameters.MonthText = " 12";
    s.parameters.DayText = " 22";
    (which == 0 ? s.parameters.MaxSunText : s.parameters.MinStarText) = "";
    AskParameterFields(s.console, s.parameters);
    EXPECT_EQ(s.parameters.MaxSunText, "-8");
    EXPECT_EQ(s.parameters.MinStarText, "20");
    EXPECT_EQ(s.parameters.MaxSun, -8);
    EXPECT_EQ(s.parameters.MinStar, 20);
  }
}

TEST(AskFileName, TheTypedNameBecomesTheShownText) {
  struct Case {
    const char* keys;
    const char* defaultName;
    const char* fileName;
  };
  const Case cases[] = {
      {"mystars\r", "DravoLst.csv", "MYSTARS.csv"},
      {"data.txt\r", "DravoLst.csv", "DATA.TXT"},
      {"c:\\dir.x\\stars\r", "DravoLst.csv", "C:\\DIR.X\\STARS"},  // a point in the folder part
      {"\r", "MyList", "MyList.csv"},           // a default without a point, kept in its case
      {"\r", "DravoLst.csv", "DravoLst.csv"},
      {"\xe9toiles\r", "DravoLst.csv", "\xe9TOILES.csv"},  // only a to z change
  };
  TempWorkingFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Screen s(c.keys);
    s.parameters.FileName = c.defaultName;
    const FileStepResult result = AskFileName(s.console, s.parameters);
    EXPECT_EQ(result.step, FileStep::CheckFailed);
    EXPECT_EQ(s.parameters.FileName, c.fileName);
    const ScreenModel& m = s.Model();
    std::string prompt = "FILENAME OF STAR DATA? (S for SHELL) ";
    prompt.resize(42, ' ');  // the hint ends at the next 14-column zone
    EXPECT_EQ(m.RowText(5), Row(prompt + c.fileName));
    EXPECT_TRUE(ColoursAre(m, 5, 1, 23, kBrightWhite, kBlue));
    EXPECT_TRUE(ColoursAre(m, 5, 24, 42, kLightGrey, kBlue));
    EXPECT_TRUE(ColoursAre(m, 5, 43, 43, kYellow, kBlue));
    // The input row stays; the cursor is at its column 1.
    EXPECT_EQ(m.RowText(6).substr(0, 2), "? ");
    EXPECT_EQ(m.CursorRow(), 6);
    EXPECT_EQ(m.CursorColumn(), 1);
  }
}

TEST(AskFileName, LowerCaseFilesAreFoundAndTheirPathKept) {
  TempWorkingFolder folder;
  folder.WriteFile("mystars.csv", "h1\r\nh2\r\n");
  Screen s("mystars\r");
  const FileStepResult result = AskFileName(s.console, s.parameters);
  ASSERT_EQ(result.step, FileStep::CheckPassed);
  EXPECT_EQ(s.parameters.FileName, "MYSTARS.csv");
  EXPECT_EQ(std::filesystem::path(s.parameters.FilePath).filename(), "mystars.csv");
}

TEST(AskFileName, SRunsTheShellInEitherCase) {
  for (const char* keys : {"S\r", "s\r", "  s  \r"}) {
    SCOPED_TRACE(keys);
    Screen s(keys);
    EXPECT_EQ(AskFileName(s.console, s.parameters).step, FileStep::ShellUsed);
    EXPECT_EQ(s.terminal.ShellRuns(), 1);
    EXPECT_EQ(s.parameters.FileName, "DravoLst.csv");
  }
  Screen failing("s\r");
  failing.terminal.SetShellWorks(false);
  EXPECT_EQ(AskFileName(failing.console, failing.parameters).step, FileStep::ShellFailed);
}

TEST(AskSecMin, TheKeyOrTheDefaultBecomesYOrN) {
  struct Case {
    const char* defaultText;
    const char* keys;
    const char* shown;  // echoed at column 47
    const char* text;
    bool flag;
  };
  const Case cases[] = {
      {"", "\r", "", "N", false},   // no default: Enter gives N
      {"Y", "\r", "Y", "Y", true},
      {"N", "\r", "N", "N", false},
      {"y", "\r", "y", "N", false},  // a lower-case default is not "Y"
      {"", "y", "Y", "Y", true},
      {"Y", "n", "N", "N", false},
      {"", "x1\x1b" "Y", "Y", "Y", true},  // other keys are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Screen s(c.keys);
    s.parameters.SecMinText = c.defaultText;
    AskSecMin(s.console, s.parameters);
    EXPECT_EQ(s.parameters.SecMinText, c.text);
    EXPECT_EQ(s.parameters.SecMin, c.flag);
    const ScreenModel& m = s.Model();
    EXPECT_EQ(m.RowText(5), Row(std::string("SecMin? (Y/n) (Print secondary minimum too?)  ") + c.shown));
    if (*c.shown) {
      EXPECT_TRUE(ColoursAre(m, 5, 47, 47, kYellow, kBlue));
    }
    EXPECT_EQ(m.RowText(6), Row(""));
    EXPECT_EQ(m.CursorRow(), 7);
    EXPECT_EQ(s.terminal.KeysLeft(), 0u);
  }
}

TEST(AskConfirmation, NGoesBackYAndEnterGoOn) {
  struct Case {
    const char* keys;
    bool goOn;
    const char* shown;
  };
  const Case cases[] = {
      {"N", false, "N"}, {"n", false, "N"}, {"Y", true, "Y"}, {"y", true, "Y"}, {"\r", true, ""},
      {"q \x1b" "n", false, "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Screen s(c.keys);
    EXPECT_EQ(AskConfirmation(s.console), c.goOn);
    EXPECT_EQ(s.Model().RowText(5), Row(std::string("ARE ALL THE DATA OK ? (Y/n)  ") + c.shown));
    EXPECT_EQ(s.terminal.KeysLeft(), 0u);
  }
}

TEST(AskConfirmation, ExtendedKeysAreIgnored) {
  Screen s("");
  s.terminal.AddKey(ExtendedKey(kKeyF1));
  s.terminal.AddKey(ExtendedKey(kKeyLeft));
  s.terminal.AddKeys("Y");
  EXPECT_TRUE(AskConfirmation(s.console));
}

}  // namespace
}  // namespace dravo
