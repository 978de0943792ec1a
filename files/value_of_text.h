#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravo {

// ValueOfText: the system's reading of a number from a text. Blanks (space,
// tab, LF, CR) are skipped anywhere; "&H..." is hexadecimal, "&O..." or "&..."
// octal; otherwise sign, digits with one point, exponent E or D. At most 18
// significant digits are used; reading stops at the first character that does
// not fit; no digits gives 0. Returns nullopt when the value is outside the
// range of a double ("Overflow").
std::optional<double> ValueOfText(std::string_view text);

// RoundToInteger: nearest integer, halves to the even neighbour (7.5 -> 8,
// 8.5 -> 8, -2.5 -> -2). Returns nullopt when the result does not fit a
// 16-bit signed integer (or x is not finite).
std::optional<int16_t> RoundToInteger(double x);

}  // namespace dravo
