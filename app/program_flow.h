#pragma once

#include <string>

#include "files/settings_file.h"
#include "session/run_parameters.h"

namespace dravo {

class Console;
class Printer;

// RunProgram: the whole run. Built-in defaults, the settings file read
// silently from `settingsPath`, today's date, the printer width, the
// introduction, then calculation cycles until "N" at the again question:
// parameter screen, file step (with its recovery and the shell), SecMin,
// confirmation, reading the stars, the search, the listing, the optional
// report, saving the settings, the again question. A failure while reading
// the star file or searching a star is shown and the parameter screen comes
// back with every answer kept; a printer failure is shown and the settings
// are still saved; a failed save is shown and the again question follows.
// Returns the exit code: 0 after "Bye for now!!".
int RunProgram(Console& console, Printer& printer,
               const std::string& settingsPath = kSettingsFileName);

}  // namespace dravo
