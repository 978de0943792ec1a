#pragma once

#include "report/report_data.h"

namespace dravo {

class Console;

// ShowResults: header, summary, headings, the events night by night, ten
// result lines to a page (Esc at a page's prompt skips the rest), then
// "PRINT RESULTS? (Y/n)". Returns PrintWanted (false only for "N").
bool ShowResults(Console& console, const ReportData& data);

}  // namespace dravo
