#pragma once

#include <string>

#include "files/settings_file.h"
#include "app/run_parameters.h"

namespace dravo {

class Console;
class Printer;

// Printed lines of up to this many characters are never broken.
inline constexpr int kPrinterWidth = 175;

// SetStartDate: today's "MM-DD-YYYY" as the start date. The numbers are the
// values of characters 7 to 10, 1 and 2, 4 and 5; the Year text is the last
// four characters of the year's integer text, the Month and Day texts are
// the integers' texts with their leading blank (" 3", " 5").
void SetStartDate(RunParameters& parameters, const std::string& today);

// The eight texts kept in the settings file, to and from RunParameters.
SettingsTexts SettingsOf(const RunParameters& parameters);
void ApplySettings(const SettingsTexts& texts, RunParameters& parameters);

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
