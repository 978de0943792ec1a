// `dravonelle plan`: the calculation, the plan, and its output.

#include "cli/plan_command.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chart/chart_builder.h"
#include "chart/html_page.h"
#include "cli/calculation.h"
#include "files/output_file.h"
#include "cli/progress_line.h"
#include "plan/night_plan.h"
#include "plan/plan_export.h"
#include "report/export_builder.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

void Complain(const std::string& message) {
  std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(message).c_str());
}

// The chart of the run with the plan's picks marked.
ChartInput MarkedChart(const ObservingRun& run, const std::vector<NightPlan>& plans, bool curves) {
  ChartInput input = BuildChartInput(run, curves);
  std::vector<std::string> picked;
  for (const NightPlan& plan : plans) {
    for (const PlanEntry& e : plan.entries) {
      if (e.picked) picked.push_back("min-" + std::to_string(e.slot));
    }
  }
  for (ChartNight& night : input.nights) {
    for (ChartEvent& event : night.events) {
      for (const std::string& id : picked) {
        if (event.id == id) event.planned = true;
      }
    }
  }
  return input;
}

// The bytes of the plan in the chosen format, or false with the failure told.
bool PlanBytes(const ObservingRun& run, const std::vector<NightPlan>& plans, const PredictOptions& o,
               std::string& bytes) {
  if (o.format == OutputFormat::Csv) bytes = PlanCsv(run, plans);
  if (o.format == OutputFormat::Json) bytes = PlanJson(run, plans, o.compact);
  if (o.format == OutputFormat::Csv || o.format == OutputFormat::Json) return true;
  const ChartInput chart = MarkedChart(run, plans, o.altitudeCurves);
  if (o.format == OutputFormat::Html) {
    std::vector<HtmlRowExtra> extras;
    for (std::string& id : ListedBarIds(run)) extras.push_back({std::move(id), std::nullopt});
    CalculationRows rows(run);
    ExportRequest request;
    request.eventSpanHours = o.eventSpanHours;
    std::string error;
    bytes = HtmlPage(ExportDataOf(run, request), rows, chart, extras, error);
    if (!error.empty()) Complain("the page could not be made: " + error);
    return error.empty();
  }
  const ChartFormat format = o.format == OutputFormat::Svg   ? ChartFormat::Svg
                             : o.format == OutputFormat::Pdf ? ChartFormat::Pdf
                                                             : ChartFormat::Png;
  ChartResult result = RenderChart(chart, format);
  if (!result.ok()) {
    Complain("the chart could not be drawn: " + result.error);
    return false;
  }
  if (!result.morePngs.empty()) {
    Complain("the chart is " + std::to_string(result.morePngs.size() + 1) +
             " PNG images; the plan writes the first: ask for fewer nights, or svg or pdf");
  }
  bytes = std::move(result.bytes);
  return true;
}

}  // namespace

int RunPlan(const PredictOptions& o) {
  if (o.format == OutputFormat::Report || o.format == OutputFormat::Ics || o.print) {
    Complain("the plan is written as csv, json, svg, pdf, png or html");
    return kExitUsage;
  }
  CalculationFailure failure;
  ProgressLine progress(o.quiet);
  const std::optional<ObservingRun> run = Calculate(o, failure, &progress);
  progress.Erase();
  if (!run) {
    Complain(failure.message);
    return failure.status;
  }
  PlanSettings settings;
  settings.eventSpanHours = o.eventSpanHours;
  const std::vector<NightPlan> plans = PlanNights(*run, settings);
  std::string bytes;
  if (!PlanBytes(*run, plans, o, bytes)) return kExitCannotWrite;
  std::string reason;
  const bool toFile = o.output && *o.output != "-";
  const WriteOutcome written = toFile ? WriteOutputWith(*o.output, BytesWriter(bytes), reason, {})
                                      : BytesWriter(bytes)(STDOUT_FILENO, reason, {});
  if (written != WriteOutcome::Written) {
    Complain("cannot write " + (toFile ? *o.output : std::string("standard output")) + ": " + reason);
    return kExitCannotWrite;
  }
  return kExitOk;
}

}  // namespace dravo
