// The fixed pieces of the text screen: title box, bottom bar, introduction
// and the head of the parameter screen.
#include "app/furniture.h"
#include "report/report_lines.h"

#include <string>

#include "app/console/console.h"

namespace dravo {

std::string TitleLine() { return std::string("Dravonelle v") + kVersionText; }

namespace {

// Code-page-437 frame characters.
constexpr char kTopLeft = '\xC9';      // 201
constexpr char kTopRight = '\xBB';     // 187
constexpr char kBottomLeft = '\xC8';   // 200
constexpr char kBottomRight = '\xBC';  // 188
constexpr char kHorizontal = '\xCD';   // 205
constexpr char kVertical = '\xBA';     // 186

// The title box: columns 26 to 55 on rows 1 to 4, 28 columns inside.
constexpr int kBoxColumn = 26;
constexpr int kBoxInside = 28;

std::string Repeat(char ch, int count) { return std::string(static_cast<std::size_t>(count), ch); }

struct IntroQuantity {
  const char* label;  // 16 characters, light cyan
  const char* hint;   // 64 characters (the year's 53), light grey
};

// Rows 10 to 20 of the introduction; the row without a label continues the
// day's hint. The latitude hint's sign is code-page-437 241 (plus-minus).
constexpr IntroQuantity kIntroQuantities[] = {
    {"   LONGITUDE:   ", " At your location, in the form DDD.MMSS (west of Greenwich)     "},
    {"   LATITUDE:    ", " At your location, in the form \xF1" "DD.MMSS (+ if north of equator) "},
    {"   TIME ZONE:   ", " Number of hours BEHIND UT - ie CST = 6, MST = PDT = 7, PST = 8 "},
    {"   YEAR:        ", " In the form xxxx (4 digits)                         "},
    {"   MONTH:       ", " In the form x or xx - ie 1, 2, ... 10, 11, 12                  "},
    {"   DAY:         ", " In the form x or xx - ie 1, 2, ..., 31.  Numbers outside range "},
    {nullptr, "                 are allowed: eg 0, 32, ...                                     "},
    {"   NUMDAYS:     ", " The number of days in the future to look for times of minimum. "},
    {"   MAXSUN:      ", " The maximum altitude (deg) of the Sun (- means below horizon). "},
    {"   MINSTAR:     ", " The minimum altitude (deg) of the star (+ means above horizon)."},
    {"   FILENAME:    ", " The complete pathname of the data file.  For DOS shell: S      "},
};

}  // namespace

int CenterColumn(int length) {
  // (80 - length) / 2 to the nearest whole column, a half to the even one.
  const int twice = kScreenColumns - length;
  const int down = twice >= 0 ? twice / 2 : -((1 - twice) / 2);  // floor(twice / 2)
  if (twice - 2 * down == 0) return down;
  return down % 2 == 0 ? down : down + 1;
}

void TitleBox(Console& console, int background) {
  console.SetColors(kBrown, background);
  console.ClearScreen();
  const std::string rule = Repeat(kHorizontal, kBoxInside);
  const std::string side = kVertical + Repeat(' ', kBoxInside) + kVertical;
  console.MoveCursor(1, kBoxColumn);
  console.WriteText(kTopLeft + rule + kTopRight);
  console.MoveCursor(2, kBoxColumn);
  console.WriteText(side);
  console.MoveCursor(3, kBoxColumn);
  console.WriteText(side);
  console.MoveCursor(4, kBoxColumn);
  console.WriteText(kBottomLeft + rule + kBottomRight);

  console.SetColors(kYellow, background);
  const std::string title = TitleLine();
  console.MoveCursor(2, CenterColumn(static_cast<int>(title.size())));
  console.WriteText(title);
  console.MoveCursor(3, CenterColumn(static_cast<int>(kNoticeLine.size())));
  console.WriteText(kNoticeLine);

  console.SetColors(kLightGrey, background);
  console.MoveCursor(5, 1);
}

void BottomBar(Console& console, int background) {
  console.MoveCursor(23, 1);
  console.SetColors(kBrown, background);
  // 80 characters and a line end take one row: the cursor lands on row 24.
  console.WriteLine(Repeat(kHorizontal, kScreenColumns));
  console.SetColors(kYellow, background);
  // 79 characters, so the bottom rows do not scroll.
  console.WriteText("                           Press ANY KEY to continue.                          ");
}

void IntroScreen(Console& console) {
  TitleBox(console, kBlue);
  console.SetColors(kLightGrey, kBlue);
  console.WriteLine("   The purpose of this program is to print out a list of predicted times  ");
  console.WriteLine("of minimum for stars read from a file." + Repeat(' ', 42));
  console.WriteLine();
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine("INPUT QUANTITIES:   [Press <Enter> to accept default value listed.]" + Repeat(' ', 13));
  console.WriteLine();
  for (const IntroQuantity& quantity : kIntroQuantities) {
    if (quantity.label != nullptr) {
      console.SetColors(kLightCyan, kBlue);
      console.WriteText(quantity.label);
    }
    console.SetColors(kLightGrey, kBlue);
    console.WriteText(quantity.hint);
    console.WriteLine();
  }
  console.WriteLine();  // row 21; row 22 stays empty
  BottomBar(console, kBlue);
  console.WaitKey();
}

void ParameterScreenHeader(Console& console) {
  console.SetColors(kYellow, kBlue);
  console.ClearScreen();
  // Row 1 holds a centred heading with a line end; it has no text, so it
  // stays empty.
  console.MoveCursor(1, CenterColumn(0));
  console.WriteLine();
  console.SetColors(kLightGrey, kBlue);
  console.WriteLine(Repeat(kHorizontal, kScreenColumns));
  console.SetColors(kLightCyan, kBlue);
  console.WriteLine("Press <Rtn> to accept listed value.");
  console.WriteLine();
}

}  // namespace dravo
