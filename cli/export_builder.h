#pragma once

#include "cli/calculation.h"
#include "report/export_rows.h"

namespace dravo {

// BuildExportData: the listed minima of a calculation (from the first in
// the window; secondaries only when asked) with their UT and local times,
// nights, shown texts, hour angle and airmass; names in UTF-8.
ExportData BuildExportData(const Calculation& calculation, const PredictOptions& options);

// "2026-12-22": the local date on which night number `night` (as
// NightNumber counts them) begins.
std::string NightDateText(long long night);

// The ExportTime of a ReducedJD (UT) with local time `offsetMinutes` ahead
// of UT, to the whole second as the listing rounds it.
ExportTime ExportTimeOf(double reducedJd, int offsetMinutes);

}  // namespace dravo
