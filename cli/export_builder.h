#pragma once

#include <cstddef>
#include <string>

#include "cli/calculation.h"
#include "report/export_rows.h"

namespace dravo {

// ExportDataOf: the inputs, window and nights of a calculation as the
// export formats write them; the nights are those asked for and, when a
// listed minimum falls in it, the night in which the window ends.
ExportData ExportDataOf(const Calculation& calculation, const PredictOptions& options);

// The listed minima of a calculation (from the first in the window;
// secondaries only when asked), each made into its row when asked for.
class CalculationRows final : public ExportRows {
 public:
  explicit CalculationRows(const Calculation& calculation);
  bool Next(ExportRow& row) override;

 private:
  const Calculation& c_;
  std::size_t next_;  // the slot looked at next
};

// A star's name in UTF-8 as its file wrote it.
std::string StarNameUtf8(const Calculation& calculation, const MinimumEvent& event);

// "2026-12-22": the local date on which night number `night` (as
// NightNumber counts them) begins.
std::string NightDateText(long long night);

}  // namespace dravo
