// `dravonelle plan`: the calculation, the plan, and its output.

#include "cli/plan_command.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_builder.h"
#include "chart/html_page.h"
#include "cli/calculation.h"
#include "cli/progress_line.h"
#include "cli/site_output.h"
#include "cli/site_runs.h"
#include "files/output_file.h"
#include "messages/command_messages.h"
#include "messages/plan_messages.h"
#include "plan/night_plan.h"
#include "plan/plan_export.h"
#include "plan/plan_handoff.h"
#include "plan/plan_text.h"
#include "report/export_builder.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

void Complain(const std::string& message) {
  std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(message).c_str());
}

// Ctrl-C taken: said once, 130. When the watchdog has taken it already, it
// is ending the program; nothing more is done here.
int StoppedByCtrlC() {
  if (!ProgressLine::ClaimStop()) {
    for (;;) pause();
  }
  Complain(DescribeCommandFailure(CommandFailure::Stopped));
  return kExitInterrupted;
}

// The chart of the run with the plan's picks marked.
ChartInput MarkedChart(const ObservingRun& run, const std::vector<NightPlan>& plans, bool curves) {
  // An event is marked when its id equals "min-" followed by the entry's slot in decimal, so a
  // picked slot 12 marks the event "min-12". The two spellings must stay the same: a picked id
  // that matches no event is passed over without a message.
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

// The page's extras of each listed minimum in the table's order: its bar,
// and its score and what the plan made of it.
std::vector<HtmlRowExtra> PlanRowExtras(const ObservingRun& run,
                                        const std::vector<NightPlan>& plans) {
  std::map<std::size_t, const PlanEntry*> bySlot;
  for (const NightPlan& plan : plans) {
    for (const PlanEntry& e : plan.entries) bySlot[e.slot] = &e;
  }
  std::vector<HtmlRowExtra> extras;
  std::vector<std::string> ids = ListedBarIds(run);
  CalculationRows rows(run);
  for (ExportRow row; rows.Next(row);) {
    HtmlRowExtra extra;
    if (extras.size() < ids.size()) extra.barId = std::move(ids[extras.size()]);
    if (const auto found = bySlot.find(rows.LastSlot()); found != bySlot.end()) {
      extra.planScore = found->second->score.Total();
      // The chart's mark of a pick beside the word.
      extra.planNote = (found->second->picked ? "\u2605 " : "") + PlanNote(run, *found->second);
    }
    extras.push_back(std::move(extra));
  }
  return extras;
}

// The chart or the page of the plan, or false with the failure told.
bool PictureBytes(const ObservingRun& run, const std::vector<NightPlan>& plans,
                  const PredictOptions& o, std::string& bytes) {
  const ChartInput chart = MarkedChart(run, plans, o.altitudeCurves);
  if (o.format == OutputFormat::Html) {
    std::vector<HtmlRowExtra> extras = PlanRowExtras(run, plans);
    CalculationRows rows(run);
    ExportRequest request;
    request.eventSpanHours = o.eventSpanHours;
    std::string error;
    bytes = HtmlPage(ExportDataOf(run, request), rows, chart, extras, error);
    if (!error.empty()) Complain(DescribePlanFailure(PlanFailure::PageNotMade, error));
    return error.empty();
  }
  const ChartFormat format = o.format == OutputFormat::Svg   ? ChartFormat::Svg
                             : o.format == OutputFormat::Pdf ? ChartFormat::Pdf
                                                             : ChartFormat::Png;
  ChartResult result = RenderChart(chart, format);
  if (!result.ok()) {
    Complain(DescribePlanFailure(PlanFailure::ChartNotDrawn, result.error));
    return false;
  }
  if (!result.morePngs.empty()) Complain(PlanFirstImageOnly(result.morePngs.size() + 1));
  bytes = std::move(result.bytes);
  return true;
}

// The bytes of the plan in the chosen format, or the exit status of the
// failure told.
int PlanBytes(const ObservingRun& run, const std::vector<NightPlan>& plans, const PredictOptions& o,
              const PlanOptions& p, std::string& bytes) {
  if (p.report) {
    bytes = PlanText(run, plans);
    return kExitOk;
  }
  if (p.esl) {
    if (PlanEsl(run, plans, *p.sequence, bytes)) return kExitOk;
    Complain(DescribePlanFailure(PlanFailure::HandOffNotMade));
    return kExitInternal;
  }
  std::string error;
  switch (o.format) {
    case OutputFormat::Csv:
      bytes = PlanCsv(run, plans);
      return kExitOk;
    case OutputFormat::Json:
      bytes = PlanJson(run, plans, o.compact);
      return kExitOk;
    case OutputFormat::Ics:
      if (PlanIcs(run, plans, o.eventSpanHours, bytes, error)) return kExitOk;
      Complain(DescribePlanFailure(PlanFailure::CalendarNotMade, error));
      return kExitInternal;
    case OutputFormat::Report:  // taken as p.report
    case OutputFormat::Svg:
    case OutputFormat::Pdf:
    case OutputFormat::Png:
    case OutputFormat::Html:
      break;
  }
  return PictureBytes(run, plans, o, bytes) ? kExitOk : kExitCannotWrite;
}

}  // namespace

