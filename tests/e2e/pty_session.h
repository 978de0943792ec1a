#pragma once

// PtySession: runs a program on a pseudo-terminal of its own and reads its
// screen back through a terminal emulator (libvterm), for end-to-end tests
// of the real program.
//
//   dravo::test::PtySession session({binary}, {.workingDirectory = dir});
//   ASSERT_TRUE(session.WaitForText("Press ANY KEY", 5s)) << session.ScreenDump();
//   EXPECT_EQ(session.CellColors(2, 32).fg, 14);   // yellow title
//   session.SendKeys("\r");
//   EXPECT_EQ(session.WaitExit(5s), 0);
//   EXPECT_TRUE(session.TerminalRestored());
//
// Rows and columns count from 1, as on the program's own screen. Nothing
// here blocks without a deadline: every wait takes a timeout and returns
// false (or -1) when it passes, so a hanging program fails a test instead of
// stopping the suite. The destructor kills a program that is still running.
//
// Colours come back as the sixteen PC palette numbers the program meant
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
// 8..15 the bright ones): the emulator's ANSI colour index is mapped back, and
// a bold dark foreground counts as the bright colour (the eight-colour way of
// showing bright text).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace dravo::test {

using namespace std::chrono_literals;

struct PtyOptions {
  // The program's working directory; empty: the test's own.
  std::string workingDirectory;
  int rows = 25;
  int columns = 80;
  // The environment starts from a small clean set (PATH, HOME, SHELL=/bin/sh,
  // TERM=xterm-256color, LANG and LC_ALL=C.UTF-8); these entries are added
  // or replace those ("" removes a variable).
  std::map<std::string, std::string> environment;
};

// Colours of one cell as PC palette numbers; -1 where the program left the
// terminal's default colour.
struct CellColor {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool operator==(const CellColor&) const = default;
};

class PtySession {
 public:
  // Starts argv[0] (a path; not searched in PATH) with argv as its arguments.
  // Throws std::runtime_error when the pseudo-terminal or the process cannot
  // be made; a program that cannot be executed exits with status 127.
  explicit PtySession(std::vector<std::string> argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types `keys` on the terminal's keyboard, byte for byte ("\r" is Enter,
  // "\x03" Ctrl-C: the terminal raises SIGINT unless the program switched
  // that off).
  void SendKeys(const std::string& keys);
  // Presses a key that is not a character, sending what an xterm sends in
  // the mode the program has set (cursor keys differ in keypad mode).
  enum class Key { Up, Down, Left, Right, Home, End, Insert, Delete, PageUp, PageDown, Backspace, Escape };
  void SendKey(Key key);
  void SendFunctionKey(int n);  // F1..F12

  // Reads whatever output is waiting (up to `timeout` for the first byte)
  // into the emulator. Returns false when nothing came.
  bool Pump(std::chrono::milliseconds timeout = 0ms);
  // Pumps until `text` (UTF-8) appears anywhere on the screen, or the
  // deadline passes, or the program has ended and its output is drained.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = 5s);
  // Pumps until the screen has not changed for `quiet`, at most `timeout`.
  bool WaitForQuiet(std::chrono::milliseconds quiet = 200ms, std::chrono::milliseconds timeout = 5s);

  // Row `row` (1..rows) as UTF-8 text, every cell included (trailing blanks
  // kept); empty cells read as blanks.
  std::string RowText(int row) const;
  // The same row turned back into code-page-437 bytes (one byte per cell;
  // '?' for a character the code page does not have).
  std::string RowCp437(int row) const;
  // The whole screen, one row per line, blanks at the ends of rows trimmed:
  // for failure messages.
  std::string ScreenDump() const;
  bool ScreenContains(const std::string& text) const;
  CellColor CellColors(int row, int column) const;

  // The terminal's cursor (1-based) and state as the program left it.
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool AlternateScreen() const { return alternateScreen_; }
  // After the program has ended: the normal screen is shown, the cursor is
  // visible, and the terminal's line discipline is back in canonical mode
  // with echo (as the program found it).
  bool TerminalRestored() const;
  // The line discipline right now, as the program set it (read through the
  // pseudo-terminal's master side).
  bool CanonicalMode() const;
  bool EchoOn() const;

  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int rows, int columns);
  void Kill(int signalNumber);
  bool Running();
  // Waits for the program to end, draining its output meanwhile. Returns the
  // exit status, 128 + the signal number when a signal ended it, or -1 when
  // the deadline passed.
  int WaitExit(std::chrono::milliseconds timeout = 5s);
  pid_t Pid() const { return pid_; }
  // Every byte the program wrote, as it came.
  const std::string& Output() const { return output_; }

 private:
  struct Emulator;
  void Feed(const char* bytes, std::size_t length);
  bool Reap(bool wait);

  int master_ = -1;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  bool exited_ = false;
  bool drained_ = false;
  int rows_ = 25;
  int columns_ = 80;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::string output_;
  std::unique_ptr<Emulator> emulator_;
  // The line discipline the program started with, to compare at the end.
  bool startCanonical_ = true;
  bool startEcho_ = true;
};

// A run without a terminal: `input` on standard input (a pipe), standard
// output and error captured. For the program's own check that it needs a
// terminal, and for tools that print.
struct PlainRun {
  int exitStatus = -1;  // as WaitExit; -1 on timeout (the program is killed)
  std::string out;
  std::string err;
};
PlainRun RunWithoutTerminal(std::vector<std::string> argv, const std::string& input = {},
                            const std::string& workingDirectory = {},
                            std::chrono::milliseconds timeout = 10s);

// A fresh empty folder for one test (tests/support/temp_folder.h).
using TempFolder = dravo::testing::TempFolder;

// The program under test: $DRAVO_BINARY_DIR/dravonelle, or the same
// under the build folder these tests were built in.
std::string DravonelleBinary();

}  // namespace dravo::test
