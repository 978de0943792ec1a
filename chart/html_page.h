#pragma once

// One self-contained HTML page of a calculation: the inputs, the chart as
// inline SVG and the minima as a table that sorts and filters, each row
// linked to its bar. Nothing is fetched: no URL outside the page, the
// script and the styles inline, the chart's text drawn as outlines.

#include <optional>
#include <string>
#include <vector>

#include "chart/night_chart.h"
#include "report/export_rows.h"

namespace dravo {

// What a row of the table has beyond its ExportRow.
struct HtmlRowExtra {
  std::string barId;                 // the id of its bar in the chart, "" for none
  std::optional<double> sigmaMinutes;  // the uncertainty of its time
  // With a plan: the minimum's score and what the plan made of it
  // ("picked", "overlaps SW Lac 20:17"), in a column of their own.
  std::optional<double> planScore;
  std::string planNote;
};

// HtmlPage: the page of the rows; extras[i] goes with the i-th row (missing
// ones are empty). Empty with `error` set when the chart cannot be drawn.
std::string HtmlPage(const ExportData& data, ExportRows& rows, const ChartInput& chart,
                     const std::vector<HtmlRowExtra>& extras, std::string& error);

}  // namespace dravo
