#include "app/program_flow.h"

#include <optional>

#include "app/calculation_watch.h"
#include "app/console/console.h"
#include "app/failure_messages.h"
#include "app/furniture.h"
#include "app/listing_screen.h"
#include "app/messages/describe_failure.h"
#include "app/parameter_entry.h"
#include "files/star_file.h"
#include "files/value_of_text.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"
#include "printing/printer.h"
#include "report/number_text.h"
#include "report/printed_report.h"

namespace dravo {
namespace {

constexpr int kExitNormal = 0;

constexpr std::string_view kAgainQuestion = "FINISHED!  Do you want another calculation (Y/n)?";
constexpr std::string_view kPrintingNote = "Printing...";
constexpr std::string_view kGoodbye = "Bye for now!!  Click the X to close the window.";

int16_t DatePart(const std::string& today, std::size_t first, std::size_t count) {
  const std::string part = first < today.size() ? today.substr(first, count) : std::string();
  const std::optional<double> value = ValueOfText(part);
  const std::optional<int16_t> rounded = value ? RoundToInteger(*value) : std::nullopt;
  return rounded.value_or(0);
}

// The last `count` characters of `text` (all of it when shorter).
std::string LastCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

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

// The calculation: the star file read, the search, the ordering and the
// local times, watched: a long one shows its progress and Esc stops it. A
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
  SearchInputs inputs = SearchInputsOf(parameters);
  PredictionResult prediction = PredictMinima(inputs, stars.table, &watch);
  watch.ClearStatus();
  // A year below 1000 comes back as year + 1900 and is used so from here on.
  parameters.Year = inputs.Year;
  if (!prediction.ok) {
    if (prediction.error.failure == SearchFailure::Cancelled) {
      ShowStopped(console);
    } else {
      ShowFailure(console, SearchMessage(DescribeSearchError(prediction.error, parameters.FileName)));
    }
    return std::nullopt;
  }
  Calculation calculation;
  calculation.table = std::move(prediction.table);
  SortEventsByTime(calculation.table);
  calculation.firstIndex = FindFirstIndex(calculation.table, prediction.window.WindowStart);
  FillLocalTimes(calculation.table, calculation.firstIndex, parameters.TimeZone);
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

void SetStartDate(RunParameters& parameters, const std::string& today) {
  const int16_t year = DatePart(today, 6, 4);
  const int16_t month = DatePart(today, 0, 2);
  const int16_t day = DatePart(today, 3, 2);
  parameters.YearText = LastCharacters(NumberText(static_cast<long long>(year)), 4);
  parameters.MonthText = NumberText(static_cast<long long>(month));
  parameters.DayText = NumberText(static_cast<long long>(day));
  parameters.Year = year;
  parameters.Month = month;
  parameters.Day = day;
}

SettingsTexts SettingsOf(const RunParameters& parameters) {
  SettingsTexts texts;
  texts[kSettingLongitude] = parameters.LongitudeText;
  texts[kSettingLatitude] = parameters.LatitudeText;
  texts[kSettingTimeZone] = parameters.TimeZoneText;
  texts[kSettingNumdays] = parameters.NumdaysText;
  texts[kSettingMaxSun] = parameters.MaxSunText;
  texts[kSettingMinStar] = parameters.MinStarText;
  texts[kSettingFileName] = parameters.FileName;
  texts[kSettingSecMin] = parameters.SecMinText;
  return texts;
}

void ApplySettings(const SettingsTexts& texts, RunParameters& parameters) {
  parameters.LongitudeText = texts[kSettingLongitude];
  parameters.LatitudeText = texts[kSettingLatitude];
  parameters.TimeZoneText = texts[kSettingTimeZone];
  parameters.NumdaysText = texts[kSettingNumdays];
  parameters.MaxSunText = texts[kSettingMaxSun];
  parameters.MinStarText = texts[kSettingMinStar];
  parameters.FileName = texts[kSettingFileName];
  parameters.SecMinText = texts[kSettingSecMin];
}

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
  return kExitNormal;
}

}  // namespace dravo
