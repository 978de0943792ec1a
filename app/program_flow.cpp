#include "app/program_flow.h"

#include <optional>

#include "app/calculation_watch.h"
#include "app/console/console.h"
#include "app/dialogue_exit_statuses.h"
#include "app/failure_messages.h"
#include "app/furniture.h"
#include "app/listing_screen.h"
#include "app/parameter_entry.h"
#include "messages/describe_failure.h"
#include "files/star_file.h"
#include "printing/printer.h"
#include "report/printed_report.h"
#include "session/observing_run.h"
#include "session/run_settings.h"

namespace dravo {
namespace {

constexpr std::string_view kAgainQuestion = "FINISHED!  Do you want another calculation (Y/n)?";
constexpr std::string_view kPrintingNote = "Printing...";
constexpr std::string_view kGoodbye = "Bye for now!!  Click the X to close the window.";

// How the file step ended.
enum class FileStepEnd { StartOver, Passed };

// The star file's name: asked again after every failed check (the failure
// shown first) until a check passes or the shell has been used.
FileStepEnd RunFileStep(Console& console, RunParameters& parameters) {
  for (;;) {
    const FileStepResult result = AskFileName(console, parameters);
    switch (result.step) {
      case FileStep::CheckPassed:
        return FileStepEnd::Passed;
      case FileStep::ShellUsed:
        console.WriteLine();
        return FileStepEnd::StartOver;
      case FileStep::ShellFailed:
      case FileStep::CheckFailed: {
        // The failure is told, then the prompt is written again.
        console.SetColors(kLightRed, kBlack);
        const std::optional<FailureMessage> message =
            result.step == FileStep::CheckFailed
                ? FileCheckMessage(result.lookup)
                : std::optional<FailureMessage>(ShellMessage(console.ShellFailure()));
        if (message) ShowFailure(console, *message);
        console.SetColors(kLightGrey, kBlue);
        console.WriteLine();
        break;
      }
    }
  }
}

struct Calculation {
  EventTable table;
  std::size_t firstIndex = 1;
};

// The calculation: the star file read, then the observing calculation (the
// search, the order and the local times in the dialogue's whole hours),
// watched: a long one shows its progress and Esc stops it. A
// failure or a stop is shown and nullopt returned.
std::optional<Calculation> Calculate(Console& console, RunParameters& parameters) {
  CalculationWatch watch(console, console.CursorRow());
  StarFileResult stars = ReadStarFile(parameters.FilePath, parameters.FileName, &watch);
  watch.ClearStatus();
  if (!stars.ok) {
    if (stars.error.failure == ReadFailure::Cancelled) {
      ShowStopped(console);
    } else {
      ShowFailure(console, StarFileMessage(DescribeStarFileError(stars.error)));
    }
    return std::nullopt;
  }
  ObservingInputs inputs;
  inputs.parameters = parameters;
  inputs.zone = ZoneRule::WholeHours(parameters.TimeZone);
  inputs.stars = std::move(stars.table);
  inputs.starFileShown = parameters.FileName;
  ObservingOutcome outcome = RunObserving(std::move(inputs), &watch);
  watch.ClearStatus();
  // A year below 1000 comes back as year + 1900 and is used so from here on.
  parameters.Year = outcome.run.parameters.Year;
  if (!outcome.ok) {
    if (outcome.error.failure == SearchFailure::Cancelled) {
      ShowStopped(console);
    } else {
      ShowFailure(console, SearchMessage(DescribeSearchError(outcome.error, parameters.FileName)));
    }
    return std::nullopt;
  }
  Calculation calculation;
  calculation.table = std::move(outcome.run.table);
  calculation.firstIndex = outcome.run.firstIndex;
  return calculation;
}

// The report to the printer, with "Printing..." on the screen (and the
// answer just typed) while the printer has it; the note is taken away
// afterwards, so the screen goes on as if it had never been there.
PrintFailure PrintWithNote(Console& console, Printer& printer, const std::string& report) {
  const ScreenModel kept = console.Screen();
  console.SetColors(kLightGrey, kBlue);
  console.WriteText(kPrintingNote);
  console.Show();
  PrintFailure failure = printer.Print(report);
  console.RestoreScreen(kept);
  return failure;
}

// The last question, "another calculation?", with its answer: true for
// another calculation ("Y" or Enter).
bool AskAgain(Console& console) {
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine();
  console.WriteLine(kAgainQuestion);
  const std::string key = AskKey(console);
  return key == "Y" || (!key.empty() && key[0] == kEnter);
}

}  // namespace

int RunProgram(Console& console, Printer& printer, const std::string& settingsPath) {
  // Start-up: the built-in defaults, then whatever the settings file gives
  // (a failed load is silent and keeps the rest), today's date.
  RunParameters parameters;
  SettingsTexts texts = SettingsOf(parameters);
  LoadSettings(settingsPath, texts);
  ApplySettings(texts, parameters);
  SetStartDate(parameters, console.TodayDate());
  printer.SetPrinterWidth(kPrinterWidth);
  IntroScreen(console);

  for (;;) {
    // Parameter entry and the file step; the shell, "N" at the
    // confirmation and a failed calculation start the screen over.
    ParameterScreenHeader(console);
    AskParameterFields(console, parameters);
    if (RunFileStep(console, parameters) == FileStepEnd::StartOver) continue;
    AskSecMin(console, parameters);
    if (!AskConfirmation(console)) continue;

    const std::optional<Calculation> calculation = Calculate(console, parameters);
    if (!calculation) continue;

    const ReportParameters shown = ReportParametersOf(parameters);
    const ReportData data{shown, calculation->table, calculation->firstIndex};
    if (ShowResults(console, data)) {
      const PrintFailure failure = PrintWithNote(console, printer, ReportText(data));
      if (failure.kind != PrintFailureKind::None) {
        ShowFailure(console, PrinterMessage(DescribePrintFailure(failure)));
      }
    }

    std::string reason;
    if (!SaveSettings(settingsPath, SettingsOf(parameters), reason)) {
      ShowFailure(console, SettingsSaveMessage(settingsPath, reason));
    }

    if (!AskAgain(console)) break;
  }
  console.WriteLine();
  console.WriteLine(kGoodbye);
  return kDialogueExitNormal;
}

}  // namespace dravo
