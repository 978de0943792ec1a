#pragma once

// What terminfo says of TERM, asked before curses starts (kept apart from
// the painter: <term.h> defines macros named like common variables).

namespace dravo {

enum class TerminalType {
  kUsable,
  kUnset,          // TERM is not set or empty
  kUnknown,        // terminfo has no entry for it
  kCannotAddress,  // no cursor addressing (cup) or no clear screen (clear), as TERM=dumb
};

// Looks TERM up for standard output; writes nothing to the terminal.
TerminalType CheckTerminalType();

}  // namespace dravo
