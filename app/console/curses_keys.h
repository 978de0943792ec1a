#pragma once

// Curses' key codes in the Terminal key protocol.

#include <wchar.h>

#include <string>

namespace dravo {

// A function key's code (KEY_...) as the protocol's key; empty for codes
// that make no key (the mouse, a resize).
std::string FunctionKey(wint_t code);
// A typed character as the protocol's key: Enter, Backspace, ASCII, or the
// code-page-437 byte of a letter beyond ASCII; empty when it has none.
std::string CharacterKey(wint_t ch);

}  // namespace dravo
