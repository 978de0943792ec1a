#pragma once

#include <string>

namespace dravo {

// The Unicode code point of a code-page-437 byte (0x00..0x1F shown as their
// display glyphs, 0x7F as the house, 0x80..0xFF as the IBM PC set).
char32_t Cp437ToUnicode(unsigned char byte);

// The code-page-437 byte shown as `codePoint`, or -1 when the code page has
// none. A blank is 32 (not 0), a house 127.
int UnicodeToCp437(char32_t codePoint);

// Code-page-437 text to UTF-8. Line ends (CR, LF) pass through unchanged
// when `keepLineEnds` is true; every other byte becomes its glyph.
std::string Cp437ToUtf8(const std::string& text, bool keepLineEnds = false);

}  // namespace dravo
