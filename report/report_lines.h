#pragma once

#include <string>
#include <vector>

#include "report/report_data.h"

namespace dravo {

// The program's version, as the build names it ("2.3").
extern const char* const kVersionText;
// The text after the version in the results header.
inline constexpr const char* kReportNotice = "eclipsing binary minima";

// "Dravonelle version 2.3 -- eclipsing binary minima": the results header.
std::string ReportTitle();

// One line of the parameter summary: the label, the value (yellow on the
// screen) and the tail.
struct SummaryLine {
  std::string label;
  std::string value;
  std::string tail;
};

// The six summary lines, in order: longitude, latitude, time zone, the Sun's
// and the star's limits, the star file.
// The label of the summary line of the time zone.
extern const char* const kTimeZoneLabel;

std::vector<SummaryLine> SummaryLines(const ReportParameters& parameters);

// The column headings: "LOCAL" above the time, the titles, the rule. The
// screen and the paper place them differently.
extern const std::string kScreenLocalHeading;   // 71 characters
extern const std::string kScreenColumnTitles;
extern const std::string kPaperLocalHeading;    // 77 characters
extern const std::string kPaperColumnTitles;
extern const std::string kColumnRule;           // 71 '='

// Whether the event in `slot` begins a new night after the slot before it
// (never for the first listed slot).
bool StartsNewNight(const ReportData& data, std::size_t slot);

// The night line of the night on which the event in `slot` falls.
std::string NightLineOf(const ReportData& data, std::size_t slot);

// Whether an event is listed: every primary, secondaries when SecMin.
bool IsListed(const ReportParameters& parameters, const MinimumEvent& event);

}  // namespace dravo
