#include "app/parameter_entry.h"

#include <cmath>
#include <optional>

#include "app/console/console.h"
#include "app/failure_messages.h"
#include "astro/sexagesimal.h"
#include "files/value_of_text.h"
#include "text/ascii.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// Colours of the parameter screen, by role.
constexpr int kScreenBackground = kBlue;
constexpr int kLabelColour = kBrightWhite;
constexpr int kHintColour = kLightGrey;  // hints, defaults and typing
constexpr int kAcceptedColour = kYellow;
constexpr int kEraseColour = kBlue;      // blanks written blue on blue

// Blanks that erase a shown default, and a whole row (80 blanks followed by
// a line end take exactly one row).
constexpr std::string_view kBlanks20 = "                    ";
const std::string kBlanks80(80, ' ');

constexpr int kFileNameEchoColumn = 43;
constexpr int kSecMinEchoColumn = 47;
constexpr int kConfirmationEchoColumn = 30;
constexpr int kYearEraseColumn = 16;

enum class Conversion {
  Sexagesimal,  // DDD.MMSS number and its decimal degrees
  Integer,      // 16-bit signed integer, halves to even
  Real,         // double, degrees
};

enum class RepeatRule { None, TwoCharacters, EmptyGoesBackToDay };

struct FieldForm {
  std::string_view label;
  std::string_view hint;
  int echoColumn;
  Conversion conversion;
  RepeatRule repeat;
  std::string RunParameters::*text;
  double RunParameters::*real;     // Sexagesimal: the typed number; Real: the value
  double RunParameters::*degrees;  // Sexagesimal only
  int16_t RunParameters::*integer; // Integer only
};

// Labels and hints exactly as shown, trailing blanks included; the echo
// column is where the default begins (label + hint + 1).
const FieldForm kFields[] = {
    {"LONGITUDE? (DD.MMSS) ", "(Degrees west of Greenwich)   ", 52, Conversion::Sexagesimal,
     RepeatRule::None, &RunParameters::LongitudeText, &RunParameters::Longitude,
     &RunParameters::LongitudeDegrees, nullptr},
    {"LATITUDE? (DD.MMSS) ", "(Degrees north of equator)   ", 50, Conversion::Sexagesimal,
     RepeatRule::None, &RunParameters::LatitudeText, &RunParameters::Latitude,
     &RunParameters::LatitudeDegrees, nullptr},
    {"TIME ZONE? ", "(Hours behind GMT: PDT=7, PST=8)   ", 47, Conversion::Integer, RepeatRule::None,
     &RunParameters::TimeZoneText, nullptr, nullptr, &RunParameters::TimeZone},
    {"YEAR? (YYYY)   ", "", 16, Conversion::Integer, RepeatRule::TwoCharacters,
     &RunParameters::YearText, nullptr, nullptr, &RunParameters::Year},
    {"MONTH? ", "(Jan=1, Dec=12)   ", 26, Conversion::Integer, RepeatRule::None,
     &RunParameters::MonthText, nullptr, nullptr, &RunParameters::Month},
    {"DAY? ", "(First or evening date)   ", 32, Conversion::Integer, RepeatRule::None,
     &RunParameters::DayText, nullptr, nullptr, &RunParameters::Day},
    {"NUMDAYS? ", "(Days to calculate?)   ", 33, Conversion::Integer, RepeatRule::EmptyGoesBackToDay,
     &RunParameters::NumdaysText, nullptr, nullptr, &RunParameters::Numdays},
    {"MaxSun? ", "(Maximum Sun altitude, below horizon?)   ", 50, Conversion::Real,
     RepeatRule::EmptyGoesBackToDay, &RunParameters::MaxSunText, &RunParameters::MaxSun, nullptr,
     nullptr},
    {"MinStar? ", "(Minimum star altitude, above horizon?)   ", 52, Conversion::Real,
     RepeatRule::EmptyGoesBackToDay, &RunParameters::MinStarText, &RunParameters::MinStar, nullptr,
     nullptr},
};

const FieldForm& FormOf(Field field) { return kFields[static_cast<int>(field)]; }

// The numbers one text gives a field, or the refusal text when it gives
// none that the field can hold.
struct Converted {
  std::string_view refusal;  // empty when the text is taken
  double real = 0;
  double degrees = 0;
  int16_t integer = 0;
};

