#pragma once

// A machine format's calculation made in slices of its window while the
// output is written (session/sliced_run.h): its start, and its rows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/calculation.h"
#include "report/export_builder.h"
#include "session/sliced_run.h"

namespace dravo {

// CalculateAsked for an export (CSV, JSON, iCalendar): when it is of one
// site and made in slices (IsSliced), `sliced` is started and the list
// holds no run; else as CalculateAsked gives it.
std::optional<std::vector<ObservingRun>> CalculateExport(const PredictOptions& options,
                                                         std::unique_ptr<SlicedRun>& sliced,
                                                         CalculationFailure& failure, ProgressLine* progress);

// The sliced calculation of `inputs`, started (its last day searched, the
// nights found); null with `failure` set when a star cannot be searched,
// the memory runs out or a stop was asked for.
std::unique_ptr<SlicedRun> StartSliced(ObservingInputs inputs, CalculationFailure& failure,
                                       ProgressLine* progress);

// The listed minima of every slice in time order, each slice made when the
// one before is written; after the last row, Failed() says whether a slice
// could not be made (then `failure` says why).
class SlicedRows final : public ExportRows {
 public:
  explicit SlicedRows(SlicedRun& run) : run_(run) {}
  bool Next(ExportRow& row) override;
  bool Failed() const { return run_.Failed(); }
  // The failure as the user is told of it.
  CalculationFailure Failure() const;

 private:
  SlicedRun& run_;
  std::unique_ptr<CalculationRows> rows_;
};

// The CSV of a sliced calculation, byte for byte as WriteCalculationCsv
// writes the calculation made whole (minima of equal time by star): the
// header, then each slice's rows made in parts on `jobs` threads, each
// slice made when the one before is written. `going` is asked after each
// part; false stops the writing. After it, the slices' Failed() says
// whether one could not be made.
void WriteSlicedCsv(SlicedRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                    const std::function<bool()>& going);
// The same for JSON, byte for byte as WriteCalculationJson writes it.
void WriteSlicedJson(SlicedRun& run, const ExportData& data, ExportSink& sink, bool compact, unsigned jobs,
                     const std::function<bool()>& going);
// The same for iCalendar, byte for byte as WriteCalculationIcs writes it
// (one DTSTAMP for every slice); false with `error` set when libical
// refuses an event.
bool WriteSlicedIcs(SlicedRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                    const std::function<bool()>& going, std::string& error);

}  // namespace dravo
