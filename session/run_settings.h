#pragma once

// Where a calculation's answers start from: the settings file's texts and
// today's date.

#include <string>

#include "files/settings_file.h"
#include "session/run_parameters.h"

namespace dravo {

// SetStartDate: today's "MM-DD-YYYY" as the start date. The numbers are the
// values of characters 7 to 10, 1 and 2, 4 and 5; the Year text is the last
// four characters of the year's integer text, the Month and Day texts are
// the integers' texts with their leading blank (" 3", " 5").
void SetStartDate(RunParameters& parameters, const std::string& today);

// Today's local date from the system clock as "MM-DD-YYYY".
std::string LocalTodayText();

// The eight texts kept in the settings file, to and from RunParameters.
SettingsTexts SettingsOf(const RunParameters& parameters);
void ApplySettings(const SettingsTexts& texts, RunParameters& parameters);

}  // namespace dravo