Converted Convert(const FieldForm& form, const std::string& text) {
  Converted out;
  const std::optional<double> value = ValueOfText(text);
  if (!value) {
    out.refusal = kNumberOverflowText;
    return out;
  }
  switch (form.conversion) {
    case Conversion::Sexagesimal: {
      double packed = *value;  // handed back unchanged by DmsToDecimal
      double decimal = 0, whole = 0, minutes = 0, seconds = 0;
      DmsToDecimal(packed, decimal, whole, minutes, seconds);
      if (!std::isfinite(decimal)) {
        out.refusal = kNumberOverflowText;
        return out;
      }
      out.real = *value;
      out.degrees = decimal;
      break;
    }
    case Conversion::Integer: {
      const std::optional<int16_t> rounded = RoundToInteger(*value);
      if (!rounded) {
        out.refusal = kIntegerOverflowText;
        return out;
      }
      out.integer = *rounded;
      break;
    }
    case Conversion::Real:
      out.real = *value;
      break;
  }
  return out;
}

void Store(const FieldForm& form, const Converted& value, RunParameters& parameters) {
  switch (form.conversion) {
    case Conversion::Sexagesimal:
      parameters.*form.real = value.real;
      parameters.*form.degrees = value.degrees;
      break;
    case Conversion::Integer:
      parameters.*form.integer = value.integer;
      break;
    case Conversion::Real:
      parameters.*form.real = value.real;
      break;
  }
}

void WritePrompt(Console& console, const FieldForm& form, const std::string& text) {
  console.SetColors(kLabelColour, kScreenBackground);
  console.WriteText(form.label);
  console.SetColors(kHintColour, kScreenBackground);
  if (!form.hint.empty()) console.WriteText(form.hint);
  console.WriteLine(text);
}

// Key text for the echo: Enter shows nothing.
std::string_view Shown(const std::string& key) {
  return (!key.empty() && key[0] == kEnter) ? std::string_view{} : std::string_view{key};
}

// The yes/no echo: the default erased, the key in yellow, on the row above
// the cursor.
void EchoKey(Console& console, int column, std::string_view text) {
  console.MoveCursor(console.CursorRow() - 1, column);
  console.SetColors(kEraseColour, kScreenBackground);
  console.WriteLine(kBlanks20);
  console.MoveCursor(console.CursorRow() - 1, column);
  console.SetColors(kAcceptedColour, kScreenBackground);
  console.WriteLine(text);
}

}  // namespace

std::string WithDefaultSuffix(std::string name) {
  if (name.find('.') == std::string::npos) name += ".csv";
  return name;
}

void EchoValue(Console& console, int column, std::string_view text) {
  console.MoveCursor(console.CursorRow() - 2, column);
  console.SetColors(kEraseColour, kScreenBackground);
  console.WriteLine(kBlanks20);
  console.MoveCursor(console.CursorRow() - 1, column);
  console.SetColors(kAcceptedColour, kScreenBackground);
  console.WriteLine(text);
  console.SetColors(kEraseColour, kScreenBackground);
  console.WriteLine(kBlanks80);
  console.MoveCursor(console.CursorRow() - 1, 1);
}

FieldOutcome AskField(Console& console, RunParameters& parameters, Field field) {
  const FieldForm& form = FormOf(field);
  std::string& text = parameters.*form.text;
  for (;;) {
    WritePrompt(console, form, text);
    for (;;) {
      const std::string answer = console.ReadAnswer();
      if (form.repeat == RepeatRule::TwoCharacters && answer.size() == 2) {
        // Erase the default and the answer; ask again on the same row. The
        // colours stay light grey on blue, so the blanks show as background.
        console.MoveCursor(console.CursorRow() - 2, kYearEraseColumn);
        console.WriteLine(kBlanks20);
        console.WriteLine(kBlanks20);
        console.MoveCursor(console.CursorRow() - 2, 1);
        break;  // from the label again
      }
      if (form.repeat == RepeatRule::EmptyGoesBackToDay && answer.empty() && text.empty()) {
        return FieldOutcome::BackToDay;
      }
      const std::string& candidate = answer.empty() ? text : answer;
      const Converted value = Convert(form, candidate);
      if (!value.refusal.empty()) {
        // Like "Redo from start": a line in the prompt's colours, then the
        // answer is read again from "? " on the next row.
        console.WriteLine(value.refusal);
        continue;
      }
      if (!answer.empty()) text = answer;
      EchoValue(console, form.echoColumn, text);
      Store(form, value, parameters);
      return FieldOutcome::Accepted;
    }
  }
}

