// The predict command's report and machine formats as writers of a
// descriptor: made from the calculation as they are written.

#include "cli/predict_writers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/site_output.h"
#include "cli/site_runs.h"
#include "cli/sliced_calculation.h"
#include "messages/sites_messages.h"
#include "report/export_builder.h"
#include "report/export_rows.h"
#include "report/printed_report.h"
#include "text/cp437.h"

namespace dravo {

namespace {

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

}  // namespace

// The printed report of the calculation, code page 437.
std::string ReportOf(const ObservingRun& c) {
  const ReportParameters shown = ReportParametersOf(c.parameters);
  return ReportText(ReportDataOf(c, shown));
}

namespace {

// An export's bytes into a file descriptor through a buffer of 1 MiB, the
// stop test asked before each block; a piece of kDirect bytes or more
// (a part made on a thread) goes straight from the caller's memory after
// what the buffer holds, sparing the copy. After a failure or a stop
// everything is dropped.
class DescriptorSink final : public ExportSink {
 public:
  DescriptorSink(int fd, const std::function<bool()>& stopped) : fd_(fd), stopped_(stopped) {
    buffer_.reserve(kBuffer);
  }
  void Write(std::string_view bytes) override {
    if (outcome_ != WriteOutcome::Written) return;
    if (bytes.size() >= kDirect) {
      Flush();
      Send(bytes);
      return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kBuffer) Flush();
  }
  // Writes what is held: how the whole went, with Reason() when it failed.
  WriteOutcome Flush() {
    Send(buffer_);
    buffer_.clear();
    return outcome_;
  }
  const std::string& Reason() const { return reason_; }
  // Whether the bytes still go (no failure, no stop yet).
  bool Going() const { return outcome_ == WriteOutcome::Written; }

 private:
  // `bytes` to the descriptor unless stopped or failed, the stop test asked
  // first.
  void Send(std::string_view bytes) {
    if (outcome_ == WriteOutcome::Written && stopped_ && stopped_()) outcome_ = WriteOutcome::Stopped;
    std::size_t done = 0;
    while (outcome_ == WriteOutcome::Written && done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason_ = std::strerror(errno);
        outcome_ = WriteOutcome::Failed;
      }
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }

  static constexpr std::size_t kBuffer = std::size_t{1} << 20;
  static constexpr std::size_t kDirect = std::size_t{64} << 10;
  int fd_;
  const std::function<bool()>& stopped_;
  std::string buffer_;
  WriteOutcome outcome_ = WriteOutcome::Written;
  std::string reason_;
};

}  // namespace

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
      if (!WriteSitesExport(runs, ExportRequestOf(o), o.format, o.compact,
                            static_cast<unsigned>(o.jobs), sink, refusal)) {
        reason = refusal;
        return WriteOutcome::Failed;
      }
      const WriteOutcome outcome = sink.Flush();
      if (outcome == WriteOutcome::Failed) reason = sink.Reason();
      return outcome;
    }
    const ObservingRun& c = sliced != nullptr ? sliced->Run() : runs.front();
    const ExportData data = ExportDataOf(c, ExportRequestOf(o));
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
    if (o.format == OutputFormat::Ics) {
      const unsigned jobs = static_cast<unsigned>(o.jobs);
      const bool written = sliced != nullptr ? WriteSlicedIcs(*sliced, data, sink, jobs, going, refusal)
                                             : WriteCalculationIcs(c, data, sink, jobs, going, refusal);
      if (!written) {
        reason = refusal;
        return WriteOutcome::Failed;
      }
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

}  // namespace dravo
