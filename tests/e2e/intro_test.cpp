// The real program on a pseudo-terminal: the introduction screen, its frame,
// title and colours, the key that leaves it, and every way out restoring
// the terminal. Deadlines are generous: the program may run under the
// sanitizers.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/e2e/pty_session.h"

namespace dravo::test {
namespace {

// Its presence on the screen is how the tests tell that the introduction is shown, and its absence
// that it is gone.
constexpr char kBarMessage[] = "Press ANY KEY to continue.";
// Time for a screen to appear, also for a sanitizer build.
constexpr auto kScreenDeadline = 20s;

// 30 CP437 bytes: a corner, 28 double lines and a corner, to compare with the 30 cells from column
// 26.
std::string TopOfFrame() { return "\xC9" + std::string(28, '\xCD') + "\xBB"; }

// After the key: the introduction is gone. The program then either ended
// (status 0) or went on to its next screen, which SIGTERM ends here; either
// way the terminal must be as it was.
void ExpectIntroLeft(PtySession& session) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // ScreenContains looks only at output already read, so the loop has to pump; it also ends when
  // the program does or after 10 s.
  while (session.ScreenContains(kBarMessage) && session.Running() && std::chrono::steady_clock::now() < deadline) {
    session.Pump(20ms);
  }
  session.WaitForQuiet();
  EXPECT_FALSE(session.ScreenContains(kBarMessage)) << session.ScreenDump();
  if (session.Running()) {
    session.Kill(SIGTERM);
    // WaitExit gives 128 + 15 = 143 both for a program killed by SIGTERM and for one that catches
    // it and exits with 143.
    EXPECT_EQ(session.WaitExit(10s), 128 + SIGTERM);
  } else {
    EXPECT_EQ(session.WaitExit(), 0);
  }
  // Checked after WaitExit, which reads the last output, so the sequences that restore the screen
  // have reached the emulator.
  EXPECT_TRUE(session.TerminalRestored());
}

// Each test gets a fresh folder, which outlives its sessions: they are locals of the test body,
// the folder a member of the fixture.
class IntroTest : public ::testing::Test {
 protected:
  TempFolder folder;
  PtyOptions Options() {
    PtyOptions options;
    options.workingDirectory = folder.Path();
    return options;
  }
};

TEST_F(IntroTest, ShowsFrameTitleAndColoursThenAKeyEndsIt) {
  PtySession session({DravonelleBinary()}, Options());
  ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
  // The message may arrive before the rest of the screen, so cells are compared only once output
  // has stopped.
  ASSERT_TRUE(session.WaitForQuiet());

  // RowCp437 gives one byte a cell, so index 25 is column 26; in the UTF-8 of RowText each frame
  // character takes three bytes.
  EXPECT_EQ(session.RowCp437(1).substr(25, 30), TopOfFrame()) << session.ScreenDump();
  EXPECT_EQ(session.RowCp437(4).substr(25, 30), "\xC8" + std::string(28, '\xCD') + "\xBC");
  EXPECT_NE(session.RowText(1).find("╔════════════════════════════╗"), std::string::npos) << "drawn as Unicode";
  EXPECT_EQ(session.RowCp437(2).substr(31, 15), "Dravonelle v2.3");
  // The literal is split because \xF1 would otherwise take the two letters D as further hex
  // digits.
  EXPECT_EQ(session.RowCp437(11).substr(47, 8), "\xF1" "DD.MMSS") << "the plus-minus sign";
  EXPECT_EQ(session.RowCp437(23), std::string(80, '\xCD'));

  // Rows and columns count from 1; colours are PC palette numbers as CellColors returns them, 0 to
  // 15.
  struct Spot {
    const char* what;
    int row, column, fg, bg;
  };
  const Spot spots[] = {
      {"frame, brown", 1, 26, 6, 1},
      {"title, yellow", 2, 32, 14, 1},
      {"notice, yellow", 3, 28, 14, 1},
      {"description, light grey", 5, 4, 7, 1},
      {"heading, bright white", 8, 1, 15, 1},
      {"label, light cyan", 10, 4, 11, 1},
      {"hint, light grey", 10, 18, 7, 1},
      {"empty row, blue", 22, 40, 6, 1},
      {"bar message, yellow", 24, 28, 14, 1},
  };
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.what);
    const CellColor color = session.CellColors(spot.row, spot.column);
    EXPECT_EQ(color.fg, spot.fg);
    EXPECT_EQ(color.bg, spot.bg);
  }
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());

  session.SendKeys(" ");
  ExpectIntroLeft(session);
}

