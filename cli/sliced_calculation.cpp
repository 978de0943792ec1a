// A machine format's calculation in slices: its start and its rows.

#include "cli/sliced_calculation.h"

#include <new>
#include <string>
#include <utility>

#include "cli/progress_line.h"
#include "cli/site_runs.h"
#include "cli/star_filter_options.h"
#include "messages/command_messages.h"
#include "predict/stage_clock.h"
#include "text/shown_text.h"

namespace dravo {

// Runs an export's calculation slice by slice, so that each slice is written before the next is
// made. A run is started here and then drawn on either as single rows or by one of the three
// format writers, which loop over the same run object. Since a run only moves forward, one started
// run serves one pass of one consumer. The writers share a pattern: head once, then the slices,
// with a stop request remembered between them.
std::unique_ptr<SlicedRun> StartSliced(ObservingInputs inputs, CalculationFailure& failure,
                                       ProgressLine* progress) {
  // Both values are taken before `inputs` is moved into the run, because the failure messages
  // below still need them.
  const std::string shown = inputs.starFileShown;
  const std::size_t starCount = inputs.stars.StarCount();
  try {
    auto run = std::make_unique<SlicedRun>(std::move(inputs), SliceMinima(), progress, progress);
    if (run->Start()) {
      TellStarFilters(run->Run());
      return run;
    }
    FailedSearch(run->Error(), shown, failure);
  } catch (const std::bad_alloc&) {
    Fail(failure, kExitInternal, SearchDoesNotFit(starCount));
  }
  return nullptr;
}

std::optional<std::vector<ObservingRun>> CalculateExport(const PredictOptions& o, std::unique_ptr<SlicedRun>& sliced,
                                                         CalculationFailure& failure, ProgressLine* progress) {
  if (AsksForSites(o) || o.print) return CalculateAsked(o, true, failure, progress);
  std::optional<ObservingInputs> inputs = CalculationInputs(o, failure, progress);
  if (!inputs) return std::nullopt;
  std::vector<ObservingRun> runs;
  // An empty list with `sliced` set means success here, while failure is nullopt; the caller has
  // to look at `sliced` before it takes a run from the list.
  if (IsSliced(*inputs)) {
    sliced = StartSliced(std::move(*inputs), failure, progress);
    if (!sliced) return std::nullopt;
    return runs;
  }
  std::optional<ObservingRun> run = RunCalculation(o, std::move(*inputs), failure, progress);
  if (!run) return std::nullopt;
  runs.push_back(std::move(*run));
  return runs;
}

bool SlicedRows::Next(ExportRow& row) {
  // A loop, since a slice may hold no rows and the next one must then be tried. The old rows are
  // dropped before the run moves on, as they were built over its current slice.
  for (;;) {
    if (rows_ != nullptr && rows_->Next(row)) return true;
    rows_.reset();
    if (!run_.Next()) return false;
    rows_ = std::make_unique<CalculationRows>(run_.Run());
  }
}

void WriteSlicedCsv(SlicedRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                    const std::function<bool()>& going) {
  std::string header;
  AppendCsvHeader(data, header);
  sink.Write(header);
  bool stopped = false;
  // Once `going` has said no, it is not asked again, and the loop below ends before another slice
  // is calculated. An empty `going` never stops the writing.
  const std::function<bool()> goingOn = [&] {
    stopped = stopped || (going && !going());
    return !stopped;
  };
  while (!stopped && run.Next()) {
    WriteCalculationCsvRows(run.Run(), data, sink, jobs, goingOn);
    MarkStage("written");
  }
}

void WriteSlicedJson(SlicedRun& run, const ExportData& data, ExportSink& sink, bool compact, unsigned jobs,
                     const std::function<bool()>& going) {
  sink.Write(JsonHead(data, compact));
  // `any` lives outside the loop because the events of all slices form one list: each slice must
  // know whether an event came before it, and the tail needs the final answer.
  bool stopped = false, any = false;
  const std::function<bool()> goingOn = [&] {
    stopped = stopped || (going && !going());
    return !stopped;
  };
  while (!stopped && run.Next()) {
    WriteCalculationJsonEvents(run.Run(), sink, compact, jobs, goingOn, any);
    MarkStage("written");
  }
  sink.Write(JsonTail(any, compact));
}

bool WriteSlicedIcs(SlicedRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                    const std::function<bool()>& going, std::string& error) {
  IcsFrame frame;
  if (!IcsFrameOf(data, frame, error)) return false;
  sink.Write(frame.head);
  bool stopped = false;
  const std::function<bool()> goingOn = [&] {
    stopped = stopped || (going && !going());
    return !stopped;
  };
  while (!stopped && run.Next()) {
    // The return skips the tail, so a refused event leaves the calendar open in the sink; a stop
    // through `going` still gets its tail.
    if (!WriteCalculationIcsEvents(run.Run(), data, frame.stamp, sink, jobs, goingOn, error)) return false;
    MarkStage("written");
  }
  sink.Write(frame.tail);
  return true;
}

CalculationFailure SlicedRows::Failure() const {
  CalculationFailure failure;
  FailedSearch(run_.Error(), run_.Run().starFileShown, failure);
  return failure;
}

}  // namespace dravo
