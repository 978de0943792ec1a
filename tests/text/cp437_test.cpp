// Code page 437 to Unicode.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace dravo {
namespace {

TEST(Cp437, FrameAndPlusMinus) {
  EXPECT_EQ(Cp437ToUnicode(201), U'\u2554');  // ╔
  EXPECT_EQ(Cp437ToUnicode(205), U'\u2550');  // ═
  EXPECT_EQ(Cp437ToUnicode(187), U'\u2557');  // ╗
  EXPECT_EQ(Cp437ToUnicode(186), U'\u2551');  // ║
  EXPECT_EQ(Cp437ToUnicode(200), U'\u255A');  // ╚
  EXPECT_EQ(Cp437ToUnicode(188), U'\u255D');  // ╝
  EXPECT_EQ(Cp437ToUnicode(241), U'\u00B1');  // ±
  EXPECT_EQ(Cp437ToUnicode(130), U'\u00E9');  // é, common in star names
  EXPECT_EQ(Cp437ToUnicode(225), U'\u00DF');  // ß, also the Greek beta of the code page
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');  // ⌂
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph shared with another byte";
    EXPECT_EQ(UnicodeToCp437(glyph), byte);
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), 32);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // the euro sign is not in the code page
}

TEST(Cp437, Utf8Text) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("\xF1" "DD"), "±DD");
  EXPECT_EQ(Cp437ToUtf8("a\r\nb", true), "a\r\nb");
  EXPECT_EQ(Cp437ToUtf8("a\r\nb", false), "a♪◙b");
}

}  // namespace
}  // namespace dravo