// Both keys reach the program as sequences of several bytes made by libvterm. A key ends the
// introduction, so each needs a session of its own.
TEST_F(IntroTest, ExtendedKeysEndItToo) {
  for (bool functionKey : {true, false}) {
    SCOPED_TRACE(functionKey ? "F1" : "cursor left");
    PtySession session({DravonelleBinary()}, Options());
    ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
    if (functionKey) {
      session.SendFunctionKey(1);
    } else {
      session.SendKey(PtySession::Key::Left);
    }
    ExpectIntroLeft(session);
  }
}

TEST_F(IntroTest, EveryWayOutRestoresTheTerminal) {
  struct Way {
    const char* what;
    int signalNumber;  // 0: Ctrl-C typed on the keyboard
    int status;
  };
  const Way ways[] = {
      {"Ctrl-C", 0, 130},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    PtySession session({DravonelleBinary()}, Options());
    ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
    // Without this the check after the exit could pass for a program that never left the normal
    // screen.
    ASSERT_TRUE(session.AlternateScreen());
    if (way.signalNumber == 0) {
      // The byte is typed on the terminal, not sent as a signal; 130 is 128 + 2, the number of
      // SIGINT.
      session.SendKeys("\x03");
    } else {
      session.Kill(way.signalNumber);
    }
    EXPECT_EQ(session.WaitExit(10s), way.status);
    EXPECT_FALSE(session.AlternateScreen());
    EXPECT_TRUE(session.CursorVisible());
    EXPECT_TRUE(session.TerminalRestored()) << "canonical " << session.CanonicalMode() << ", echo "
                                            << session.EchoOn();
  }
}

TEST_F(IntroTest, SmallTerminalWaitsUntilItIsLargeEnough) {
  PtyOptions options = Options();
  options.rows = 20;
  options.columns = 60;
  PtySession session({DravonelleBinary()}, options);
  // The message says columns x rows, the reverse of Resize and ScreenDump.
  ASSERT_TRUE(session.WaitForText("60x20.")) << session.ScreenDump();
  EXPECT_EQ(session.RowText(1).substr(0, 54), "Dravonelle needs a terminal of at least 80 columns and");
  EXPECT_EQ(session.RowText(2).substr(0, 25), "rows; this one is 60x20. ") << "broken between words";
  EXPECT_FALSE(session.ScreenContains(kBarMessage));

  session.SendKeys(" ");  // not seen: the screen cannot be shown
  session.WaitForQuiet();
  EXPECT_TRUE(session.Running());

  // The rows now suffice and the columns are one short, so the refusal must be repeated with the
  // new size.
  session.Resize(25, 79);
  EXPECT_TRUE(session.WaitForText("79x25.")) << session.ScreenDump();
  session.Resize(30, 100);
  ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
  session.WaitForQuiet();
  EXPECT_EQ(session.RowCp437(1).substr(25, 30), TopOfFrame()) << "at the top left";
  // Columns 81 to 100 stay blank. They are counted from the end because frame characters take
  // several bytes and shift offsets from the start.
  EXPECT_EQ(session.RowText(1).substr(session.RowText(1).size() - 20), std::string(20, ' '));
  EXPECT_EQ(session.RowText(26), std::string(100, ' ')) << session.ScreenDump();
  EXPECT_FALSE(session.ScreenContains("needs a terminal"));

  session.SendKeys("x");
  ExpectIntroLeft(session);
}

