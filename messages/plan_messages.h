#pragma once

// The words a user reads from `dravonelle plan`: its help, and its own
// failure lines (one line each, no program name).

#include <cstddef>
#include <string>

namespace dravo {

enum class PlanFailure {
  PageNotMade,      // the HTML page could not be made (detail: why)
  ChartNotDrawn,    // the chart could not be drawn (detail: why)
  CalendarNotMade,  // libical refused the calendar (detail: why)
  HandOffNotMade,   // libxml2 refused the scheduler list
  NoSequence,       // --format esl without --sequence
};

// "the chart could not be drawn: no room", "--format esl needs --sequence
// FILE: ...": `detail` the lower layer's words where the failure has them.
std::string DescribePlanFailure(PlanFailure failure, const std::string& detail = "");

// "--format xml: the plan is written as csv, report, json, ics, esl, svg,
// pdf, png or html", `typed` the format as typed (shown safe).
std::string PlanFormatRefused(const std::string& typed);

// "--print: ..." for the options of predict that the plan does not take.
std::string PlanPrintRefused();

// The note that a PNG chart of `images` images was cut to its first.
std::string PlanFirstImageOnly(std::size_t images);

// The subcommand's line in the program's help, and the text after its
// options.
const char* PlanSummary();
const char* PlanHelpFooter();

// The help line of --sequence.
const char* PlanSequenceHelp();

}  // namespace dravo
