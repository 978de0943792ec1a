// The terminal backend on a pseudo-terminal: line editing with the real
// keys, the key codes, the shell escape and the final screen left behind.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pty_session.h"

namespace dravo::test {
namespace {

using Key = PtySession::Key;

// gtest builds a new fixture for each test, so each one gets its own folder. The session is a
// local of the test body and ends before the folder member is destroyed.
class ConsoleBackendTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // SHELL is set explicitly, so the result does not depend on the shell of whoever runs the tests;
  // the failure test passes a path that does not exist.
  PtyOptions Options(const std::string& shell = "/bin/sh") {
    PtyOptions options;
    options.workingDirectory = folder.Path();
    options.environment["SHELL"] = shell;
    return options;
  }
};

TEST_F(ConsoleBackendTest, LineEditingWithTheTerminalsKeys) {
  PtySession session({DRAVO_CONSOLE_PROBE}, Options());
  ASSERT_TRUE(session.WaitForText("? ", 20s)) << session.ScreenDump();
  EXPECT_TRUE(session.CursorVisible()) << "the cursor shows while a line is typed";
  // The edits run: "acd", two Lefts and "b" give "abcd"; Home and Delete leave "bcd"; End and
  // Backspace leave "bc"; Ctrl-H leaves "b", and typing on gives "b1,2".
  session.SendKeys("acd");
  session.SendKey(Key::Left);
  session.SendKey(Key::Left);
  session.SendKeys("b");
  session.SendKey(Key::Home);
  session.SendKey(Key::Delete);
  session.SendKey(Key::End);
  session.SendKey(Key::Backspace);
  session.SendKeys("\b1,2\r");  // Ctrl-H too; the comma refuses the line
  ASSERT_TRUE(session.WaitForText("Redo from start")) << session.ScreenDump();
  // Row 1 holds PROBE READY, so the first prompt is on row 2. The two trailing blanks check that
  // no stray character follows the edited text.
  EXPECT_EQ(session.RowText(2).substr(0, 8), "? b1,2  ");
  // Inside quotes the comma is part of the answer, and the quotes themselves are dropped.
  session.SendKeys("\"1, 2\"\r");
  ASSERT_TRUE(session.WaitForText("ANSWER=[1, 2]")) << session.ScreenDump();
  // Light grey on blue, as the probe set with SetColors.
  EXPECT_EQ(session.CellColors(5, 1), (CellColor{7, 1, false}));
}

TEST_F(ConsoleBackendTest, KeysArriveAsCodesAndExtendedKeys) {
  PtySession session({DRAVO_CONSOLE_PROBE}, Options());
  ASSERT_TRUE(session.WaitForText("? ", 20s));
  session.SendKeys("K\r");
  // The probe prints nothing on "K", so there is no text to wait for before sending keys.
  session.WaitForQuiet(100ms);
  session.SendFunctionKey(1);
  session.SendFunctionKey(10);
  session.SendKey(Key::Up);
  session.SendKey(Key::Delete);
  session.SendKey(Key::Home);
  session.SendKey(Key::End);
  session.SendKey(Key::PageDown);
  session.SendKey(Key::Insert);
  // Enter arrives as 13, and DEL (127) as 8.
  session.SendKeys("\r\x7f");
  session.SendKeys("\xC3\xA9");  // é typed as UTF-8: code page 437 byte 130
  session.SendKeys("\xE2\x82\xAC");  // the euro sign: not in the code page, ignored
  // "q" ends the probe's loop without being listed; only then is the KEYS line written.
  session.SendKeys("q");
  EXPECT_TRUE(session.WaitForText("KEYS 0;59 0;68 0;72 0;83 0;71 0;79 0;81 0;82 13 8 130")) << session.ScreenDump();
}

TEST_F(ConsoleBackendTest, ShellRunsAndTheScreenComesBack) {
  PtySession session({DRAVO_CONSOLE_PROBE}, Options());
  ASSERT_TRUE(session.WaitForText("? ", 20s));
  session.SendKeys("S\r");
  ASSERT_TRUE(session.WaitForText("Type exit to return to Dravonelle.")) << session.ScreenDump();
  EXPECT_FALSE(session.AlternateScreen()) << "the shell has the normal screen";
  // The terminal echoes the typed command, so the sum is needed: "42" can appear only in the
  // shell's output.
  session.SendKeys("echo from-the-$((6*7))-shell\r");
  EXPECT_TRUE(session.WaitForText("from-the-42-shell")) << session.ScreenDump();
  session.SendKeys("exit\r");
  ASSERT_TRUE(session.WaitForText("SHELL OK")) << session.ScreenDump();
  EXPECT_TRUE(session.ScreenContains("PROBE READY")) << "repainted from the model";
  EXPECT_TRUE(session.AlternateScreen());
}

TEST_F(ConsoleBackendTest, ShellThatCannotStartIsReported) {
  PtySession session({DRAVO_CONSOLE_PROBE}, Options("/nonexistent/shell"));
  ASSERT_TRUE(session.WaitForText("? ", 20s));
  session.SendKeys("S\r");
  ASSERT_TRUE(session.WaitForText("SHELL FAILED")) << session.ScreenDump();
  // An accepted "Q" shows that the console still reads answers after the failed start.
  session.SendKeys("Q\r");
  EXPECT_EQ(session.WaitExit(10s), 0);
}

TEST_F(ConsoleBackendTest, FinishLeavesTheLastLinesOnTheNormalScreen) {
  PtySession session({DRAVO_CONSOLE_PROBE}, Options());
  ASSERT_TRUE(session.WaitForText("? ", 20s));
  // Both answers go in one write; the second must be kept for the next prompt.
  session.SendKeys("hello\rQ\r");
  // The screen is examined only after exit, when Finish has run.
  EXPECT_EQ(session.WaitExit(10s), 0) << session.ScreenDump();
  EXPECT_TRUE(session.TerminalRestored());
  EXPECT_TRUE(session.ScreenContains("Bye for now!!  Click the X to close the window.")) << session.ScreenDump();
  EXPECT_TRUE(session.ScreenContains("ANSWER=[hello]")) << session.ScreenDump();
}

}  // namespace
}  // namespace dravo::test
