#pragma once

// Shared pieces of the dialogue tests: a terminal that keeps every painted
// screen, a print port that records what it was asked, a temporary working
// folder, and screen-row helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/console/console.h"
#include "app/console/screen_model.h"
#include "support/scripted_terminal.h"
#include "support/fake_printer.h"
#include "support/temp_folder.h"

namespace dravo::testing {

// A scripted terminal that keeps a copy of every screen it was asked to
// show, so a test can look at what the user saw while a key was awaited.
class RecordingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void Paint(const ScreenModel& screen) override {
    ScriptedTerminal::Paint(screen);
    if (paints.empty() || !SameScreen(paints.back(), screen)) paints.push_back(screen);
  }
  // The last painted screen on which some row begins with `start`.
  const ScreenModel* LastPaintWith(const std::string& start) const {
    for (auto it = paints.rbegin(); it != paints.rend(); ++it) {
      for (int row = 1; row <= kScreenRows; ++row) {
        if (it->RowText(row).rfind(start, 0) == 0) return &*it;
      }
    }
    return nullptr;
  }
  std::vector<ScreenModel> paints;

 private:
  static bool SameScreen(const ScreenModel& a, const ScreenModel& b) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (!(a.At(row, column) == b.At(row, column))) return false;
      }
    }
    return true;
  }
};

using FakePrintPort = FakePrinter;

// `text` blank-filled to a whole 80-column row.
inline std::string Row(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Colours of cells [first, last] of a row are all (fg, bg).
inline ::testing::AssertionResult ColoursAre(const ScreenModel& screen, int row, int first, int last,
                                             int fg, int bg) {
  for (int column = first; column <= last; ++column) {
    const Cell& cell = screen.At(row, column);
    if (cell.fg != fg || cell.bg != bg) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << column << " is " << int(cell.fg) << " on "
             << int(cell.bg) << ", expected " << fg << " on " << bg;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dravo::testing
