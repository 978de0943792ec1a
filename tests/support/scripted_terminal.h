#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/console/screen_model.h"
#include "app/console/terminal.h"

namespace dravo {

// Thrown when a script has no key left: a test that waits for more keys than
// it gave fails with this instead of hanging.
class KeysExhausted : public std::runtime_error {
 public:
  KeysExhausted() : std::runtime_error("scripted terminal: no keys left") {}
};

// A Terminal for tests and fuzzing: keys come from a script, the shell is a
// recorded call, the date is fixed. Waiting for a key when the script is
// used up throws KeysExhausted, so a test never hangs.
class ScriptedTerminal : public Terminal {
 public:
  // Each byte of `keys` is one key; use ExtendedKey(...) pieces through
  // AddKey for extended keys. AddKey("") is a moment with no key waiting:
  // one PollKey returns the empty text there; waits skip it.
  explicit ScriptedTerminal(std::string keys = {}, CalendarDate today = {2026, 12, 22});
  void AddKeys(std::string_view keys);
  void AddKey(std::string key);

  void Paint(const ScreenModel& screen) override;
  std::string ReadKey(bool wait) override;
  bool RunShell() override;
  std::string ShellFailure() const override;
  CalendarDate Today() override { return today_; }

  void SetShellWorks(bool works) { shellWorks_ = works; }
  int ShellRuns() const { return shellRuns_; }
  int Paints() const { return paints_; }
  std::size_t KeysLeft() const { return keys_.size(); }
  // The screen as the last Paint showed it (what the user saw while a key
  // was awaited).
  const ScreenModel& LastPaint() const { return lastPaint_; }

 private:
  std::deque<std::string> keys_;
  CalendarDate today_;
  bool shellWorks_ = true;
  int shellRuns_ = 0;
  int paints_ = 0;
  ScreenModel lastPaint_;
};

}  // namespace dravo