bool TakePlanFormat(const std::string& typed, PredictOptions& run, PlanOptions& plan) {
  static constexpr std::array<std::pair<const char*, OutputFormat>, 7> kFormats = {
      {{"csv", OutputFormat::Csv},
       {"json", OutputFormat::Json},
       {"ics", OutputFormat::Ics},
       {"svg", OutputFormat::Svg},
       {"pdf", OutputFormat::Pdf},
       {"png", OutputFormat::Png},
       {"html", OutputFormat::Html}}};
  std::string lower;
  for (const char c : typed)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  plan.esl = lower == "esl";
  plan.report = lower == "report";
  // The calculation of the list and the text is that of the machine formats.
  if (plan.esl || plan.report) run.format = OutputFormat::Csv;
  for (const auto& [name, format] : kFormats) {
    if (lower == name) {
      run.format = format;
      return true;
    }
  }
  return plan.esl || plan.report;
}

namespace {

// The plan of every site of `runs` in `bytes`: each as a run of it alone
// writes it, then made one (the texts of a report one after another, the
// machine formats joined by site). The exit status, kExitOk when made.
int PlansOfTheSites(const std::vector<ObservingRun>& runs, const PredictOptions& o, const PlanOptions& p,
                    std::string& bytes) {
  std::vector<std::string> names, parts;
  for (const ObservingRun& run : runs) {
    PlanSettings settings;
    settings.eventSpanHours = o.eventSpanHours;
    // The catalogue's priority column; 1 for a star it gives none.
    for (const StarTraits& traits : run.traits) settings.priorities.push_back(traits.PriorityOr1());
    std::string part;
    if (const int status = PlanBytes(run, PlanNights(run, settings), o, p, part); status != kExitOk)
      return status;
    names.push_back(run.site);
    parts.push_back(std::move(part));
  }
  if (!AsksForSites(o)) {
    bytes = std::move(parts.front());
  } else if (p.report) {
    // The texts one after another, each naming its site, a blank line between.
    for (std::size_t k = 0; k < parts.size(); ++k) bytes += (k > 0 ? "\n" : "") + parts[k];
  } else {
    bytes = JoinSiteOutputs(names, parts, o.format, o.compact);
  }
  return kExitOk;
}

}  // namespace

int RunPlan(const PredictOptions& o, const PlanOptions& p) {
  if (o.print) {
    Complain(PlanPrintRefused());
    return kExitUsage;
  }
  if (p.esl && (!p.sequence || p.sequence->empty())) {
    Complain(DescribePlanFailure(PlanFailure::NoSequence));
    return kExitUsage;
  }
  // A file size limit (ulimit -f) makes a write fail, told as any failure
  // to write, instead of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  CalculationFailure failure;
  ProgressLine progress(o.quiet);
  const bool joins =
      p.report || (!p.esl && (o.format == OutputFormat::Csv || o.format == OutputFormat::Json ||
                              o.format == OutputFormat::Ics));
  const std::optional<std::vector<ObservingRun>> runs =
      CalculateAsked(o, joins, failure, &progress);
  progress.Erase();
  if (ProgressLine::Interrupted()) return StoppedByCtrlC();
  if (!runs) {
    Complain(failure.message);
    return failure.status;
  }
  std::string bytes;
  if (const int status = PlansOfTheSites(*runs, o, p, bytes); status != kExitOk) return status;
  if (ProgressLine::Interrupted()) return StoppedByCtrlC();
  std::string reason;
  const bool toFile = o.output && *o.output != "-";
  const WriteOutcome written = toFile ? WriteOutputWith(*o.output, BytesWriter(bytes), reason,
                                                        [] { return ProgressLine::Interrupted(); })
                                      : BytesWriter(bytes)(STDOUT_FILENO, reason, {});
  if (written == WriteOutcome::Stopped) return StoppedByCtrlC();
  if (written != WriteOutcome::Written) {
    Complain(CannotWrite(toFile ? *o.output : std::string("standard output"), reason));
    return kExitCannotWrite;
  }
  // The output is in place: a Ctrl-C from now on ends nothing.
  ProgressLine::ClaimStop();
  return kExitOk;
}

}  // namespace dravo
