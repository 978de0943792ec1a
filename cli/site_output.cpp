// Several sites' results in one output.

#include "cli/site_output.h"

#include <memory>

#include "report/site_exports.h"
#include "files/text_reader.h"

namespace dravo {

// Puts the results of several sites into one output, either from runs still in memory or from
// finished texts of one site each. The first way pairs each run's export data with its rows and
// hands all the pairs to one format writer over a shared sink. The second way parses nothing: it
// adds text around CSV and JSON parts and cuts calendars at their event marks. Both take a
// calendar's frame from the first site, so the order of the sites matters there.
std::string SiteReportLine(const std::string& siteUtf8) {
  // The report's own margin of five blanks.
  return "     Site = " + Utf8ToCp437IfUtf8(siteUtf8) + "\n";
}

bool WriteSitesExport(const std::vector<ObservingRun>& runs, const ExportRequest& request, OutputFormat format,
                      bool compact, unsigned jobs, ExportSink& sink, std::string& refusal) {
  std::vector<ExportData> data;
  std::vector<std::unique_ptr<CalculationRows>> rows;
  std::vector<SitePart> parts;
  data.reserve(runs.size());
  for (const ObservingRun& run : runs) {
    data.push_back(ExportDataOf(run, request));
    rows.push_back(std::make_unique<CalculationRows>(run));
  }
  // The parts hold bare pointers into `data` and `rows`, so they are made only once both lists are
  // full, and both must outlive the writers below.
  for (std::size_t k = 0; k < runs.size(); ++k) parts.push_back({&data[k], rows[k].get()});
  if (format == OutputFormat::Csv) WriteSitesCsv(parts, sink);
  if (format == OutputFormat::Json) WriteSitesJson(parts, sink, compact);
  if (format == OutputFormat::Ics) {
    // One calendar: its frame and stamp once, each site's events in parts.
    IcsFrame frame;
    if (data.empty() || !IcsFrameOf(data.front(), frame, refusal)) return false;
    sink.Write(frame.head);
    // A refusal in this loop comes after the head, and perhaps earlier sites' events, went to the
    // sink: on false the output is an unfinished calendar.
    for (std::size_t k = 0; k < runs.size(); ++k) {
      if (!WriteCalculationIcsEvents(runs[k], data[k], frame.stamp, sink, jobs, {}, refusal)) return false;
    }
    sink.Write(frame.tail);
  }
  return true;
}

namespace {

// The events of a calendar: from its first BEGIN:VEVENT to the end of its
// last END:VEVENT.
std::string_view CalendarEvents(std::string_view ics) {
  const std::size_t begin = ics.find("BEGIN:VEVENT\r\n");
  const std::string_view last = "END:VEVENT\r\n";
  const std::size_t end = ics.rfind(last);
  if (begin == std::string_view::npos || end == std::string_view::npos) return {};
  return ics.substr(begin, end + last.size() - begin);
}

}  // namespace

std::string JoinSiteOutputs(const std::vector<std::string>& names, const std::vector<std::string>& parts,
                            OutputFormat format, bool compact) {
  StringSink out;
  if (format == OutputFormat::Csv) {
    for (std::size_t k = 0; k < parts.size(); ++k) {
      SiteColumnSink column(out, names[k], k == 0);
      column.Write(parts[k]);
    }
  } else if (format == OutputFormat::Json) {
    // Compact output for sites A and B comes out as
    // {"sites":[{"site":"A","plan":...},{"site":"B","plan":...}]} and a line end; the comma goes
    // before each entry but the first.
    const std::string nl = compact ? "" : "\n", gap = compact ? "" : " ";
    out.Write("{" + nl + (compact ? "" : "  ") + "\"sites\":" + gap + "[");
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::string indent = compact ? "" : "      ";
      out.Write((k > 0 ? "," : "") + nl + (compact ? "" : "    ") + "{" + nl + indent + "\"site\":" + gap +
                JsonStringText(names[k]) + "," + nl + indent + "\"plan\":" + gap);
      IndentSink indented(out, indent);
      indented.Write(parts[k]);
      out.Write(nl + (compact ? "" : "    ") + "}");
    }
    out.Write(nl + (compact ? "" : "  ") + "]" + nl + "}\n");
  } else if (format == OutputFormat::Ics && !parts.empty()) {
    const std::string& first = parts.front();
    // The first calendar up to the end of its events, every other's events, the first's end.
    const std::size_t lastEvent = first.rfind("END:VEVENT\r\n");
    // The end mark is 12 bytes long, so a last event mark found at 500 gives a cut at 512. Without
    // events the cut falls before the calendar's closing line, so that other sites' events still
    // land inside it.
    std::size_t after =
        lastEvent != std::string::npos ? lastEvent + std::string_view("END:VEVENT\r\n").size() : first.rfind("END:VCALENDAR");
    if (after == std::string::npos) after = first.size();
    out.Write(std::string_view(first).substr(0, after));
    for (std::size_t k = 1; k < parts.size(); ++k) out.Write(CalendarEvents(parts[k]));
    out.Write(std::string_view(first).substr(after));
  } else if (!parts.empty()) {
    out.Write(parts.front());
  }
  return out.text;
}

}  // namespace dravo
