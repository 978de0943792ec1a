#pragma once

#include <cstddef>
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
  bool Next(ExportRow& row) override;
  // The table's slot of the row Next gave last (0 before the first).
  std::size_t LastSlot() const { return last_; }

 private:
  const ObservingRun& c_;
  std::size_t next_;  // the slot looked at next
  std::size_t last_ = 0;
};

// A star's name in UTF-8 as its file wrote it.
std::string StarNameUtf8(const ObservingRun& run, const MinimumEvent& event);

// "2026-12-22": the local date on which night number `night` (as
// NightNumber counts them) begins.
std::string NightDateText(long long night);

}  // namespace dravo
