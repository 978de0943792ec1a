// The Console on the scripted terminal: line input, keys, shell and date.
#include "app/console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_terminal.h"

namespace dravo {
namespace {

std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

TEST(AnswerRules, Table) {
  struct Case {
    const char* line;
    bool accepted;
    const char* answer;
  };
  const Case cases[] = {
      {"", true, ""},                               // empty line: empty answer
      {"   ", true, ""},                            // blanks only
      {"  42  ", true, "42"},                       // blanks around dropped
      {"\t 1 2 3", true, "1 2 3"},                  // tab and blanks before dropped, inner kept
      {"a,b", false, ""},                           // a comma: Redo from start
      {"a,", false, ""},                            // a trailing comma too
      {",", false, ""},                             // a comma alone
      {"\" my stars, old \"", true, " my stars, old "},  // quoted: blanks and comma kept
      {"\"x\"   ", true, "x"},                      // blanks after the closing quote
      {"\"x\"y", false, ""},                        // text after the closing quote
      {"\"x\",", false, ""},                        // a comma after it
      {"  \"open to the end ", true, "open to the end "},  // no closing quote
      {"\"\"", true, ""},                           // empty quoted answer
      {"say \"hi\"", true, "say \"hi\""},           // a quote inside an unquoted answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Answer answer = ApplyAnswerRules(c.line);
    EXPECT_EQ(answer.accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(answer.text, c.answer);
    }
  }
}

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedTerminal terminal;
  Console console{terminal};
};

TEST_F(ConsoleTest, ReadAnswerEchoesInCurrentColoursAndEndsTheLine) {
  terminal.AddKeys("47.5\r");
  console.SetColors(kLightGrey, kBlue);
  console.MoveCursor(6, 1);
  EXPECT_EQ(console.ReadAnswer(), "47.5");
  EXPECT_EQ(console.Screen().RowText(6), Padded("? 47.5"));
  EXPECT_EQ(console.Screen().At(6, 3), (Cell{'4', kLightGrey, kBlue}));
  EXPECT_EQ(console.CursorRow(), 7);
  EXPECT_EQ(console.Screen().CursorColumn(), 1);
  EXPECT_FALSE(console.Screen().CursorVisible());
}

TEST_F(ConsoleTest, EmptyLineGivesEmptyAnswer) {
  terminal.AddKeys("\r");
  console.MoveCursor(6, 1);
  EXPECT_EQ(console.ReadAnswer(), "");
  EXPECT_EQ(console.CursorRow(), 7);
}

TEST_F(ConsoleTest, CommaAnswerIsRefusedWithRedoFromStartAndAskedAgain) {
  terminal.AddKeys("a,b\r\"a, b\"\r");
  console.MoveCursor(6, 1);
  EXPECT_EQ(console.ReadAnswer(), "a, b");
  EXPECT_EQ(console.Screen().RowText(6), Padded("? a,b"));
  EXPECT_EQ(console.Screen().RowText(7), Padded("Redo from start"));
  EXPECT_EQ(console.Screen().RowText(8), Padded("? \"a, b\""));
  EXPECT_EQ(console.CursorRow(), 9) << "the dialogue's CursorRow - 2 finds the prompt row of the accepted answer";
}

TEST_F(ConsoleTest, LineEditingKeys) {
  // "acd", two left, "b" -> "abcd"; Home, Delete -> "bcd"; End, Backspace
  // -> "bc"; DEL (127) at the end too -> "b"; Right at the end and unknown
  // extended keys do nothing; "z" -> "bz".
  terminal.AddKeys("acd");
  terminal.AddKey(ExtendedKey(kKeyLeft));
  terminal.AddKey(ExtendedKey(kKeyLeft));
  terminal.AddKeys("b");
  terminal.AddKey(ExtendedKey(kKeyHome));
  terminal.AddKey(ExtendedKey(kKeyDelete));
  terminal.AddKey(ExtendedKey(kKeyEnd));
  terminal.AddKeys("\b\x7f");
  terminal.AddKey(ExtendedKey(kKeyRight));
  terminal.AddKey(ExtendedKey(kKeyF1));
  terminal.AddKey(ExtendedKey(kKeyUp));
  terminal.AddKeys("\x1b\tz\r");  // Escape and Tab are not typed
  console.MoveCursor(2, 1);
  EXPECT_EQ(console.ReadAnswer(), "bz");
  EXPECT_EQ(console.Screen().RowText(2), Padded("? bz")) << "deleted characters leave nothing behind";
}

TEST_F(ConsoleTest, BackspaceAtTheStartDoesNotEatThePrompt) {
  terminal.AddKeys("\b\bq\r");
  console.MoveCursor(2, 10);
  EXPECT_EQ(console.ReadAnswer(), "q");
  EXPECT_EQ(console.Screen().RowText(2), Padded("         ? q"));
}

TEST_F(ConsoleTest, ShownCursorFollowsTheEditingPosition) {
  terminal.AddKeys("abc");
  terminal.AddKey(ExtendedKey(kKeyLeft));
  console.MoveCursor(4, 1);
  EXPECT_THROW(console.ReadAnswer(), KeysExhausted);
  const ScreenModel& seen = terminal.LastPaint();
  EXPECT_TRUE(seen.CursorVisible());
  EXPECT_EQ(seen.CursorRow(), 4);
  EXPECT_EQ(seen.CursorColumn(), 5) << "on the 'c' at column 5";
}

TEST_F(ConsoleTest, LongLineThatScrolledUnscrollsWhenShortened) {
  // From "? " on row 25, 85 characters scroll the screen once; deleting ten
  // brings the line back onto row 25 with the rows above as they were.
  console.MoveCursor(24, 1);
  console.WriteText("row 24");
  console.MoveCursor(25, 1);
  terminal.AddKeys(std::string(85, 'k'));
  terminal.AddKeys(std::string(10, '\b'));
  terminal.AddKeys("\r");
  const std::string answer = console.ReadAnswer();
  EXPECT_EQ(answer, std::string(75, 'k'));
  EXPECT_EQ(console.Screen().RowText(23), Padded("row 24")) << "the final Enter scrolls once";
  EXPECT_EQ(console.Screen().RowText(24), Padded("? " + std::string(75, 'k')));
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(ConsoleTest, TypedLineIsLimitedTo255Characters) {
  terminal.AddKeys(std::string(300, '7') + "\r");
  console.MoveCursor(1, 1);
  EXPECT_EQ(console.ReadAnswer(), std::string(255, '7'));
}

TEST_F(ConsoleTest, WaitKeyPaintsFirstAndKeepsLastKey) {
  terminal.AddKey(ExtendedKey(kKeyF1));
  console.WriteText("shown");
  EXPECT_EQ(console.WaitKey(), ExtendedKey(kKeyF1));
  EXPECT_EQ(console.LastKey(), ExtendedKey(kKeyF1));
  EXPECT_EQ(terminal.Paints(), 1);
  EXPECT_EQ(terminal.LastPaint().RowText(1).substr(0, 5), "shown");
}

TEST_F(ConsoleTest, PollKeyGivesEmptyTextWhenNoKeyWaitsAndWaitKeyWaitsOnIt) {
  terminal.AddKey("");
  terminal.AddKeys("q");
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(console.PollKey(), "q");
  terminal.AddKey("");
  terminal.AddKeys("r");
  EXPECT_EQ(console.WaitKey(), "r");
}

TEST_F(ConsoleTest, RunningOutOfKeysThrowsInsteadOfHanging) {
  EXPECT_THROW(console.WaitKey(), KeysExhausted);
  EXPECT_THROW(console.PollKey(), KeysExhausted);
  EXPECT_THROW(console.ReadAnswer(), KeysExhausted);
}

TEST_F(ConsoleTest, AskKeyTakesOnlyYesNoOrEnter) {
  terminal.AddKeys("x ");
  terminal.AddKey(ExtendedKey(kKeyDown));
  terminal.AddKeys("y");
  EXPECT_EQ(AskKey(console), "Y");
  terminal.AddKeys("\x1bn");
  EXPECT_EQ(AskKey(console), "N");
  terminal.AddKeys("\r");
  EXPECT_EQ(AskKey(console), "\r");
  EXPECT_EQ(console.Screen().RowText(1), Padded("")) << "ignored keys leave no echo";
}

TEST_F(ConsoleTest, ShellIsHandedOverAndTheScreenRepainted) {
  EXPECT_TRUE(console.RunShell());
  terminal.SetShellWorks(false);
  EXPECT_FALSE(console.RunShell());
  EXPECT_EQ(terminal.ShellRuns(), 2);
  EXPECT_EQ(terminal.Paints(), 2);
}

TEST(TodayDate, MonthDayYearWithLeadingZeros) {
  struct Case {
    CalendarDate date;
    const char* text;
  };
  const Case cases[] = {
      {{2026, 12, 22}, "12-22-2026"},
      {{2027, 1, 5}, "01-05-2027"},
      {{999, 3, 9}, "03-09-0999"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal("", c.date);
    Console console(terminal);
    EXPECT_EQ(console.TodayDate(), c.text);
  }
}

}  // namespace
}  // namespace dravo
