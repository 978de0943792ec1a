#pragma once

// A text of the user's (an option's value, a name from a file) as a
// message on a terminal shows it: nothing in it acts on the terminal, and
// a long one does not fill the screen.

#include <cstddef>
#include <string>
#include <string_view>

namespace dravo {

// The longest value shown whole, in characters.
inline constexpr std::size_t kLongestShownValue = 60;
// The longest message of another's words (a parser's) shown whole.
inline constexpr std::size_t kLongestShownMessage = 400;

// `text` with its control characters written out (\n, \r, \t, \e, \xHH for
// the other C0 bytes and DEL, \u0085 for the C1 controls) and each byte
// that is not UTF-8 as \xHH; longer than `longest` characters, its first
// `longest` followed by "... (N characters)" with its whole length.
std::string ShownValue(std::string_view text, std::size_t longest = kLongestShownValue);

// A whole message made safe for a terminal: as ShownValue but never cut,
// a line end inside it written out as well.
std::string ShownMessage(std::string_view text);

}  // namespace dravo
