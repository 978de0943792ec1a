// `dravonelle predict`: one calculation, its result in the chosen format.

#include <atomic>
#include <csignal>
#include <new>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "messages/trust_messages.h"
#include "cli/calculation.h"
#include "files/output_file.h"
#include "cli/minimum_trust.h"
#include "cli/predict_options.h"
#include "cli/predict_writers.h"
#include "cli/progress_line.h"
#include "cli/sliced_calculation.h"
#include "cli/site_output.h"
#include "cli/site_runs.h"
#include "messages/sites_messages.h"
#include "predict/stage_clock.h"
#include "predict/thread_run.h"
#include "chart/chart_builder.h"
#include "chart/html_page.h"
#include "printing/cups_printer.h"
#include "report/export_builder.h"
#include "report/export_rows.h"
#include "report/printed_report.h"
#include "text/cp437.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

void Complain(const std::string& message) {
  std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(message).c_str());
}

// Ctrl-C taken: said once, 130. When the watchdog has taken it already, it
// is ending the program; nothing more is done here.
int StoppedByCtrlC() {
  if (!ProgressLine::ClaimStop()) {
    for (;;) pause();
  }
  Complain(DescribeCommandFailure(CommandFailure::Stopped));
  return kExitInterrupted;
}

// The name of the n-th image (from 1) of a chart of several: "chart.png",
// "chart-2.png", ...
std::string ImageName(const std::string& first, std::size_t n) {
  if (n == 1) return first;
  const auto slash = first.find_last_of('/');
  const auto dot = first.find_last_of('.');
  const bool suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = suffix ? first.substr(0, dot) : first;
  return stem + "-" + std::to_string(n) + (suffix ? first.substr(dot) : "");
}

// The chart, or the HTML page holding it.
bool Picture(const ObservingRun& c, const PredictOptions& o, std::string& bytes, std::vector<std::string>& more,
             CalculationFailure& failure) {
  if (o.format == OutputFormat::Html) {
    std::vector<HtmlRowExtra> extras;
    for (std::string& id : ListedBarIds(c)) {
      HtmlRowExtra extra;
      extra.barId = std::move(id);
      extras.push_back(std::move(extra));
    }
    CalculationRows rows(c);
    std::string error;
    bytes = HtmlPage(ExportDataOf(c, ExportRequestOf(o)), rows, BuildChartInput(c, o.altitudeCurves), extras, error);
    if (!error.empty()) failure = {kExitCannotWrite, "the page could not be made: " + error};
    return error.empty();
  }
  const ChartFormat format = o.format == OutputFormat::Svg   ? ChartFormat::Svg
                             : o.format == OutputFormat::Pdf ? ChartFormat::Pdf
                                                             : ChartFormat::Png;
  ChartResult chart = RenderChart(BuildChartInput(c, o.altitudeCurves), format);
  if (!chart.ok()) {
    failure = {kExitCannotWrite, "the chart could not be drawn: " + chart.error};
    return false;
  }
  bytes = std::move(chart.bytes);
  more = std::move(chart.morePngs);
  return true;
}

// The bytes of the chosen format (a long PNG chart's later images in
// `more`), or false with `failure` set.
bool Format(const ObservingRun& c, const PredictOptions& o, std::string& bytes, std::vector<std::string>& more,
            CalculationFailure& failure) {
  switch (o.format) {
    case OutputFormat::Report:
    case OutputFormat::Csv:
    case OutputFormat::Json:
    case OutputFormat::Ics:
      break;  // streamed: ExportWriter, ReportWriter
    case OutputFormat::Html:
    case OutputFormat::Svg:
    case OutputFormat::Pdf:
    case OutputFormat::Png:
      return Picture(c, o, bytes, more, failure);
  }
  return false;
}

// The images of a long PNG chart after the first, beside it; the exit
// status.
int WriteMoreImages(const std::string& first, const std::vector<std::string>& more) {
  for (std::size_t n = 0; n < more.size(); ++n) {
    const std::string name = ImageName(first, n + 2);
    std::string reason;
    const WriteOutcome written =
        WriteOutputWith(name, BytesWriter(more[n]), reason, [] { return ProgressLine::Interrupted(); });
    if (written == WriteOutcome::Stopped) {
      Complain(ChartImagesStopped(ImageName(first, n + 1)));
      return kExitInterrupted;
    }
    if (written == WriteOutcome::Failed) {
      Complain(CannotWrite(name, reason));
      return kExitCannotWrite;
    }
  }
  if (!more.empty()) {
    Complain(ChartImagesWritten(more.size() + 1, first, ImageName(first, more.size() + 1)));
  }
  return kExitOk;
}

// --print: the report to the CUPS printer; false with the failure told.
bool PrintReport(const std::vector<ObservingRun>& runs, const PredictOptions& o) {
  CupsPrinter printer(o.printer.value_or(""));
  printer.SetPrinterWidth(kPrinterWidth);
  const PrintFailure printed =
      printer.Print(AsksForSites(o) ? SitesReportText(runs, ReportOf) : ReportOf(runs.front()));
  if (printed.kind == PrintFailureKind::None) return true;
  Complain(DescribePrintFailure(printed));
  return false;
}

// The bytes of a format made whole (the report, a chart, the page); a chart
// of several images to standard output goes as one image after another.
bool FormattedBytes(const ObservingRun& run, const PredictOptions& o, std::string& bytes,
                    std::vector<std::string>& more, CalculationFailure& failure) {
  if (!Format(run, o, bytes, more, failure)) return false;
  if (!more.empty() && !(o.output && *o.output != "-")) {
    // Several images one after the other, each a whole PNG file.
    for (const std::string& image : more) bytes += image;
    Complain(ChartImagesOneAfterAnother(more.size() + 1));
    more.clear();
  }
  return true;
}

