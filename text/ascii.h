#pragma once

// Byte-wise helpers for texts of the files and the screen: the ASCII
// letters' case, and the control bytes shown as '?'.

#include <string>
#include <string_view>

namespace dravo {

// The case: only a to z and A to Z change; every other byte, code-page-437
// letters included, stays as it is.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// `text` with every control byte (below 32, and 127) as '?': a CR or LF
// inside a text taken from a file would otherwise move the cursor or end a
// line on the screen and on paper. Every other byte stays.
inline std::string PrintableText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return out;
}

}  // namespace dravo
