// The printed report: the listing laid out for paper.

#include "report/printed_report.h"

#include <limits>
#include <string>

#include "report/report_lines.h"
#include "report/result_line.h"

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

// Collects the report's lines with "\n" ends.
class TextCollector : public LinePrinter {
 public:
  void Write(const std::string& text) override { text_ += text; }
  void EndLine() override { text_ += '\n'; }
  std::string Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

void PrintReport(LinePrinter& printer, const ReportData& data) {
  const ReportParameters& p = data.parameters;
  const EventTable& table = data.table;

  printer.WriteBlanks(kHeaderIndent);
  Line(printer, ReportTitle());
  printer.EndLine();
  for (SummaryLine line : SummaryLines(p)) {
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

  const std::size_t count = table.EventCount();
  if (data.firstIndex < 1 || data.firstIndex > count) return;

  // The offset changes, each marked before the first event at or after it.
  std::size_t change = 0;
  const auto markChanges = [&](double until) {
    for (; change < data.offsetChanges.size() && data.offsetChanges[change].reducedJd <= until; ++change) {
      Line(printer, kPrinterMargin + data.offsetChanges[change].text);
    }
  };
  markChanges(table.Slot(data.firstIndex).JD);
  Line(printer, kPrinterMargin + NightLineOf(data, data.firstIndex));
  for (std::size_t n = data.firstIndex; n <= count; ++n) {
    const MinimumEvent& event = table.Slot(n);
    markChanges(event.JD);
    // Every event is handled, also when Numdays is 1.
    if (StartsNewNight(data, n)) Line(printer, kPrinterMargin + NightLineOf(data, n));
    if (IsListed(p, event)) Line(printer, kPrinterMargin + BuildResultLine(table, event, kPaperTypeGap));
  }
  markChanges(std::numeric_limits<double>::infinity());
  // No closing line and no page feed.
}

std::string ReportText(const ReportData& data) {
  TextCollector collector;
  PrintReport(collector, data);
  return collector.Text();
}

}  // namespace dravo
