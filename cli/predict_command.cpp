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
#include "cli/progress_line.h"
#include "cli/sliced_calculation.h"
#include "cli/site_output.h"
#include "cli/site_runs.h"
#include "messages/sites_messages.h"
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

// The header's zone and the lines that mark its offset changes, for a zone
// that is no whole number of hours behind UT: "+05:30", or
// "Europe/Prague, CEST/CET" with the abbreviations the window sees.
void ZoneLines(const ZoneRule& zone, const SearchWindow& window, ReportData& data) {
  const std::vector<ZoneChange> changes = zone.ChangesBetween(window.WindowStart, window.WindowEnd);
  const std::string first = zone.AbbreviationAt(window.WindowStart);
  if (first.empty()) {
    data.zoneText = OffsetText(zone.OffsetMinutesAt(window.WindowStart));
    return;
  }
  std::vector<std::string> seen = {first};
  for (const ZoneChange& change : changes) {
    if (std::find(seen.begin(), seen.end(), change.abbreviationAfter) == seen.end()) {
      seen.push_back(change.abbreviationAfter);
    }
    std::string text = "Time zone = " + OffsetText(change.offsetAfter);
    if (!change.abbreviationAfter.empty()) text += " (" + change.abbreviationAfter + ")";
    text += " from " + SpreadsheetText(ExportTimeOf(change.reducedJd, 0)) + " UT";
    data.offsetChanges.push_back({change.reducedJd, text});
  }
  data.zoneText = zone.Name() + ",";
  for (std::size_t k = 0; k < seen.size(); ++k) data.zoneText += (k == 0 ? " " : "/") + seen[k];
}

// The printed report's data of the calculation.
ReportData ReportDataOf(const ObservingRun& c, const ReportParameters& shown) {
  ReportData data{shown, c.table, c.firstIndex};
  if (!c.offsetMinutes.empty()) {
    data.offsetMinutes = &c.offsetMinutes;
    ZoneLines(c.zone, c.window, data);
  }
  return data;
}

// The printed report of the calculation, code page 437.
std::string ReportOf(const ObservingRun& c) {
  const ReportParameters shown = ReportParametersOf(c.parameters);
  return ReportText(ReportDataOf(c, shown));
}

// An export's bytes into a file descriptor through a buffer of 1 MiB, the
// stop test asked before each block; after a failure or a stop everything
// is dropped.
class DescriptorSink final : public ExportSink {
 public:
  DescriptorSink(int fd, const std::function<bool()>& stopped) : fd_(fd), stopped_(stopped) {
    buffer_.reserve(kBuffer);
  }
  void Write(std::string_view bytes) override {
    if (outcome_ != WriteOutcome::Written) return;
    buffer_.append(bytes);
    if (buffer_.size() >= kBuffer) Flush();
  }
  // Writes what is held: how the whole went, with Reason() when it failed.
  WriteOutcome Flush() {
    if (outcome_ == WriteOutcome::Written && stopped_ && stopped_()) outcome_ = WriteOutcome::Stopped;
    std::size_t done = 0;
    while (outcome_ == WriteOutcome::Written && done < buffer_.size()) {
      const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason_ = std::strerror(errno);
        outcome_ = WriteOutcome::Failed;
      }
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return outcome_;
  }
  const std::string& Reason() const { return reason_; }
  // Whether the bytes still go (no failure, no stop yet).
  bool Going() const { return outcome_ == WriteOutcome::Written; }

 private:
  static constexpr std::size_t kBuffer = std::size_t{1} << 20;
  int fd_;
  const std::function<bool()>& stopped_;
  std::string buffer_;
  WriteOutcome outcome_ = WriteOutcome::Written;
  std::string reason_;
};

// What the machine formats write of the options beyond the result record.
ExportRequest ExportRequestOf(const PredictOptions& o) {
  ExportRequest request;
  request.catalogue = o.catalogue.has_value();
  request.strict = o.strict;
  request.durationHours = o.durationHours;
  request.eventSpanHours = o.eventSpanHours;
  request.columns = o.columns;
  request.readMe = o.readMe;
  return request;
}

bool IsExport(OutputFormat format) {
  return format == OutputFormat::Csv || format == OutputFormat::Json || format == OutputFormat::Ics;
}

