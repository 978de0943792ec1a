// The terminfo look-up of TERM, before curses starts.
#include "app/console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace dravo {

TerminalType CheckTerminalType() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return TerminalType::kUnset;
  int status = 0;
  // A null name makes setupterm read TERM itself; with `status` given it returns an error instead
  // of printing a message and ending the program.
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return TerminalType::kUnknown;
  auto has = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
  };
  const bool usable = has("cup") && has("clear");
  // Frees the entry that setupterm loaded; tigetstr reads from it, so both capabilities are tested
  // before this.
  del_curterm(cur_term);
  return usable ? TerminalType::kUsable : TerminalType::kCannotAddress;
}

}  // namespace dravo
