// Values and messages that a terminal shows without acting on them.

#include "text/shown_text.h"

#include <cstdio>

namespace dravo {
namespace {

// The length of the UTF-8 sequence that starts `text`, 0 when it is not
// one (overlong forms, surrogates, above U+10FFFF, cut short).
std::size_t SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                                  ? 4
                                                                                             : 0;
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

// One character of `text` from its start as shown; `used` the bytes it took.
std::string ShownCharacter(std::string_view text, std::size_t& used) {
  const std::size_t length = SequenceLength(text);
  used = length == 0 ? 1 : length;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 0) return Hex(lead);
  if (length == 1) {
    switch (lead) {
      case '\n': return "\\n";
      case '\r': return "\\r";
      case '\t': return "\\t";
      case 0x1B: return "\\e";
      default: return lead < 0x20 || lead == 0x7F ? Hex(lead) : std::string(1, static_cast<char>(lead));
    }
  }
  // U+0080..U+009F, the C1 controls (ESC [ as one character, among them).
  const auto second = static_cast<unsigned char>(text[1]);
  if (lead == 0xC2 && second < 0xA0) {
    char code[8];
    std::snprintf(code, sizeof code, "\\u%04x", second);
    return code;
  }
  return std::string(text.substr(0, length));
}

std::string Shown(std::string_view text, std::size_t longest, bool cut) {
  std::string out;
  std::size_t characters = 0, pos = 0;
  while (pos < text.size()) {
    if (cut && characters == longest) break;
    std::size_t used = 0;
    out += ShownCharacter(text.substr(pos), used);
    pos += used;
    ++characters;
  }
  if (pos < text.size()) {
    std::size_t total = characters;
    for (std::size_t used = 0; pos < text.size(); pos += used, ++total) {
      const std::size_t length = SequenceLength(text.substr(pos));
      used = length == 0 ? 1 : length;
    }
    out += "... (" + std::to_string(total) + " characters)";
  }
  return out;
}

}  // namespace

std::string ShownValue(std::string_view text, std::size_t longest) { return Shown(text, longest, true); }

std::string ShownMessage(std::string_view text) { return Shown(text, 0, false); }

}  // namespace dravo
