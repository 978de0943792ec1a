// The words of `dravonelle plan`.

#include "messages/plan_messages.h"

#include "text/shown_text.h"

namespace dravo {

// `detail` ends the line for the first three kinds only; the other two have complete texts and
// ignore it.
std::string DescribePlanFailure(PlanFailure failure, const std::string& detail) {
  switch (failure) {
    case PlanFailure::PageNotMade:
      return "the page could not be made: " + detail;
    case PlanFailure::ChartNotDrawn:
      return "the chart could not be drawn: " + detail;
    case PlanFailure::CalendarNotMade:
      return "the calendar could not be made: " + detail;
    case PlanFailure::HandOffNotMade:
      return "the scheduler list could not be made (libxml2 refused it)";
    case PlanFailure::NoSequence:
      return "--format esl needs --sequence FILE: the capture sequence (.esq) each job runs, as "
             "the "
             "observatory's computer names it";
  }
  // The switch has no default, which lets a compiler warn when a new kind lacks a case; a value
  // without one gets this text.
  return "an unknown failure";
}

// The same list of formats stands in PlanPrintRefused and in PlanHelpFooter, so a format added or
// removed must be changed in all three.
std::string PlanFormatRefused(const std::string& typed) {
  return "--format " + ShownValue(typed) +
         ": the plan is written as csv, report, json, ics, esl, svg, pdf, png or html";
}

std::string PlanPrintRefused() {
  return "--print: the plan is not printed; write it as csv, report, json, ics, esl, svg, pdf, png "
         "or html";
}

// The wording is plural throughout, so it suits a count above one: 3 gives "the chart is 3 PNG
// images".
std::string PlanFirstImageOnly(std::size_t images) {
  return "the chart is " + std::to_string(images) +
         " PNG images; the plan writes the first: ask for fewer nights, or svg or pdf";
}

const char* PlanSummary() { return "Each night's best minima that do not overlap."; }

// A raw string: line breaks, indentation and the backslash of the last example are shown as they
// stand, and the text begins with a line break. The score described here restates what ScoreOf and
// its helpers in plan/night_plan.cpp compute, so a changed weight must be changed in both. For
// example, a minimum one hour inside the dark span has twilight 0.5 + 0.5 x 1/2 = 0.75, and a
// sigma of 30 minutes gives 1 / (1 + 1) = 0.5.
const char* PlanHelpFooter() {
  return R"(
The options are those of predict; the format is csv, report, json, ics, esl,
svg, pdf, png or html [csv]. Each night's picks are the minima whose windows (the
eclipse, or --event-span hours without a duration, widened by --baseline and
the sigma window) do not overlap and whose scores sum to the most. A minimum's
score: observable fraction x altitude (mean sin altitude over the window) x
twilight (0.5 + 0.5 min(1, hours from the dark span's nearer end / 2)) x Moon
(1 - 0.5 lit x max(0, 1 - distance/90), with the Moon up) x sigma
(1 / (1 + sigma minutes / 30)) x staleness (0.5 when stale) x priority (the
catalogue's priority column, else 1).
report: a text to read, each night's picks (*) and skips with the reasons.
ics: one event per pick, the score in its description. esl: the picks as an
Ekos Scheduler list, one job per pick from its window's start to its end on
the site's clock, J2000 coordinates, the lowest altitude --min-star.
  dravonelle plan --nights 7 --duration 3 --format json -o week.json
  dravonelle plan --nights 7 --format png -o week.png
  dravonelle plan --nights 1 --duration 3 --baseline 30 --format esl \
      --sequence /home/obs/minimum.esq -o tonight.esl
)";
}

// The lines of this help break at the \n marks, not where the literal is split in the source.
const char* PlanSequenceHelp() {
  return "with --format esl: the capture sequence (.esq)\nevery job runs, as the observatory's "
         "computer\nnames it";
}

}  // namespace dravo
