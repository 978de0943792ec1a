#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "app/console/terminal.h"

namespace dravo {

// The terminal named by TERM cannot carry the dialogue: TERM is unset, names
// a terminal the system does not know, or one that cannot move the cursor
// or clear the screen (TERM=dumb). A setting of the user's, not a fault of
// the program; what() says what is needed.
class TerminalUnsuitable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's terminal through ncursesw. Paints the model at the top left
// (code page 437 shown as Unicode, sixteen colours), reads keys into the
// Terminal key protocol, asks a smaller window once to grow to 80 x 25 (the
// xterm window-size request) and waits while it stays smaller,
// and restores the terminal on every way out (normal end, SIGINT exit 130,
// SIGTERM, SIGHUP).
class NcursesTerminal : public Terminal {
 public:
  // Throws TerminalUnsuitable before writing anything when TERM cannot
  // carry the dialogue.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void Paint(const ScreenModel& screen) override;
  std::string ReadKey(bool wait) override;
  // The shell is $SHELL (else /bin/sh): a full path as it is, a bare name
  // looked up on PATH; a relative path with a slash is refused. SIGTERM and
  // SIGHUP while it runs are passed on to it; the program then waits for it
  // (2 s at the most, then SIGKILL), restores the terminal and ends.
  bool RunShell() override;
  std::string ShellFailure() const override;
  CalendarDate Today() override;

  // Leaves curses and prints the last screen rows written, so that the final
  // lines stay visible in the user's terminal.
  void Finish(const ScreenModel& screen);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when standard input and output are both terminals.
bool StandardStreamsAreTerminals();

}  // namespace dravo
