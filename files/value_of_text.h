#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravo {

// ValueOfText: the system's reading of a number from a text.
//  - Blanks (space, tab, LF, CR) are skipped anywhere, also between digits
//    ("1 2 3" reads 123); letters count in either case.
//  - "&H" followed by hexadecimal digits, "&O" or "&" followed by octal
//    digits: a non-negative integer (&HFFFF is 65535, not -1), every digit
//    used, the exact value rounded once to the nearest double.
//  - Otherwise: optional sign, digits with at most one point, then an
//    optional exponent E or D with optional sign and digits ("1e" is 1).
//    At most 18 significant digits are used (later ones are cut, not
//    rounded); the resulting decimal is rounded once to the nearest double.
//  - Reading stops at the first character that fits none of these; a text
//    with no digits gives 0. A zero result is always +0.
//  - A value beyond the largest double is nullopt ("Overflow"); a value too
//    small for a double becomes 0 or a subnormal, which is not a failure.
// Never allocates; linear in the length of the text.
std::optional<double> ValueOfText(std::string_view text);

// RoundToInteger: nearest integer, halves to the even neighbour (7.5 -> 8,
// 8.5 -> 8, -2.5 -> -2). Accepts x from -32768.5 (which rounds to -32768)
// up to but not including 32767.5 (which would round to 32768); returns
// nullopt for anything outside, whose result would not fit a 16-bit signed
// integer, and for NaN and the infinities.
std::optional<int16_t> RoundToInteger(double x);

}  // namespace dravo