// Tells each site's stars whose elements are old, on standard error.
void TellStaleStars(const std::vector<ObservingRun>& runs) {
  for (const ObservingRun& run : runs) {
    const std::string stale = DescribeStaleStars(run);
    if (!stale.empty()) Complain(run.site.empty() ? stale : ForSite(run.site, stale));
  }
}

// The writer of the format asked: an export streamed (from `sliced` when it
// is made in slices; a calendar that cannot be made leaves its reason in
// `refusal`), the report, or the whole `bytes` of a chart or page with the
// images after the first in `more`. False with `failure` set when the
// bytes cannot be made.
bool WriterFor(const std::vector<ObservingRun>& runs, SlicedRun* sliced, const PredictOptions& o,
               std::string& bytes, std::vector<std::string>& more, std::string& refusal,
               CalculationFailure& failure, OutputWriter& writer) {
  if (IsExport(o.format)) {
    writer = ExportWriter(runs, sliced, o, refusal);
  } else if (o.format == OutputFormat::Report) {
    writer = ReportWriter(runs, o);
  } else {
    if (!FormattedBytes(runs.front(), o, bytes, more, failure)) return false;
    writer = BytesWriter(bytes);
  }
  return true;
}

// The exit status of a write that ended as `written` (kExitOk when it was
// made), with the failure told: `output` names the output as the user
// reads it.
int WriteStatus(WriteOutcome written, const std::string& reason, const SlicedRun* sliced,
                const std::string& output) {
  if (written == WriteOutcome::Failed && sliced && sliced->Failed()) {
    Complain(reason);  // a slice that could not be made, as the calculation's failure
    return kExitBadData;
  }
  if (written == WriteOutcome::Stopped) {
    return StoppedByCtrlC();
  }
  if (written == WriteOutcome::Failed) {
    Complain(CannotWrite(output, reason));
    return kExitCannotWrite;
  }
  return kExitOk;
}

int RunPredictUnguarded(const PredictOptions& o) {
  // A file size limit (ulimit -f) makes a write fail with EFBIG, told as
  // any failure to write, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  CalculationFailure failure;
  ProgressLine progress(o.quiet);
  // An export of more minima than a slice holds is made in slices while it
  // is written (`sliced`); everything else whole.
  std::unique_ptr<SlicedRun> sliced;
  std::optional<std::vector<ObservingRun>> calculation =
      IsExport(o.format) ? CalculateExport(o, sliced, failure, &progress)
                         : CalculateAsked(o, o.format == OutputFormat::Report, failure, &progress);
  progress.Erase();
  if (ProgressLine::Interrupted()) {
    return StoppedByCtrlC();
  }
  if (!calculation) {
    Complain(failure.message);
    return failure.status;
  }
  if (!o.quiet) TellStaleStars(*calculation);
  if (o.print) {
    if (!PrintReport(*calculation, o)) return kExitUnavailable;
    if (!o.output) return kExitOk;
  }
  std::string bytes, refusal;
  std::vector<std::string> more;
  OutputWriter writer;
  if (!WriterFor(*calculation, sliced.get(), o, bytes, more, refusal, failure, writer)) {
    Complain(failure.message);
    return failure.status;
  }
  if (ProgressLine::Interrupted()) {
    return StoppedByCtrlC();
  }
  progress.Stage(o.output && *o.output != "-" ? "Writing " + ShownValue(*o.output) + "..." : "Writing the output...");
  std::string reason;
  const bool toFile = o.output && *o.output != "-";
  const WriteOutcome written =
      toFile ? WriteOutputWith(*o.output, writer, reason, [] { return ProgressLine::Interrupted(); })
             : writer(STDOUT_FILENO, reason, {});
  progress.Erase();
  MarkStage("written");
  if (!refusal.empty()) {
    Complain(CannotMake(MadeOutput::Calendar, refusal));
    return kExitInternal;
  }
  const int status = WriteStatus(written, reason, sliced.get(),
                                 toFile ? *o.output : std::string("standard output"));
  if (status != kExitOk) return status;
  // The output is in place: a Ctrl-C from now on ends nothing.
  ProgressLine::ClaimStop();
  for (ObservingRun& run : *calculation) ReleaseTables(run, static_cast<unsigned>(o.jobs));
  if (sliced) sliced->ReleaseLast();
  return toFile ? WriteMoreImages(*o.output, more) : kExitOk;
}

// Told once a run: the threads the system would not start.
void TellThreadShortfall(unsigned asked, unsigned started) {
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  Complain("only " + std::to_string(started) + " of the " + std::to_string(asked) +
           " threads asked for could be started; going on with " + std::to_string(started));
}

// DRAVO_STAGE_TIMES set: each stage's wall time to standard error, for
// whoever tunes the calculation.
void TellStageTimes() {
  TakeStages([](const char* name, double seconds, std::size_t marks) {
    std::fprintf(stderr, "stage %-18s %9.3f s  (%zu)\n", name, seconds, marks);
  });
}

}  // namespace

int RunPredict(const PredictOptions& o) {
  SetThreadShortfallHandler(TellThreadShortfall);
  MarkStage("options");
  try {
    const int status = RunPredictUnguarded(o);
    MarkStage("torn down");
    TellStageTimes();
    return status;
  } catch (const std::bad_alloc&) {
    // What did not fit is named where it is known; this is the rest (the
    // output being made, mostly). Nothing was written.
    Complain("the output does not fit in the memory there is; no file was written");
    return kExitInternal;
  }
}

}  // namespace dravo
