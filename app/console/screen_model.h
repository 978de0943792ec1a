#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dravo {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The sixteen text-palette colours; only these numbers reach the backend.
// Numbered as on the PC text screen: 0..7 the dark colours, 8..15 the bright
// ones (the dark colour + 8).
enum Color : uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

// One character cell: a code-page-437 byte with its colours (0 to 15).
struct Cell {
  unsigned char ch = ' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool operator==(const Cell&) const = default;
};

// The 80 x 25 text screen with its cursor and current colours, and the write
// rules every screen relies on. Rows and columns count from 1. This is the
// truth of what the user sees; a terminal backend only paints it.
class ScreenModel {
 public:
  ScreenModel();

  // Blanks in the current colours everywhere; cursor to row 1, column 1.
  void Clear();
  void SetColors(int foreground, int background);
  // Cursor to (row, column), each clamped to the screen.
  void MoveCursor(int row, int column);
  int CursorRow() const { return row_; }
  // 1 to 80, or 81 while the cursor waits after column 80.
  int CursorColumn() const { return column_; }
  uint8_t Foreground() const { return fg_; }
  uint8_t Background() const { return bg_; }

  // WriteText: a text longer than the room left on the row, with the cursor
  // not at column 1, starts on the next row; after column 80 the cursor waits
  // there and the next character starts the next row. A CR byte (13) is a
  // line end. Writing below row 25 scrolls the screen up one row.
  void WriteText(std::string_view text);
  // WriteText, then a line end: column 1 of the next row. A line end right
  // after column 80 moves down one row only; on the bottom row it scrolls.
  void WriteLine(std::string_view text = {});
  // WriteText, then blanks up to the next 14-column zone (1, 15, 29, 43, 57,
  // 71); a line end instead when fewer than 14 columns would remain.
  void WriteToNextZone(std::string_view text);

  // Whether the terminal shows its cursor at the model's cursor (while a
  // line is typed); hidden otherwise.
  void ShowCursor(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }
  // Rows the screen has scrolled up since it was made (lets an editor that
  // remembers cell positions follow them).
  long long Scrolls() const { return scrolls_; }

  // Cell (row, column); both are clamped to the screen.
  const Cell& At(int row, int column) const;
  // Row `row` as 80 bytes of text (code page 437).
  std::string RowText(int row) const;

 private:
  void LineEnd();
  void PutChar(unsigned char ch);
  void ScrollUp();

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_;
  int row_ = 1;
  int column_ = 1;
  uint8_t fg_ = kLightGrey;
  uint8_t bg_ = kBlack;
  bool cursorVisible_ = false;
  long long scrolls_ = 0;
};

}  // namespace dravo
