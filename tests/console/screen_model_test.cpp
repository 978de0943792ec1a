// The write rules of the 80 x 25 screen model.
#include "app/console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace dravo {
namespace {

// Blanks(80) equals the RowText of an empty row.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string Xs(int n) { return std::string(static_cast<std::size_t>(n), 'x'); }

// A screen whose row r begins with the letter 'A' + r - 1, so that moves and
// scrolls can be told apart.
ScreenModel LetteredScreen() {
  // Row 25 gets 'Y'. One letter per row never reaches a row's end, so nothing scrolls while
  // filling; the cursor is left on row 25, and tests move it before writing.
  ScreenModel screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.MoveCursor(row, 1);
    screen.WriteText(std::string(1, static_cast<char>('A' + row - 1)));
  }
  return screen;
}

TEST(ScreenModel, EightyBlanksWithLineEndEraseOneRowAndLeaveCursorOnTheNext) {
  ScreenModel screen = LetteredScreen();
  screen.SetColors(kBlue, kBlue);
  screen.MoveCursor(7, 1);
  // The 80 blanks fill the row and leave the cursor waiting at column 81, so the line end moves
  // down only once. Wrapping at once after column 80 would end on row 9.
  screen.WriteLine(Blanks(80));
  EXPECT_EQ(screen.CursorRow(), 8);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(7), Blanks(80));
  EXPECT_EQ(screen.At(7, 80), (Cell{' ', kBlue, kBlue}));
  EXPECT_EQ(screen.RowText(8)[0], 'H') << "the row below is untouched";
  EXPECT_EQ(screen.RowText(6)[0], 'F');
}

// Column 81 is a waiting state, not a cell: the move to the next row is put off until another
// character arrives.
TEST(ScreenModel, CursorWaitsAfterColumnEightyUntilTheNextCharacter) {
  ScreenModel screen;
  screen.MoveCursor(3, 1);
  screen.WriteText(Xs(80));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 81);
  screen.WriteText("y");
  EXPECT_EQ(screen.At(4, 1).ch, 'y');
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 2);
}

// A text longer than the room left, 81 minus the column, starts on the next row, unless the cursor
// is at column 1. From column 75 there is room for 6, so 7 characters go to row 6 and end at
// column 8. From column 1, 100 characters put 80 on row 5 and 20 on row 6, ending at column 21.
TEST(ScreenModel, WriteTextStartsOnNextRowWhenLongerThanTheRoomLeft) {
  struct Case {
    const char* why;
    int column;  // where the text is written on row 5
    int length;
    int firstRow, firstColumn;  // where its first character lands
    int endRow, endColumn;      // cursor afterwards
  };
  const Case cases[] = {
      {"fits exactly: 6 characters in columns 75 to 80", 75, 6, 5, 75, 5, 81},
      {"one too many moves the whole text down", 75, 7, 6, 1, 6, 8},
      {"from column 1 a long text is not moved, it wraps", 1, 100, 5, 1, 6, 21},
      {"from column 2 a text of 80 moves down", 2, 80, 6, 1, 6, 81},
      {"empty text at column 80 stays", 80, 0, 5, 80, 5, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScreenModel screen;
    screen.MoveCursor(5, c.column);
    std::string text = Xs(c.length);
    // Marks the first character, so that its landing cell can be told from the rest of the text.
    if (!text.empty()) text[0] = 'Q';
    screen.WriteText(text);
    if (!text.empty()) {
      EXPECT_EQ(screen.At(c.firstRow, c.firstColumn).ch, 'Q');
    }
    EXPECT_EQ(screen.CursorRow(), c.endRow);
    EXPECT_EQ(screen.CursorColumn(), c.endColumn);
  }
}

// The waiting cursor has no room left, yet the text must move down one row only, not leave row 3
// empty.
TEST(ScreenModel, TextAfterWaitingCursorStartsTheNextRow) {
  ScreenModel screen;
  screen.MoveCursor(2, 1);
  screen.WriteText(Xs(80));
  screen.WriteText("ab");
  EXPECT_EQ(screen.RowText(3).substr(0, 3), "ab ");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 3);
}

TEST(ScreenModel, CarriageReturnInATextIsALineEnd) {
  ScreenModel screen;
  screen.MoveCursor(2, 22);
  screen.WriteLine("\r");  // the echo of Enter at a yes/no question
  EXPECT_EQ(screen.CursorRow(), 4) << "the CR and the line end each move down a row";
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(2), Blanks(80)) << "nothing visible is written";

  // Two columns are left on row 10. Measured as a whole, the text would not fit and would move
  // down; measured up to the CR, it does. The CR then finds the cursor waiting at column 81 and
  // still moves down just one row.
  screen.MoveCursor(10, 79);
  screen.WriteText("ab\rcd");  // only "ab" has to fit on row 10
  EXPECT_EQ(screen.RowText(10).substr(78), "ab");
  EXPECT_EQ(screen.RowText(11).substr(0, 2), "cd");
}

// Each of the six bytes takes one cell, so the cursor ends at column 7 of the same row; of the
// control bytes tested here, only CR moves it down.
TEST(ScreenModel, OtherControlBytesAreShownNotObeyed) {
  ScreenModel screen;
  screen.WriteText("a\nb\tc\x1A");
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "a\nb\tc\x1A");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 7);
}

