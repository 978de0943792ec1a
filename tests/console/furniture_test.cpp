// The screen furniture: centring, title box, bottom bar, introduction and
// the head of the parameter screen.
#include "app/furniture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/console/console.h"
#include "text/cp437.h"
#include "support/scripted_terminal.h"

namespace dravo {
namespace {

// Indexed by a cell's colour number, so it covers colours 0 to 15; the capital letters have to
// match the digits in the golden file.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// RowText gives all 80 columns, so an expected text needs its trailing blanks. A text longer than
// 80 would be cut here without notice.
std::string Padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// The column is 40 minus half the length, and a tie goes to the even neighbour. Plain truncation
// would pass length 15 (32.5 to 32) but fail 13 (33.5 to 34), so the table needs ties in both
// directions. Texts wider than the screen give zero or negative columns, which are not clamped
// here.
TEST(CenterColumn, HalvesGoToTheEvenColumn) {
  struct Case {
    int length;
    int column;
  };
  const Case cases[] = {
      {15, 32},  // the title: 32.5 -> 32, columns 32 to 46
      {20, 30},  // even length: exact
      {13, 34},  // 33.5 -> 34
      {17, 32},  // 31.5 -> 32
      {23, 28},  // the notice: 28.5 -> 28
      {0, 40},   // an empty text
      {79, 0},   // 0.5 -> 0
      {81, 0},   // -0.5 -> 0
      {83, -2},  // -1.5 -> -2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(CenterColumn(c.length), c.column);
  }
}

// The box corners stand in columns 26 and 55, which leaves columns 27 to 54, 28 characters,
// between them.
TEST(Furniture, NoticeFitsInsideTheTitleBox) { EXPECT_LE(kNoticeLine.size(), 28u); }

// The golden file holds 25 text rows between bars (UTF-8), then 25 rows of
// foreground and 25 of background colours, one hex digit per cell.
TEST(IntroScreen, MatchesTheGoldenScreen) {
  // Checked before use, because building a std::string from a null pointer is undefined.
  const char* data = std::getenv("DRAVO_TEST_DATA");
  ASSERT_NE(data, nullptr);
  std::ifstream golden(std::string(data) + "/console/intro_screen.golden");
  ASSERT_TRUE(golden) << "missing golden file";
  std::string line;
  std::getline(golden, line);  // the description
  std::vector<std::string> lines;
  while (std::getline(golden, line)) lines.push_back(line);
  // Three blocks of 25 rows; the loop below indexes up to 74 and relies on this count.
  ASSERT_EQ(lines.size(), 75u);

  // Exactly one key is supplied: a screen that waited for a second one would throw KeysExhausted.
  ScriptedTerminal terminal(" ");
  Console console(terminal);
  IntroScreen(console);
  EXPECT_EQ(terminal.KeysLeft(), 0u) << "one key ends the screen";
  const ScreenModel& screen = terminal.LastPaint();
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    // The screen holds CP437 bytes and the golden file UTF-8, so the row is converted first. The
    // bars keep trailing blanks visible in the file.
    EXPECT_EQ("|" + Cp437ToUtf8(screen.RowText(row)) + "|",
              lines[static_cast<std::size_t>(row - 1)]);
    std::string fg, bg;
    for (int column = 1; column <= kScreenColumns; ++column) {
      fg.push_back(kHexDigits[screen.At(row, column).fg]);
      bg.push_back(kHexDigits[screen.At(row, column).bg]);
    }
    // Row 1 has its foreground at index 25 and its background at 50; row 25 has them at 49 and 74.
    EXPECT_EQ(fg, lines[static_cast<std::size_t>(25 + row - 1)]) << "foreground";
    EXPECT_EQ(bg, lines[static_cast<std::size_t>(50 + row - 1)]) << "background";
  }
  EXPECT_EQ(screen.Scrolls(), 0) << "nothing scrolls";
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 80) << "row 24 ends at column 79";
  EXPECT_EQ(screen.Foreground(), kYellow);
}

TEST(IntroScreen, AnExtendedKeyEndsItLikeAnyOther) {
  ScriptedTerminal terminal;
  terminal.AddKey(ExtendedKey(kKeyF1));
  Console console(terminal);
  IntroScreen(console);
  EXPECT_EQ(terminal.KeysLeft(), 0u);
  EXPECT_EQ(console.LastKey(), ExtendedKey(kKeyF1));
}

TEST(TitleBox, LeavesTheCursorOnRowFiveInLightGrey) {
  ScriptedTerminal terminal;
  Console console(terminal);
  TitleBox(console, kBlack);
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.Screen().CursorColumn(), 1);
  EXPECT_EQ(console.Screen().Foreground(), kLightGrey);
  EXPECT_EQ(console.Screen().Background(), kBlack);
  // The far corner lies outside the box, so it still shows the colours of the clearing, not the
  // light grey set afterwards.
  EXPECT_EQ(console.Screen().At(25, 80), (Cell{' ', kBrown, kBlack})) << "cleared in brown on the background";
  // CP437 codes of the double-line corners: 201 and 187 at the top, 200 and 188 at the bottom.
  EXPECT_EQ(console.Screen().At(1, 26).ch, 201);
  EXPECT_EQ(console.Screen().At(1, 55).ch, 187);
  EXPECT_EQ(console.Screen().At(4, 26).ch, 200);
  EXPECT_EQ(console.Screen().At(4, 55).ch, 188);
  // Offset 31 is column 32, where CenterColumn puts a text of 15 characters.
  EXPECT_EQ(console.Screen().RowText(2).substr(31, 15), "Dravonelle v2.3");
}

TEST(BottomBar, RuleAndMessageWithoutScrolling) {
  ScriptedTerminal terminal;
  Console console(terminal);
  console.SetColors(kLightGrey, kBlack);
  console.ClearScreen();
  console.MoveCursor(1, 1);
  // A mark on row 1 that any scroll would carry away.
  console.WriteText("top");
  BottomBar(console, kBlack);
  EXPECT_EQ(console.Screen().RowText(1).substr(0, 3), "top");
  EXPECT_EQ(console.Screen().RowText(23), std::string(80, '\xCD'));
  EXPECT_EQ(console.Screen().RowText(24), Padded(std::string(27, ' ') + "Press ANY KEY to continue."));
  EXPECT_EQ(console.Screen().At(24, 28), (Cell{'P', kYellow, kBlack}));
  // Still the grey of the clearing, while the message is yellow.
  EXPECT_EQ(console.Screen().At(24, 80).fg, kLightGrey) << "column 80 is not written";
  EXPECT_EQ(console.CursorRow(), 24);
}

TEST(ParameterScreenHeader, RowsOneToFourThenTheCursorOnRowFive) {
  ScriptedTerminal terminal;
  Console console(terminal);
  // Text left on row 1, so that the blank row expected below proves the clearing.
  console.WriteText("old screen");
  ParameterScreenHeader(console);
  const ScreenModel& screen = console.Screen();
  EXPECT_EQ(screen.RowText(1), Padded(""));
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', kYellow, kBlue})) << "cleared in yellow on blue";
  EXPECT_EQ(screen.RowText(2), std::string(80, '\xCD'));
  EXPECT_EQ(screen.At(2, 80), (Cell{0xCD, kLightGrey, kBlue}));
  EXPECT_EQ(screen.RowText(3), Padded("Press <Rtn> to accept listed value."));
  EXPECT_EQ(screen.At(3, 1), (Cell{'P', kLightCyan, kBlue}));
  EXPECT_EQ(screen.RowText(4), Padded(""));
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(terminal.Paints(), 0) << "no key is awaited";
}

}  // namespace
}  // namespace dravo
