// The printed report: the listing laid out for paper.

#include "predict/printed_report.h"

#include <string>

#include "predict/number_text.h"
#include "predict/result_line.h"

namespace dravo {
namespace {

// Left margin of every summary line, night line and result line.
const std::string kPrinterMargin(5, ' ');
// Blanks before the header text on paper.
constexpr int kHeaderIndent = 13;
// Gap before the type on paper.
constexpr int kPaperTypeGap = 2;

const std::string kPaperColumnTitles =
    "          JD         Star        Date          time     Azim     Alt   Type";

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

void PrintReport(LinePrinter& printer, const ListingData& data) {
  const RunParameters& p = data.parameters;
  const EventTable& table = data.table;

  printer.WriteBlanks(kHeaderIndent);
  Line(printer, std::string("Dravonelle version ") + kVersionText + " -- " + kReportNotice);
  printer.EndLine();
  Line(printer, kPrinterMargin + "Longitude = " + PrintedNumber(p.Longitude) + "  (ddd.mmss)");
  Line(printer, kPrinterMargin + "Latitude = " + PrintedNumber(p.Latitude) + "  (dd.mmss)");
  Line(printer, kPrinterMargin + "Time zone = " + PrintedNumber(static_cast<long long>(p.TimeZone)) +
                    "  (7=PDT, 8=PST)");
  Line(printer, kPrinterMargin + "Maximum Sun elevation =" + FormattedNumber(p.MaxSun) + " degrees");
  Line(printer, kPrinterMargin + "Minimum star elevation =" + FormattedNumber(p.MinStar) + " degrees");
  Line(printer, kPrinterMargin + "Star data file:  " + p.FileName);
  printer.EndLine();
  Line(printer, std::string(47, ' ') + "LOCAL" + std::string(25, ' '));
  Line(printer, kPaperColumnTitles);
  Line(printer, kPrinterMargin + std::string(71, '='));

  const std::size_t count = table.EventCount();
  if (data.firstIndex < 1 || data.firstIndex > count) return;

  Line(printer, kPrinterMargin + NightLine(table.Slot(data.firstIndex).JD, p.TimeZone));
  for (std::size_t n = data.firstIndex; n <= count; ++n) {
    const MinimumEvent& event = table.Slot(n);
    // Every event is handled, also when Numdays is 1.
    if (n > data.firstIndex &&
        NightNumber(event.JD, p.TimeZone) != NightNumber(table.Slot(n - 1).JD, p.TimeZone)) {
      Line(printer, kPrinterMargin + NightLine(event.JD, p.TimeZone));
    }
    const std::string line = BuildResultLine(event, kPaperTypeGap);
    if (event.Type == MinimumType::Primary || p.SecMin) Line(printer, kPrinterMargin + line);
  }
  // No closing line and no page feed.
}

std::string ReportText(const ListingData& data) {
  TextCollector collector;
  PrintReport(collector, data);
  return collector.Text();
}

}  // namespace dravo