TEST(ScreenModel, LineEndAfterColumnEightyMovesDownOneRowOnly) {
  ScreenModel screen;
  screen.MoveCursor(4, 71);
  screen.WriteText(Xs(10));
  ASSERT_EQ(screen.CursorColumn(), 81);
  screen.WriteLine();
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.WriteLine();
  EXPECT_EQ(screen.CursorRow(), 6) << "an ordinary line end moves one row too";
}

TEST(ScreenModel, LineEndOnTheBottomRowScrollsUpOneRow) {
  ScreenModel screen = LetteredScreen();
  screen.SetColors(kYellow, kBlue);
  screen.MoveCursor(25, 3);
  screen.WriteLine("z");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(1)[0], 'B') << "row A scrolled away";
  // The 'Y' of row 25 and the "z" written at column 3 moved up together, with the untouched blank
  // between them.
  EXPECT_EQ(screen.RowText(24).substr(0, 3), "Y z");
  EXPECT_EQ(screen.RowText(25), Blanks(80));
  EXPECT_EQ(screen.At(25, 1), (Cell{' ', kYellow, kBlue})) << "the new row takes the current colours";
  EXPECT_EQ(screen.Scrolls(), 1);
}

// Because the cursor waits, the bottom row can be filled to its last column without losing the top
// row.
TEST(ScreenModel, FullBottomRowWaitsAndScrollsOnlyOnTheNextWrite) {
  ScreenModel screen = LetteredScreen();
  screen.MoveCursor(25, 1);
  screen.WriteText(Xs(80));
  EXPECT_EQ(screen.RowText(1)[0], 'A') << "writing column 80 of row 25 does not scroll";
  EXPECT_EQ(screen.CursorColumn(), 81);
  screen.WriteLine();
  EXPECT_EQ(screen.RowText(1)[0], 'B') << "the line end scrolls once";
  EXPECT_EQ(screen.RowText(24), Xs(80));
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.Scrolls(), 1);
}

// Zones are 14 columns wide and begin at 1, 15, 29, 43, 57 and 71. After the text the cursor goes
// on to the next zone start, or stays if it is on one: 15 characters leave it at 16, so it moves
// to 29. Zone 71 has only 10 columns left and counts as a line end, so 57 characters, with the
// cursor at 58, end on row 4.
TEST(ScreenModel, WriteToNextZone) {
  struct Case {
    const char* why;
    int written;  // characters written from column 1 of row 3
    int row, column;
  };
  const Case cases[] = {
      {"empty text at column 1 stays in zone 1", 0, 3, 1},
      {"one character: next zone at 15", 1, 3, 15},
      {"13 characters: 15", 13, 3, 15},
      {"exactly 14 characters: the cursor is on zone 15 already", 14, 3, 15},
      {"15 characters: 29", 15, 3, 29},
      {"37 characters (the file-name prompt): 43", 37, 3, 43},
      {"56 characters: 57, 24 columns remain", 56, 3, 57},
      {"57 characters: zone 71 leaves 10 columns, so a line end", 57, 4, 1},
      {"70 characters: on zone 71, a line end", 70, 4, 1},
      {"80 characters: the waiting cursor moves down one row only", 80, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScreenModel screen;
    screen.SetColors(kLightGrey, kBlue);
    screen.MoveCursor(3, 1);
    screen.WriteToNextZone(Xs(c.written));
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(screen.CursorColumn(), c.column);
    // A gap exists only where the cursor moved past the column after the text: 13 characters leave
    // column 14 to fill, 14 characters leave nothing.
    if (c.row == 3 && c.column > c.written + 1) {
      EXPECT_EQ(screen.At(3, c.column - 1), (Cell{' ', kLightGrey, kBlue})) << "the gap is written in the colours";
    }
  }
}

// The prompts are 23 and 14 characters, 37 together, so the cursor stands at 38 and moves on to
// 43. The zone follows from the cursor's column, not from the length of the second text alone.
TEST(ScreenModel, FileNamePromptPutsTheDefaultAtColumn43) {
  ScreenModel screen;
  screen.MoveCursor(13, 1);
  screen.WriteText("FILENAME OF STAR DATA? ");
  screen.WriteToNextZone("(S for SHELL) ");
  screen.WriteLine("DravoLst.csv");
  EXPECT_EQ(screen.RowText(13).substr(42, 12), "DravoLst.csv");
  EXPECT_EQ(screen.CursorRow(), 14);
}

TEST(ScreenModel, ClearFillsWithCurrentColoursAndHomesTheCursor) {
  ScreenModel screen = LetteredScreen();
  screen.SetColors(kBrown, kBlue);
  screen.Clear();
  // Column 1 of these rows held 'A', 'M' and 'Y', so the check also shows that old text is gone.
  for (int row : {1, 13, 25}) {
    for (int column : {1, 40, 80}) EXPECT_EQ(screen.At(row, column), (Cell{' ', kBrown, kBlue}));
  }
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenModel, MoveCursorAndColoursAreClampedToTheScreen) {
  ScreenModel screen;
  screen.MoveCursor(-1, 0);  // CursorRow() - 2 on row 1
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // The column stops at 80, not 81: the waiting state comes from writing, not from a move.
  screen.MoveCursor(26, 200);
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
  // Colours are held to 0 to 15, each at its nearest bound.
  screen.SetColors(99, -4);
  EXPECT_EQ(screen.Foreground(), 15);
  EXPECT_EQ(screen.Background(), 0);
}

}  // namespace
}  // namespace dravo
