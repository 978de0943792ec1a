// The result listing on the screen.

#include "app/listing_screen.h"

#include <cstdint>
#include <string>

#include "app/console/console.h"
#include "report/report_lines.h"
#include "report/result_line.h"

namespace dravo {
namespace {

// Result lines shown between two paging prompts.
constexpr int16_t kLinesPerPage = 10;
// Gap before the type on the screen.
constexpr int kScreenTypeGap = 3;
// Esc at the paging prompt ends the listing on the screen.
constexpr char kEscapeKey = 27;
// Column at which the answer to the print question is echoed.
constexpr int kPrintEchoColumn = 22;

// One summary line: label in light grey, value in yellow, tail in light
// grey, then a line end.
void WriteSummaryLine(Console& console, const std::string& label, const std::string& value,
                 const std::string& tail) {
  console.SetColors(kLightGrey, kBlue);
  console.WriteText(label);
  console.SetColors(kYellow, kBlue);
  console.WriteText(value);
  console.SetColors(kLightGrey, kBlue);
  console.WriteLine(tail);
}

void Header(Console& console, const ReportParameters& p) {
  console.SetColors(kBrightWhite, kBlue);
  console.ClearScreen();
  console.WriteLine(std::string(10, ' ') + ReportTitle());
  console.WriteLine();
  for (const SummaryLine& line : SummaryLines(p)) {
    WriteSummaryLine(console, line.label, line.value, line.tail);
  }
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine(kScreenLocalHeading);
  console.WriteLine(kScreenColumnTitles);
  console.WriteLine(kColumnRule);
}

// The paging prompt; afterwards its row is blanked and the listing goes on
// from there. Returns false for Esc: the rest of the listing is skipped
// (the printed report still holds it).
bool PagingPrompt(Console& console) {
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine("Press any key for more data");
  console.SetColors(kYellow, kBlue);
  const std::string key = console.WaitKey();
  console.MoveCursor(console.CursorRow() - 1, 1);
  console.WriteLine(std::string(80, ' '));  // exactly one row
  console.MoveCursor(console.CursorRow() - 1, 1);
  return key != std::string(1, kEscapeKey);
}

// "PRINT RESULTS? (Y/n)": true unless the key is "N". Enter is echoed as the
// carriage return it is, which the console takes as a line end.
bool PrintQuestion(Console& console) {
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine();
  console.WriteLine("PRINT RESULTS? (Y/n)");
  const std::string key = AskKey(console);
  console.SetColors(kYellow, kBlue);
  console.MoveCursor(console.CursorRow() - 1, kPrintEchoColumn);
  console.WriteLine(key);
  return key != "N";
}

}  // namespace

bool ShowResults(Console& console, const ReportData& data) {
  const ReportParameters& p = data.parameters;
  const EventTable& table = data.table;
  Header(console, p);

  const std::size_t count = table.EventCount();
  if (data.firstIndex >= 1 && data.firstIndex <= count) {
    const MinimumEvent& first = table.Slot(data.firstIndex);
    console.WriteLine(NightLine(first.JD, p.TimeZone));  // still bright white
    console.SetColors(kYellow, kBlue);

    int16_t pageCount = 0;
    for (std::size_t n = data.firstIndex; n <= count; ++n) {
      const MinimumEvent& event = table.Slot(n);
      if (StartsNewNight(data, n)) {
        if (p.Numdays == 1) break;  // one night only
        console.WriteLine(NightLine(event.JD, p.TimeZone));
      }
      if (IsListed(p, event)) {
        console.WriteLine(BuildResultLine(table, event, kScreenTypeGap));
        ++pageCount;
      }
      if (pageCount == kLinesPerPage) {
        if (!PagingPrompt(console)) break;
        pageCount = 0;
      }
    }
  }
  return PrintQuestion(console);
}

}  // namespace dravo
