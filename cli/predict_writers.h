#pragma once

// The predict command's report and machine formats, each as the writer of
// an output descriptor made from the calculation as it is written.

#include <string>
#include <vector>

#include "cli/predict_options.h"
#include "files/output_file.h"
#include "report/export_builder.h"
#include "session/observing_run.h"

namespace dravo {

class SlicedRun;

// The printed report of the calculation, code page 437.
std::string ReportOf(const ObservingRun& c);

// What the machine formats write of the options beyond the result record.
ExportRequest ExportRequestOf(const PredictOptions& o);

// CSV, JSON or iCalendar.
bool IsExport(OutputFormat format);

// The writer of the chosen export format, made row by row from the
// calculation as it is written (from its slices as they are made, when
// `sliced`). A format that refuses sets `refusal`. With sites, every
// site's part in turn.
OutputWriter ExportWriter(const std::vector<ObservingRun>& runs, SlicedRun* sliced, const PredictOptions& o,
                          std::string& refusal);

// The report written as it is made, in parts on the run's threads; with
// sites, each site's after a line naming it.
OutputWriter ReportWriter(const std::vector<ObservingRun>& runs, const PredictOptions& o);

}  // namespace dravo
