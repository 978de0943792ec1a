#pragma once

#include <string>
#include <string_view>

namespace dravo {

class Console;

// The program's title and the short notice under it (at most 28 characters,
// the inside of the title box).
std::string TitleLine();
inline constexpr std::string_view kNoticeLine = "Eclipsing binary minima";

// CenterColumn: the 1-based column at which a text of `length` characters is
// centred on an 80-column row: (80 - length) / 2, halves to even.
int CenterColumn(int length);

// TitleBox: clears the screen on `background` and draws the double-line box
// on rows 1 to 4 (columns 26 to 55) with the title and notice centred;
// leaves the cursor at row 5, column 1, light grey on `background`.
void TitleBox(Console& console, int background);

// BottomBar: the double rule on row 23 and "Press ANY KEY to continue." on
// row 24 (79 characters, no scroll); cursor left after it, yellow.
void BottomBar(Console& console, int background);

// IntroScreen: the introduction; returns after a key.
void IntroScreen(Console& console);

// ParameterScreenHeader: clears to blue, rule on row 2, hint on row 3; the
// cursor at row 5, column 1.
void ParameterScreenHeader(Console& console);

}  // namespace dravo
