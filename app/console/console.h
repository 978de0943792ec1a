#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "app/console/screen_model.h"
#include "app/console/terminal.h"

namespace dravo {

// The screen, keyboard, shell and date services every screen is drawn with.
// All drawing goes into the ScreenModel; the Terminal paints it before every
// wait for a key and after the shell.
class Console {
 public:
  explicit Console(Terminal& terminal);

  void ClearScreen() { screen_.Clear(); }
  void SetColors(int foreground, int background) { screen_.SetColors(foreground, background); }
  void MoveCursor(int row, int column) { screen_.MoveCursor(row, column); }
  int CursorRow() const { return screen_.CursorRow(); }
  void WriteText(std::string_view text) { screen_.WriteText(text); }
  void WriteLine(std::string_view text = {}) { screen_.WriteLine(text); }
  void WriteToNextZone(std::string_view text) { screen_.WriteToNextZone(text); }

  // Writes "? ", reads one line with echo in the current colours until Enter
  // (line editing: Backspace, Delete, Left, Right, Home, End; printable
  // bytes only, at most 255 of them), ends the line, then applies the answer
  // rules: leading blanks and tabs dropped; a quoted answer runs to the next
  // quote, blanks kept; otherwise to the first comma or the end, trailing
  // blanks dropped. Anything but blanks after that writes "Redo from start"
  // on the row after the typed line and reads again from "? ".
  // While a line is typed the model's cursor is where the next character
  // goes and is marked visible.
  std::string ReadAnswer();

  // The next key waiting, or the empty text (the screen is painted first).
  std::string PollKey();
  // Paints the screen, waits for a key and keeps it as LastKey.
  std::string WaitKey();
  const std::string& LastKey() const { return lastKey_; }
  // A key read from the device while something else was going on (a long
  // calculation): it is the next key every read above returns.
  void KeepKey(std::string key) { keptKeys_.push_back(std::move(key)); }

  // The user's command shell; false when it could not start.
  bool RunShell();
  std::string ShellFailure() const { return terminal_.ShellFailure(); }
  // "MM-DD-YYYY" from the local date.
  std::string TodayDate();
  // The terminal behind the console (the calculation watch paints and
  // reads keys through it while the screen stands still).
  Terminal& Device() { return terminal_; }

  // Paints the screen now, without waiting for a key (a note shown while
  // the program is busy).
  void Show();
  // Puts back a screen kept with Screen(), as it was (cursor and colours
  // included), e.g. once a busy note has served.
  void RestoreScreen(const ScreenModel& kept) { screen_ = kept; }

  const ScreenModel& Screen() const { return screen_; }

 private:
  std::string ReadLine();
  std::string NextKey(bool wait);

  Terminal& terminal_;
  ScreenModel screen_;
  std::string lastKey_;
  std::deque<std::string> keptKeys_;
};

// The answer rules on one typed line: the accepted answer, or nullopt-like
// `accepted == false` when the line must be typed again ("Redo from start").
struct Answer {
  bool accepted = false;
  std::string text;
};
Answer ApplyAnswerRules(std::string_view line);

// AskKey: waits until the key, upper-cased, is "Y", "N" or Enter (code 13)
// and returns it; every other key, extended keys included, is ignored.
std::string AskKey(Console& console);

}  // namespace dravo
