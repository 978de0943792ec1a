#include "app/parameter_entry.h"

#include <iterator>
#include <optional>

#include "app/console/console.h"
#include "app/failure_messages.h"
#include "messages/describe_failure.h"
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

enum class RepeatRule { None, TwoCharacters, EmptyGoesBackToDay };

// How a field is asked; what its text means is the session's (FieldText,
// SetFieldText).
struct FieldForm {
  std::string_view label;
  std::string_view hint;
  int echoColumn;
  RepeatRule repeat;
};

// Labels and hints exactly as shown, trailing blanks included; the echo
// column is where the default begins (label + hint + 1). In the order of
// Field.
const FieldForm kFields[] = {
    {"LONGITUDE? (DD.MMSS) ", "(Degrees west of Greenwich)   ", 52, RepeatRule::None},
    {"LATITUDE? (DD.MMSS) ", "(Degrees north of equator)   ", 50, RepeatRule::None},
    {"TIME ZONE? ", "(Hours behind GMT: PDT=7, PST=8)   ", 47, RepeatRule::None},
    {"YEAR? (YYYY)   ", "", 16, RepeatRule::TwoCharacters},
    {"MONTH? ", "(Jan=1, Dec=12)   ", 26, RepeatRule::None},
    {"DAY? ", "(First or evening date)   ", 32, RepeatRule::None},
    {"NUMDAYS? ", "(Days to calculate?)   ", 33, RepeatRule::EmptyGoesBackToDay},
    {"MaxSun? ", "(Maximum Sun altitude, below horizon?)   ", 50, RepeatRule::EmptyGoesBackToDay},
    {"MinStar? ", "(Minimum star altitude, above horizon?)   ", 52, RepeatRule::EmptyGoesBackToDay},
};
static_assert(std::size(kFields) == kFieldCount);

const FieldForm& FormOf(Field field) { return kFields[static_cast<int>(field)]; }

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
  const std::string& text = FieldText(parameters, field);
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
      const std::string candidate = answer.empty() ? text : answer;
      if (const std::optional<FieldRefusal> refusal = FieldRefusalOf(field, candidate)) {
        // Like "Redo from start": a line in the prompt's colours, then the
        // answer is read again from "? " on the next row.
        console.WriteLine(FieldRefusalText(*refusal));
        continue;
      }
      EchoValue(console, form.echoColumn, candidate);
      SetFieldText(parameters, field, candidate);
      return FieldOutcome::Accepted;
    }
  }
}

void AskParameterFields(Console& console, RunParameters& parameters) {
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