// An 80 x 24 window is asked once to grow to 80 x 25; a terminal that does
// so gets the program at once, one that does not gets the size message.
TEST_F(IntroTest, WindowOfTwentyFourRowsIsAskedToGrowAndGoesOnWhenItDoes) {
  const std::string request = "\x1b[8;25;80t";
  for (bool grows : {true, false}) {
    SCOPED_TRACE(grows ? "the terminal grows" : "the terminal stays");
    PtyOptions options = Options();
    options.rows = 24;
    PtySession session({DravonelleBinary()}, options);
    const auto deadline = std::chrono::steady_clock::now() + kScreenDeadline;
    // The request is a control sequence and leaves no text on the screen, so the raw output is
    // searched. The short pump lets the resize below follow quickly.
    while (session.Output().find(request) == std::string::npos && session.Running() &&
           std::chrono::steady_clock::now() < deadline) {
      session.Pump(5ms);
    }
    ASSERT_NE(session.Output().find(request), std::string::npos) << session.ScreenDump();
    if (grows) {
      session.Resize(25, 80);
      ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
      // Output holds all that was ever sent, so a message drawn and wiped again would be found
      // too.
      EXPECT_EQ(session.Output().find("needs a terminal"), std::string::npos) << "never refused";
    } else {
      ASSERT_TRUE(session.WaitForText("80x24.", kScreenDeadline)) << session.ScreenDump();
      EXPECT_FALSE(session.ScreenContains(kBarMessage));
    }
    const std::size_t first = session.Output().find(request);
    EXPECT_EQ(session.Output().find(request, first + 1), std::string::npos) << "asked once";
    session.Kill(SIGTERM);
    EXPECT_EQ(session.WaitExit(10s), 128 + SIGTERM);
    EXPECT_TRUE(session.TerminalRestored());
  }
}

TEST_F(IntroTest, EightColourTerminalShowsBrightColoursAsBold) {
  PtyOptions options = Options();
  options.environment["TERM"] = "xterm";  // eight colours
  PtySession session({DravonelleBinary()}, options);
  ASSERT_TRUE(session.WaitForText(kBarMessage, kScreenDeadline)) << session.ScreenDump();
  session.WaitForQuiet();
  const CellColor title = session.CellColors(2, 32);
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.fg, 14) << "brown + bold = yellow";
  EXPECT_EQ(title.bg, 1);
  // The same brown without bold stays 6, so bold alone sets the title apart.
  EXPECT_EQ(session.CellColors(1, 26), (CellColor{6, 1, false}));
  session.SendKeys("\r");
  ExpectIntroLeft(session);
}

// A TERM that cannot carry the dialogue is refused at once with what is
// needed and status 2, as a missing terminal is; nothing is drawn.
TEST_F(IntroTest, TerminalThatCannotMoveTheCursorIsRefusedWithStatusTwo) {
  const std::string needed =
      "dravonelle: needs a terminal that can move the cursor, such as xterm or the Linux console; ";
  struct Case {
    const char* term;  // "" unsets TERM
    std::string told;
  };
  // The terminal turns the program's newline into \r\n on its way out.
  const Case cases[] = {
      {"dumb", needed + "TERM is dumb\r\n"},
      {"no-such-terminal-here", needed + "TERM is no-such-terminal-here, which this system does not know\r\n"},
      {"", needed + "TERM is not set\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions options = Options();
    // An empty value makes MakeEnvironment erase the name, so its own default TERM does not reach
    // the program.
    options.environment["TERM"] = c.term;
    PtySession session({DravonelleBinary()}, options);
    EXPECT_EQ(session.WaitExit(kScreenDeadline), 2) << session.ScreenDump();
    // The whole output is compared, so a single control sequence sent before the refusal would
    // fail.
    EXPECT_EQ(session.Output(), c.told);
    EXPECT_TRUE(session.TerminalRestored());
  }
}

TEST(NoTerminal, StandardInputNotATerminalGivesStatusTwoAndOneLine) {
  TempFolder folder;
  const PlainRun run = RunWithoutTerminal({DravonelleBinary()}, "\r", folder.Path());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  // An empty err would pass the next check: find gives npos, and size() - 1 wraps round to the
  // same value.
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "exactly one line: " << run.err;
  EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace dravo::test
