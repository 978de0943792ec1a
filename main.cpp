// Dravonelle: predicts the visible minima of eclipsing binary stars and
// lists them night by night for one observing site.
#include <cstdio>
#include <exception>
#include <new>

#include "app/console/console.h"
#include "app/dialogue_exit_statuses.h"
#include "app/console/ncurses_terminal.h"
#include "app/program_flow.h"
#include "cli/command_line.h"
#include "cli/exit_statuses.h"
#include "printing/cups_printer.h"

int main(int argc, char** argv) {
  using namespace dravo;
  if (WantsCommandLine(argc, argv)) {
    try {
      return RunCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
      std::fputs("dravonelle: not enough memory\n", stderr);
      return kExitInternal;
    }
  }
  if (!StandardStreamsAreTerminals()) {
    std::fputs("dravonelle: standard input and output must be a terminal (the program is a "
               "full-screen dialogue; `dravonelle predict` works without one, see dravonelle --help)\n",
               stderr);
    return kDialogueExitNotATerminal;
  }
  try {
    int code = 0;
    {
      NcursesTerminal terminal;
      Console console(terminal);
      CupsPrinter printer;
      code = RunProgram(console, printer);
      // The last lines written ("Bye for now!!") stay visible.
      terminal.Finish(console.Screen());
    }
    return code;
  } catch (const TerminalUnsuitable& unsuitable) {
    // TERM is the user's setting: told like a missing terminal.
    std::fprintf(stderr, "dravonelle: %s\n", unsuitable.what());
    return kDialogueExitNotATerminal;
  } catch (const std::exception& failure) {
    // The terminal was restored when it went out of scope.
    std::fprintf(stderr, "dravonelle: internal failure, the program had to stop: %s\n",
                 failure.what());
    return kDialogueExitInternalFailure;
  }
}
