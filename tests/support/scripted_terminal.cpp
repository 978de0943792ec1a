// A terminal whose keys come from a script, for tests and fuzzing.
#include "support/scripted_terminal.h"

#include "app/console/screen_model.h"

namespace dravo {

ScriptedTerminal::ScriptedTerminal(std::string keys, CalendarDate today) : today_(today) { AddKeys(keys); }

void ScriptedTerminal::AddKeys(std::string_view keys) {
  // A NUL byte becomes a one-byte string, not the empty entry that means no key.
  for (char ch : keys) keys_.emplace_back(1, ch);
}

void ScriptedTerminal::AddKey(std::string key) { keys_.push_back(std::move(key)); }

void ScriptedTerminal::Paint(const ScreenModel& screen) {
  ++paints_;
  lastPaint_ = screen;
}

std::string ScriptedTerminal::ReadKey(bool wait) {
  while (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    // A poll returns the empty entry, a wait drops it: with "" then "a" queued, ReadKey(true)
    // gives "a".
    if (!key.empty() || !wait) return key;
  }
  // A poll ends here too once the script is used up, instead of returning empty text.
  throw KeysExhausted();
}

bool ScriptedTerminal::RunShell() {
  ++shellRuns_;
  return shellWorks_;
}

std::string ScriptedTerminal::ShellFailure() const {
  return shellWorks_ ? std::string() : "/bin/sh: the scripted shell does not start";
}

}  // namespace dravo
