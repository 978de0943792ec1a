// The printed report: the listing laid out for paper.

#include "report/printed_report.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "report/report_lines.h"
#include "report/result_line.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// Left margin of every summary line, night line and result line.
const std::string kPrinterMargin(5, ' ');
// Blanks before the header text on paper.
constexpr int kHeaderIndent = 13;
// Gap before the type on paper.
constexpr int kPaperTypeGap = 2;

void Line(LinePrinter& printer, const std::string& text) {
  printer.Write(text);
  printer.EndLine();
}

// Collects the report's lines with "\n" ends into a text.
class TextCollector : public LinePrinter {
 public:
  explicit TextCollector(std::string& text) : text_(text) {}
  void Write(const std::string& text) override { text_ += text; }
  void WriteBlanks(int count) override { text_.append(static_cast<std::size_t>(count), ' '); }
  void EndLine() override { text_ += '\n'; }

 private:
  std::string& text_;
};

// The header: the title, the summary and the column headings.
void PrintHeader(LinePrinter& printer, const ReportData& data) {
  printer.WriteBlanks(kHeaderIndent);
  Line(printer, ReportTitle());
  printer.EndLine();
  for (SummaryLine line : SummaryLines(data.parameters)) {
    // A zone that is no whole number of hours behind UT, said as it is.
    if (!data.zoneText.empty() && line.label == kTimeZoneLabel) {
      line.value = data.zoneText;
      line.tail.clear();
    }
    Line(printer, kPrinterMargin + line.label + line.value + line.tail);
  }
  printer.EndLine();
  Line(printer, kPaperLocalHeading);
  Line(printer, kPaperColumnTitles);
  Line(printer, kPrinterMargin + kColumnRule);
}

// Whether the report lists any slot (else it is the header alone).
bool HasSlots(const ReportData& data) {
  return data.firstIndex >= 1 && data.firstIndex <= data.table.EventCount();
}

// The lines of slots [first, end) (first >= firstIndex): `change` is the
// number of offset changes marked before them, and goes on from there.
// The first listed slot comes after its offset changes and its night line.
void PrintSlots(LinePrinter& printer, const ReportData& data, std::size_t first, std::size_t end,
                std::size_t& change) {
  const EventTable& table = data.table;
  // The offset changes, each marked before the first event at or after it.
  const auto markChanges = [&](double until) {
    for (; change < data.offsetChanges.size() && data.offsetChanges[change].reducedJd <= until; ++change) {
      Line(printer, kPrinterMargin + data.offsetChanges[change].text);
    }
  };
  if (first == data.firstIndex && first < end) {
    markChanges(table.Slot(data.firstIndex).JD);
    Line(printer, kPrinterMargin + NightLineOf(data, data.firstIndex));
  }
  for (std::size_t n = first; n < end; ++n) {
    const MinimumEvent& event = table.Slot(n);
    markChanges(event.JD);
    // Every event is handled, also when Numdays is 1.
    if (StartsNewNight(data, n)) Line(printer, kPrinterMargin + NightLineOf(data, n));
    if (IsListed(data.parameters, event)) {
      Line(printer, kPrinterMargin + BuildResultLine(table, event, kPaperTypeGap));
    }
  }
  if (end == table.EventCount() + 1) markChanges(std::numeric_limits<double>::infinity());
}

// Whether `text` reads the same in UTF-8 as in code page 437 with its line
// ends kept: line ends and the printable ASCII from the blank to '~' only
// (what a part of plain result lines holds), so that it needs no copy.
bool SameInUtf8(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    return (ch >= ' ' && ch <= '~') || ch == '\n' || ch == '\r';
  });
}

// The offset changes marked before slot `slot` by the lines of the slots
// before it: the same walk without the lines.
std::size_t ChangesBefore(const ReportData& data, std::size_t slot, std::size_t from, std::size_t change) {
  const auto walk = [&](double until) {
    while (change < data.offsetChanges.size() && data.offsetChanges[change].reducedJd <= until) ++change;
  };
  if (from == data.firstIndex && from < slot) walk(data.table.Slot(from).JD);
  for (std::size_t n = from; n < slot; ++n) walk(data.table.Slot(n).JD);
  return change;
}

}  // namespace

void PrintReport(LinePrinter& printer, const ReportData& data) {
  PrintHeader(printer, data);
  if (!HasSlots(data)) return;
  std::size_t change = 0;
  PrintSlots(printer, data, data.firstIndex, data.table.EventCount() + 1, change);
  // No closing line and no page feed.
}

bool WriteReportText(const ReportData& data, unsigned jobs, bool utf8, const WritePart& write,
                     std::size_t partSlots) {
  SlotParts parts;
  if (HasSlots(data)) parts = {data.firstIndex, data.table.EventCount() + 1, std::max<std::size_t>(1, partSlots)};
  // The offset changes marked before each part, found first (a walk over
  // the times alone).
  std::vector<std::size_t> changes(parts.Count() + 1, 0);
  if (!data.offsetChanges.empty()) {
    for (std::size_t k = 1; k < changes.size(); ++k) {
      changes[k] = ChangesBefore(data, parts.PartBegin(k), parts.PartBegin(k - 1), changes[k - 1]);
    }
  }
  const MakePart make = [&](std::size_t k, std::string& text) {
    TextCollector collector(text);
    if (k == 0) PrintHeader(collector, data);
    if (k < parts.Count()) {
      std::size_t change = changes[k];
      PrintSlots(collector, data, parts.PartBegin(k), parts.PartBegin(k + 1), change);
    }
    if (utf8 && !SameInUtf8(text)) text = Cp437ToUtf8(text, /*keepLineEnds=*/true);
  };
  return WriteInOrder(std::max<std::size_t>(1, parts.Count()), jobs, make, write, kReportPartsAhead);
}

std::string ReportText(const ReportData& data) {
  std::string text;
  TextCollector collector(text);
  PrintReport(collector, data);
  return text;
}

}  // namespace dravo
