// `dravonelle predict`: one calculation, its result in the chosen format.

#include <csignal>
#include <cstdio>
#include <string>

#include "messages/describe_failure.h"
#include "cli/calculation.h"
#include "cli/chart_builder.h"
#include "cli/export_builder.h"
#include "cli/output_file.h"
#include "cli/predict_options.h"
#include "cli/progress_line.h"
#include "printing/cups_printer.h"
#include "report/printed_report.h"
#include "text/cp437.h"

namespace dravo {
namespace {

void Complain(const std::string& message) {
  std::fprintf(stderr, "dravonelle: %s\n", message.c_str());
}

// The printed report of the calculation, code page 437.
std::string ReportOf(const Calculation& c) {
  const ReportParameters shown = ReportParametersOf(c.parameters);
  ReportData data{shown, c.table, c.firstIndex};
  if (!c.offsetMinutes.empty()) data.offsetMinutes = &c.offsetMinutes;
  return ReportText(data);
}

// The bytes of the chosen format, or false with `failure` set.
bool Format(const Calculation& c, const PredictOptions& o, std::string& bytes, CalculationFailure& failure) {
  switch (o.format) {
    case OutputFormat::Report: {
      const std::string text = ReportOf(c);
      bytes = o.encoding == ReportEncoding::Cp437 ? text : Cp437ToUtf8(text, /*keepLineEnds=*/true);
      return true;
    }
    case OutputFormat::Csv:
      bytes = CsvText(BuildExportData(c, o));
      return true;
    case OutputFormat::Json:
      bytes = JsonText(BuildExportData(c, o), o.compact);
      return true;
    case OutputFormat::Ics: {
      std::string error;
      bytes = IcsText(BuildExportData(c, o), error);
      if (!error.empty()) {
        failure = {kExitInternal, "the calendar could not be made: " + error};
        return false;
      }
      return true;
    }
    case OutputFormat::Svg:
    case OutputFormat::Pdf:
    case OutputFormat::Png: {
      const ChartFormat format = o.format == OutputFormat::Svg   ? ChartFormat::Svg
                                 : o.format == OutputFormat::Pdf ? ChartFormat::Pdf
                                                                 : ChartFormat::Png;
      const ChartResult chart = RenderChart(BuildChartInput(c), format);
      if (!chart.ok()) {
        failure = {kExitCannotWrite, "the chart could not be drawn: " + chart.error};
        return false;
      }
      bytes = chart.bytes;
      return true;
    }
  }
  return false;
}

}  // namespace

int RunPredict(const PredictOptions& o) {
  // A file size limit (ulimit -f) makes a write fail with EFBIG, told as
  // any failure to write, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  CalculationFailure failure;
  ProgressLine progress(o.quiet);
  const std::optional<Calculation> calculation = Calculate(o, failure, &progress);
  progress.Erase();
  if (ProgressLine::Interrupted()) {
    Complain("stopped (Ctrl-C); nothing was written");
    return kExitInterrupted;
  }
  if (!calculation) {
    Complain(failure.message);
    return failure.status;
  }
  if (o.print) {
    CupsPrinter printer(o.printer.value_or(""));
    printer.SetPrinterWidth(kPrinterWidth);
    const PrintFailure printed = printer.Print(ReportOf(*calculation));
    if (printed.kind != PrintFailureKind::None) {
      Complain(DescribePrintFailure(printed));
      return kExitUnavailable;
    }
    if (!o.output) return kExitOk;
  }
  std::string bytes;
  if (!Format(*calculation, o, bytes, failure)) {
    Complain(failure.message);
    return failure.status;
  }
  if (ProgressLine::Interrupted()) {
    Complain("stopped (Ctrl-C); nothing was written");
    return kExitInterrupted;
  }
  std::string reason;
  if (o.output && *o.output != "-") {
    const WriteOutcome written = WriteOutputFile(*o.output, bytes, reason, [] { return ProgressLine::Interrupted(); });
    if (written == WriteOutcome::Stopped) {
      Complain("stopped (Ctrl-C); nothing was written");
      return kExitInterrupted;
    }
    if (written == WriteOutcome::Failed) {
      Complain("cannot write " + *o.output + ": " + reason);
      return kExitCannotWrite;
    }
  } else if (!WriteStandardOutput(bytes, reason)) {
    Complain("cannot write standard output: " + reason);
    return kExitCannotWrite;
  }
  return kExitOk;
}

}  // namespace dravo
