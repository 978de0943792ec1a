// The Console: the screen model plus one terminal, with line input.
#include "app/console/console.h"

#include <cstdio>
#include <vector>

namespace dravo {

namespace {

constexpr char kBackspace = 8;
constexpr char kDelete = 127;  // some keyboards send DEL for Backspace
// The longest line ReadAnswer takes; further typed characters are ignored.
// Keeps every redraw short and the answer within one screen's reach.
constexpr std::size_t kMaxAnswerLength = 255;

bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

std::string Console::NextKey(bool wait) {
  if (keptKeys_.empty()) return terminal_.ReadKey(wait);
  std::string key = std::move(keptKeys_.front());
  keptKeys_.pop_front();
  return key;
}

std::string Console::PollKey() {
  terminal_.Paint(screen_);
  return NextKey(false);
}

std::string Console::WaitKey() {
  std::string key;
  while (key.empty()) {
    terminal_.Paint(screen_);
    key = NextKey(true);
  }
  lastKey_ = key;
  return key;
}

void Console::Show() { terminal_.Paint(screen_); }

bool Console::RunShell() {
  const bool started = terminal_.RunShell();
  terminal_.Paint(screen_);
  return started;
}

std::string Console::TodayDate() {
  const CalendarDate today = terminal_.Today();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", today.month, today.day, today.year);
  return text;
}

// One typed line after the "? ". Every change redraws the line from a copy of
// the screen taken before the first key, so deleting never leaves stale
// characters and a line that scrolled the screen un-scrolls when shortened.
std::string Console::ReadLine() {
  const ScreenModel before = screen_;
  std::string line;
  std::size_t caret = 0;  // index in `line` where the next character goes

  auto redraw = [&] {
    screen_ = before;
    // Where each character landed, as (row + scrolls so far, column), so that
    // a later scroll can be taken back out.
    std::vector<std::pair<long long, int>> places;
    places.reserve(line.size());
    for (char ch : line) {
      screen_.WriteText(std::string_view(&ch, 1));
      places.emplace_back(screen_.CursorRow() + screen_.Scrolls(), screen_.CursorColumn() - 1);
    }
    if (caret < line.size()) {
      const auto [virtualRow, column] = places[caret];
      screen_.MoveCursor(static_cast<int>(virtualRow - screen_.Scrolls()), column);
    }
    screen_.ShowCursor(true);
  };

  redraw();
  for (;;) {
    terminal_.Paint(screen_);
    const std::string key = NextKey(true);
    if (key == std::string(1, kEnter)) break;
    if (IsExtended(key)) {
      switch (key[1]) {
        case kKeyLeft: if (caret > 0) --caret; break;
        case kKeyRight: if (caret < line.size()) ++caret; break;
        case kKeyHome: caret = 0; break;
        case kKeyEnd: caret = line.size(); break;
        case kKeyDelete: if (caret < line.size()) line.erase(caret, 1); break;
        default: continue;  // other extended keys do nothing
      }
    } else if (key.size() == 1 && (key[0] == kBackspace || key[0] == kDelete)) {
      if (caret == 0) continue;
      line.erase(--caret, 1);
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
      if (line.size() >= kMaxAnswerLength) continue;
      line.insert(caret++, 1, key[0]);
    } else {
      continue;  // control keys and empty polls
    }
    redraw();
  }
  caret = line.size();
  redraw();
  screen_.ShowCursor(false);
  screen_.WriteLine();
  return line;
}

std::string Console::ReadAnswer() {
  for (;;) {
    screen_.WriteText("? ");
    const Answer answer = ApplyAnswerRules(ReadLine());
    if (answer.accepted) return answer.text;
    screen_.WriteLine("Redo from start");
  }
}

}  // namespace dravo
