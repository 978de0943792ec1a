// Names written in UTF-8 taken into the program's code page.

#include <string>
#include <string_view>

#include "files/text_reader.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// The code point of the UTF-8 sequence at `pos` and its length; length 0
// when the bytes there are not a valid sequence (overlong forms, surrogates
// and values beyond U+10FFFF included).
std::size_t Utf8Sequence(std::string_view bytes, std::size_t pos, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Utf8ToCp437IfUtf8(std::string bytes) {
  bool multiByte = false;
  char32_t codePoint = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = Utf8Sequence(bytes, pos, codePoint);
    if (length == 0) return bytes;  // not UTF-8: code page 437 as it stands
    multiByte = true;
    pos += length;
  }
  if (!multiByte) return bytes;

  constexpr char32_t kByteOrderMark = 0xFEFF;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = Utf8Sequence(bytes, pos, codePoint);
    if (length == 1) {
      out += bytes[pos];
    } else if (!(pos == 0 && codePoint == kByteOrderMark)) {
      // A glyph the code page shows only in place of a control byte (a CR
      // would end the line) is no letter of a name.
      int byte = UnicodeToCp437(codePoint);
      // The code page's sharp s and micro sign served for the Greek letters
      // too (beta Per is written with it).
      if (codePoint == U'\u03B2') byte = 0xE1;
      if (codePoint == U'\u03BC') byte = 0xE6;
      out += byte >= 128 ? static_cast<char>(byte) : '?';
    }
    pos += length;
  }
  return out;
}

}  // namespace dravo