void AskParameterFields(Console& console, RunParameters& parameters) {
  constexpr int kFieldCount = static_cast<int>(Field::MinStar) + 1;
  for (int i = 0; i < kFieldCount;) {
    if (AskField(console, parameters, static_cast<Field>(i)) == FieldOutcome::BackToDay) {
      i = static_cast<int>(Field::Day);
    } else {
      ++i;
    }
  }
}

FileStepResult AskFileName(Console& console, RunParameters& parameters) {
  console.SetColors(kLabelColour, kScreenBackground);
  console.WriteText("FILENAME OF STAR DATA? ");
  console.SetColors(kHintColour, kScreenBackground);
  console.WriteToNextZone("(S for SHELL) ");
  console.WriteLine(parameters.FileName);

  const std::string answer = AsciiUpper(console.ReadAnswer());
  FileStepResult result;
  if (answer == "S") {
    result.step = console.RunShell() ? FileStep::ShellUsed : FileStep::ShellFailed;
    return result;
  }
  if (!answer.empty()) parameters.FileName = answer;
  parameters.FileName = WithDefaultSuffix(parameters.FileName);

  // The echo's first two steps only: the input row stays, and the cursor is
  // at its column 1 for what comes next.
  console.MoveCursor(console.CursorRow() - 2, kFileNameEchoColumn);
  console.SetColors(kEraseColour, kScreenBackground);
  console.WriteLine(kBlanks20);
  console.MoveCursor(console.CursorRow() - 1, kFileNameEchoColumn);
  console.SetColors(kAcceptedColour, kScreenBackground);
  console.WriteLine(parameters.FileName);

  // Not in the working folder: the user's and the installed data folders.
  // Typed text is code page 437, names on disk are UTF-8: the name is looked
  // up in UTF-8 (ÉTOILES is found as étoiles.csv), shown and saved as typed.
  result.lookup = CheckStarFileForReading(Cp437ToUtf8(parameters.FileName));
  if (result.lookup.check == FileCheck::Passed) {
    result.step = FileStep::CheckPassed;
    parameters.FilePath = result.lookup.path;
  } else {
    result.step = FileStep::CheckFailed;
  }
  return result;
}

void AskSecMin(Console& console, RunParameters& parameters) {
  console.SetColors(kLabelColour, kScreenBackground);
  console.WriteText("SecMin? (Y/n)");
  console.SetColors(kHintColour, kScreenBackground);
  console.WriteText(" (Print secondary minimum too?)  ");
  console.WriteLine(parameters.SecMinText);

  std::string key = AskKey(console);
  if (!key.empty() && key[0] == kEnter) key = parameters.SecMinText;
  EchoKey(console, kSecMinEchoColumn, key);

  parameters.SecMin = key == "Y";
  parameters.SecMinText.assign(1, parameters.SecMin ? 'Y' : 'N');

  console.SetColors(kEraseColour, kScreenBackground);
  console.WriteLine(kBlanks80);
  console.MoveCursor(console.CursorRow() - 1, 1);
  console.WriteLine();
}

bool AskConfirmation(Console& console) {
  console.SetColors(kLabelColour, kScreenBackground);
  console.WriteLine("ARE ALL THE DATA OK ? (Y/n)");
  const std::string key = AskKey(console);
  EchoKey(console, kConfirmationEchoColumn, Shown(key));
  return key != "N";
}

}  // namespace dravo

namespace dravo {

std::optional<std::string_view> SetFieldText(RunParameters& parameters, Field field,
                                             const std::string& text) {
  const FieldForm& form = FormOf(field);
  const Converted value = Convert(form, text);
  if (!value.refusal.empty()) return value.refusal;
  parameters.*form.text = text;
  Store(form, value, parameters);
  return std::nullopt;
}

}  // namespace dravo
