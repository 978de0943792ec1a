#pragma once

// The ASCII letters' case, byte by byte: only a to z and A to Z change;
// every other byte, code-page-437 letters included, stays as it is.

#include <string>

namespace dravo {

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

}  // namespace dravo
