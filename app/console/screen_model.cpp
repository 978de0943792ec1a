// The 80 x 25 text screen and its write rules.
#include "app/console/screen_model.h"

#include <algorithm>

namespace dravo {

namespace {

// A carriage return inside a text is a line end (the Enter key's echo).
constexpr unsigned char kCarriageReturn = 13;
// The column the cursor waits in after column 80 has been written.
constexpr int kPendingColumn = kScreenColumns + 1;
// Zone starts for WriteToNextZone: every 14 columns from column 1.
constexpr int kZoneWidth = 14;

uint8_t PaletteColor(int color) { return static_cast<uint8_t>(std::clamp(color, 0, 15)); }

}  // namespace

ScreenModel::ScreenModel() { Clear(); }

void ScreenModel::Clear() {
  for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
  row_ = 1;
  column_ = 1;
}

void ScreenModel::SetColors(int foreground, int background) {
  fg_ = PaletteColor(foreground);
  bg_ = PaletteColor(background);
}

void ScreenModel::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
}

void ScreenModel::ScrollUp() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', fg_, bg_});
  ++scrolls_;
}

// Column 1 of the next row; below row 25 the screen scrolls. From the waiting
// position after column 80 this is one row down, like a wrap.
void ScreenModel::LineEnd() {
  column_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::PutChar(unsigned char ch) {
  if (ch == kCarriageReturn) {
    LineEnd();
    return;
  }
  if (column_ == kPendingColumn) LineEnd();
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
      Cell{ch, fg_, bg_};
  ++column_;
}

void ScreenModel::WriteText(std::string_view text) {
  // The room test looks at the part of the text that lands on this row,
  // up to its first line end.
  const std::size_t firstRowLength = std::min(text.find(static_cast<char>(kCarriageReturn)), text.size());
  const auto room = static_cast<std::size_t>(kPendingColumn - column_);
  if (column_ != 1 && firstRowLength > room) LineEnd();
  for (char ch : text) PutChar(static_cast<unsigned char>(ch));
}

void ScreenModel::WriteLine(std::string_view text) {
  WriteText(text);
  LineEnd();
}

void ScreenModel::WriteToNextZone(std::string_view text) {
  WriteText(text);
  const int zoneStart = ((column_ - 1 + kZoneWidth - 1) / kZoneWidth) * kZoneWidth + 1;
  if (kPendingColumn - zoneStart < kZoneWidth) {
    LineEnd();
    return;
  }
  while (column_ < zoneStart) PutChar(' ');
}

const Cell& ScreenModel::At(int row, int column) const {
  return cells_[static_cast<std::size_t>(std::clamp(row, 1, kScreenRows) - 1)]
               [static_cast<std::size_t>(std::clamp(column, 1, kScreenColumns) - 1)];
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (const Cell& cell : cells_[static_cast<std::size_t>(std::clamp(row, 1, kScreenRows) - 1)]) {
    text.push_back(static_cast<char>(cell.ch));
  }
  return text;
}

}  // namespace dravo
