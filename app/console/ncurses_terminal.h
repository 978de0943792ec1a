#pragma once

#include <memory>
#include <string>

#include "app/console/terminal.h"

namespace dravo {

// The user's terminal through ncursesw. Paints the model at the top left
// (code page 437 shown as Unicode, sixteen colours), reads keys into the
// Terminal key protocol, waits while the terminal is smaller than 80 x 25,
// and restores the terminal on every way out (normal end, SIGINT exit 130,
// SIGTERM, SIGHUP).
class NcursesTerminal : public Terminal {
 public:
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
