#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_lookup.h"
#include "session/field_text.h"
#include "session/run_parameters.h"

namespace dravo {

class Console;

enum class FieldOutcome {
  Accepted,   // the field's text and number are set
  BackToDay,  // Numdays/MaxSun/MinStar: empty answer on an empty text
};

// AskField: the label (bright white), the hint and the default (light grey)
// on the prompt row, the answer read on the row below, then the accepted
// text echoed in yellow at the field's echo column and the input row erased.
// An empty answer keeps the text. The number is set from the text: the
// typed DDD.MMSS value and its decimal degrees for Longitude and Latitude,
// the nearest 16-bit integer (halves to even) for TimeZone, Year, Month, Day
// and Numdays, the double for MaxSun and MinStar. Repeat rules: a Year
// answer of exactly two characters is erased and asked again on the same
// row; an answer (or a kept text) whose value does not fit the field is
// refused with an "Overflow" line and read again. A refused answer changes
// nothing. On return the cursor is at column 1 of the row after the prompt
// row (for BackToDay: column 1 of the row below the input row).
FieldOutcome AskField(Console& console, RunParameters& parameters, Field field);

// The nine fields in order; an empty Numdays, MaxSun or MinStar on an empty
// text goes back to Day and goes on from there.
void AskParameterFields(Console& console, RunParameters& parameters);

// EchoValue: erases the shown default (20 blanks, blue on blue) on the row
// two above the cursor, writes `text` there in yellow at `column`, erases
// the input row with 80 blanks and leaves the cursor at its column 1.
void EchoValue(Console& console, int column, std::string_view text);

enum class FileStep {
  ShellUsed,    // "S": the shell ran and came back
  ShellFailed,  // "S": the shell could not start
  CheckFailed,  // FileName set; the file cannot be opened (see lookup)
  CheckPassed,  // FileName set; FilePath is the path to open
};

struct FileStepResult {
  FileStep step = FileStep::CheckFailed;
  FileLookup lookup;
};

// AskFileName: "FILENAME OF STAR DATA? (S for SHELL) " with the FileName
// default at column 43. The answer is upper-cased (a to z only); "S" runs
// the shell. A non-empty answer becomes the FileName text; a text with no
// "." anywhere gets ".csv". The text is echoed in yellow at column 43 (the
// input row is left as it is, the cursor at its column 1) and the file is
// test-opened, its components looked up case-insensitively when the exact
// name does not exist.
FileStepResult AskFileName(Console& console, RunParameters& parameters);

// AskSecMin: "SecMin? (Y/n)" with the SecMin default at column 47; Enter
// takes the default. SecMin becomes "Y" (flag set) only for exactly "Y",
// otherwise "N". Leaves one empty row below the SecMin row.
void AskSecMin(Console& console, RunParameters& parameters);

// AskConfirmation: "ARE ALL THE DATA OK ? (Y/n)"; true for "Y" or Enter
// (go on), false for "N" (back to the parameter screen).
bool AskConfirmation(Console& console);

// The ".csv" rule: appended when the name has no "." at any position.
std::string WithDefaultSuffix(std::string name);

}  // namespace dravo
