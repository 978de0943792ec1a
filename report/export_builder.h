#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

#include <optional>

#include "report/export_rows.h"
#include "session/observing_run.h"

namespace dravo {

// What the machine formats write of the request beyond the result record.
struct ExportRequest {
  bool catalogue = false;              // the stars came from a catalogue
  bool strict = false;                 // read strictly
  std::optional<double> durationHours; // the duration given for every star
  double eventSpanHours = 2;           // a calendar event without an eclipse
  std::optional<std::string> columns;  // a catalogue's columns as named (--columns)
  std::optional<std::string> readMe;   // a fixed-width catalogue's ReadMe
};

// ExportDataOf: the inputs, window and nights of a calculation as the
// export formats write them; the nights are those asked for and, when a
// listed minimum falls in it, the night in which the window ends.
ExportData ExportDataOf(const ObservingRun& run, const ExportRequest& request);

// The listed minima of a calculation (from the first in the window;
// secondaries only when asked), each made into its row when asked for.
class CalculationRows final : public ExportRows {
 public:
  explicit CalculationRows(const ObservingRun& run);
  // Only the listed minima in slots [firstSlot, endSlot) (1-based): a part
  // of the rows, for writers that make the parts in threads.
  CalculationRows(const ObservingRun& run, std::size_t firstSlot, std::size_t endSlot);
  bool Next(ExportRow& row) override;
  // The table's slot of the row Next gave last (0 before the first).
  std::size_t LastSlot() const { return last_; }

 private:
  const ObservingRun& c_;
  std::size_t next_;  // the slot looked at next
  std::size_t last_ = 0;
  std::size_t end_;   // the slot after the last
  // The night of the row before, with its texts: rows come in time order.
  long long night_ = 0;
  bool nightKnown_ = false;
  std::string nightDate_;
  const char* nightWeekday_ = "";
};

// WriteCalculationCsv: the CSV of a calculation into `sink`, byte for byte
// as WriteCsv writes CalculationRows(run): the rows made in parts of
// `partSlots` slots on up to `jobs` threads (0: one per core) and written
// in order (128 slots: some 40 kilobytes a part, a few megabytes waiting
// at the most). `going` is asked after each part; false stops the writing.
void WriteCalculationCsv(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                         const std::function<bool()>& going, std::size_t partSlots = 128);
// The same without the header row: the rows of one slice of a calculation
// made in slices, after the header and the slices before.
void WriteCalculationCsvRows(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                             const std::function<bool()>& going, std::size_t partSlots = 128);

// WriteCalculationJson: the same for JSON, byte for byte as WriteJson
// (8 slots a part: some 40 kilobytes).
void WriteCalculationJson(const ObservingRun& run, const ExportData& data, ExportSink& sink, bool compact,
                          unsigned jobs, const std::function<bool()>& going, std::size_t partSlots = 8);
// Its events alone, for one slice of a calculation made in slices, after
// the head and the slices before: `any` says whether an event was written
// before (the first goes without its comma) and is set by this one's.
void WriteCalculationJsonEvents(const ObservingRun& run, ExportSink& sink, bool compact, unsigned jobs,
                                const std::function<bool()>& going, bool& any, std::size_t partSlots = 8);

// WriteCalculationIcs: the calendar of a calculation into `sink`, byte for
// byte as WriteIcs writes CalculationRows(run) (but for the DTSTAMP, the
// instant of writing): the events made and serialized in parts of
// `partSlots` slots on up to `jobs` threads and written in order (32 slots:
// some 17 kilobytes a part). `going` is asked after each part. False with
// `error` set when libical refuses an event: the events before it are
// written, none after.
bool WriteCalculationIcs(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                         const std::function<bool()>& going, std::string& error, std::size_t partSlots = 32);
// Its events alone, each stamped `stamp`: one slice of a calculation made
// in slices, after the calendar's head and the slices before.
bool WriteCalculationIcsEvents(const ObservingRun& run, const ExportData& data, std::time_t stamp,
                               ExportSink& sink, unsigned jobs, const std::function<bool()>& going,
                               std::string& error, std::size_t partSlots = 32);

// A star's name in UTF-8 as its file wrote it.
std::string StarNameUtf8(const ObservingRun& run, const MinimumEvent& event);
// The same into `out` (its buffer kept).
void StarNameUtf8Into(const ObservingRun& run, const MinimumEvent& event, std::string& out);

// "2026-12-22": the local date on which night number `night` (as
// NightNumber counts them) begins.
std::string NightDateText(long long night);

}  // namespace dravo