// The writer of the chosen export format, made row by row from the
// calculation as it is written (from its slices as they are made, when
// `sliced`). A format that refuses sets `refusal`. With sites, every
// site's part in turn.
OutputWriter ExportWriter(const std::vector<ObservingRun>& runs, SlicedRun* sliced, const PredictOptions& o,
                          std::string& refusal) {
  return [&runs, sliced, &o, &refusal](int fd, std::string& reason, const std::function<bool()>& stopped) {
    DescriptorSink sink(fd, stopped);
    if (AsksForSites(o)) {
      if (!WriteSitesExport(runs, ExportRequestOf(o), o.format, o.compact, sink, refusal)) {
        reason = refusal;
        return WriteOutcome::Failed;
      }
      const WriteOutcome outcome = sink.Flush();
      if (outcome == WriteOutcome::Failed) reason = sink.Reason();
      return outcome;
    }
    const ObservingRun& c = sliced != nullptr ? sliced->Run() : runs.front();
    const ExportData data = ExportDataOf(c, ExportRequestOf(o));
    CalculationRows whole(c);
    std::optional<SlicedRows> slices;
    if (sliced != nullptr) slices.emplace(*sliced);
    ExportRows& rows = slices ? static_cast<ExportRows&>(*slices) : whole;
    const auto going = [&sink] { return sink.Going(); };
    if (o.format == OutputFormat::Csv && sliced != nullptr) {
      WriteSlicedCsv(*sliced, data, sink, static_cast<unsigned>(o.jobs), going);
    } else if (o.format == OutputFormat::Csv) {
      WriteCalculationCsv(c, data, sink, static_cast<unsigned>(o.jobs), going);
    }
    if (o.format == OutputFormat::Json && sliced != nullptr) {
      WriteSlicedJson(*sliced, data, sink, o.compact, static_cast<unsigned>(o.jobs), going);
    } else if (o.format == OutputFormat::Json) {
      WriteCalculationJson(c, data, sink, o.compact, static_cast<unsigned>(o.jobs), going);
    }
    if (o.format == OutputFormat::Ics && !WriteIcs(data, rows, sink, refusal)) {
      reason = refusal;
      return WriteOutcome::Failed;
    }
    if (sliced != nullptr && sliced->Failed()) {
      // A slice that could not be made: nothing is kept of the output.
      reason = SlicedRows(*sliced).Failure().message;
      return sliced->Error().failure == SearchFailure::Cancelled ? WriteOutcome::Stopped : WriteOutcome::Failed;
    }
    const WriteOutcome outcome = sink.Flush();
    if (outcome == WriteOutcome::Failed) reason = sink.Reason();
    return outcome;
  };
}

// The report written as it is made, in parts on the run's threads; with
// sites, each site's after a line naming it.
OutputWriter ReportWriter(const std::vector<ObservingRun>& runs, const PredictOptions& o) {
  return [&runs, &o](int fd, std::string& reason, const std::function<bool()>& stopped) {
    DescriptorSink sink(fd, stopped);
    const bool utf8 = o.encoding != ReportEncoding::Cp437;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const ObservingRun& c = runs[k];
      if (AsksForSites(o)) {
        const std::string line = (k > 0 ? "\n" : "") + SiteReportLine(c.site);
        sink.Write(utf8 ? Cp437ToUtf8(line, /*keepLineEnds=*/true) : line);
      }
      const ReportParameters shown = ReportParametersOf(c.parameters);
      const ReportData data = ReportDataOf(c, shown);
      WriteReportText(data, static_cast<unsigned>(o.jobs), utf8, [&sink](std::string_view text) {
        sink.Write(text);
        return sink.Going();
      });
    }
    const WriteOutcome outcome = sink.Flush();
    if (outcome == WriteOutcome::Failed) reason = sink.Reason();
    return outcome;
  };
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

int RunPredictUnguarded(const PredictOptions& o) {
  // A file size limit (ulimit -f) makes a write fail with EFBIG, told as
  // any failure to write, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  CalculationFailure failure;
  ProgressLine progress(o.quiet);
  // An export of more minima than a slice holds is made in slices while it
  // is written (`sliced`); everything else whole.
  std::unique_ptr<SlicedRun> sliced;
  const std::optional<std::vector<ObservingRun>> calculation =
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
  for (const ObservingRun& run : *calculation) {
    const std::string stale = DescribeStaleStars(run);
    if (!stale.empty() && !o.quiet) Complain(run.site.empty() ? stale : ForSite(run.site, stale));
  }
  if (o.print) {
    if (!PrintReport(*calculation, o)) return kExitUnavailable;
    if (!o.output) return kExitOk;
  }
  std::string bytes, refusal;
  std::vector<std::string> more;
  OutputWriter writer;
  if (IsExport(o.format)) {
    writer = ExportWriter(*calculation, sliced.get(), o, refusal);
  } else if (o.format == OutputFormat::Report) {
    writer = ReportWriter(*calculation, o);
  } else {
    if (!FormattedBytes(calculation->front(), o, bytes, more, failure)) {
      Complain(failure.message);
      return failure.status;
    }
    writer = BytesWriter(bytes);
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
  if (!refusal.empty()) {
    Complain(CannotMake(MadeOutput::Calendar, refusal));
    return kExitInternal;
  }
  if (written == WriteOutcome::Failed && sliced && sliced->Failed()) {
    Complain(reason);  // a slice that could not be made, as the calculation's failure
    return kExitBadData;
  }
  if (written == WriteOutcome::Stopped) {
    return StoppedByCtrlC();
  }
  if (written == WriteOutcome::Failed) {
    Complain(CannotWrite(toFile ? *o.output : std::string("standard output"), reason));
    return kExitCannotWrite;
  }
  // The output is in place: a Ctrl-C from now on ends nothing.
  ProgressLine::ClaimStop();
  return toFile ? WriteMoreImages(*o.output, more) : kExitOk;
}

// Told once a run: the threads the system would not start.
void TellThreadShortfall(unsigned asked, unsigned started) {
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  Complain("only " + std::to_string(started) + " of the " + std::to_string(asked) +
           " threads asked for could be started; going on with " + std::to_string(started));
}

}  // namespace

int RunPredict(const PredictOptions& o) {
  SetThreadShortfallHandler(TellThreadShortfall);
  try {
    return RunPredictUnguarded(o);
  } catch (const std::bad_alloc&) {
    // What did not fit is named where it is known; this is the rest (the
    // output being made, mostly). Nothing was written.
    Complain("the output does not fit in the memory there is; no file was written");
    return kExitInternal;
  }
}

}  // namespace dravo
