#pragma once

#include <cstddef>
#include <string>

#include "predict/minimum_event.h"
#include "predict/run_parameters.h"

namespace dravo {

class Console;

// The version text and the notice that follows it in the results header.
inline constexpr const char* kVersionText = "2.3";
inline constexpr const char* kReportNotice = "eclipsing binary minima";

// What the listing and the report show.
struct ListingData {
  const RunParameters& parameters;
  const EventTable& table;
  std::size_t firstIndex;  // 1-based
};

// ShowResults: header, summary, headings, the events night by night, ten
// result lines to a page, then "PRINT RESULTS? (Y/n)". Returns PrintWanted
// (false only for "N").
bool ShowResults(Console& console, const ListingData& data);

}  // namespace dravo
