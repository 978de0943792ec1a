// The result listing on the screen.

#include "predict/listing.h"

#include <cstdint>
#include <string>

#include "app/console/console.h"
#include "predict/number_text.h"
#include "predict/result_line.h"

namespace dravo {
namespace {

// Result lines shown between two paging prompts.
constexpr int16_t kLinesPerPage = 10;
// Gap before the type on the screen.
constexpr int kScreenTypeGap = 3;
// Column at which the answer to the print question is echoed.
constexpr int kPrintEchoColumn = 22;

const std::string kColumnTitles =
    "     JD       Star          Date         time      Azim     Alt    Type";

// One summary line: label in light grey, value in yellow, tail in light
// grey, then a line end.
void SummaryLine(Console& console, const std::string& label, const std::string& value,
                 const std::string& tail) {
  console.SetColors(kLightGrey, kBlue);
  console.WriteText(label);
  console.SetColors(kYellow, kBlue);
  console.WriteText(value);
  console.SetColors(kLightGrey, kBlue);
  console.WriteLine(tail);
}

void Header(Console& console, const RunParameters& p) {
  console.SetColors(kBrightWhite, kBlue);
  console.ClearScreen();
  console.WriteLine(std::string(10, ' ') + "Dravonelle version " + kVersionText + " -- " + kReportNotice);
  console.WriteLine();
  SummaryLine(console, "Longitude = ", PrintedNumber(p.Longitude), "  (ddd.mmss)");
  SummaryLine(console, "Latitude = ", PrintedNumber(p.Latitude), "  (dd.mmss)");
  SummaryLine(console, "Time zone = ", PrintedNumber(static_cast<long long>(p.TimeZone)), "  (7=PDT, 8=PST)");
  SummaryLine(console, "Maximum Sun elevation =", FormattedNumber(p.MaxSun), " degrees");
  SummaryLine(console, "Minimum star elevation =", FormattedNumber(p.MinStar), " degrees");
  SummaryLine(console, "Star data file:  ", p.FileName, "");
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine(std::string(41, ' ') + "LOCAL" + std::string(25, ' '));
  console.WriteLine(kColumnTitles);
  console.WriteLine(std::string(71, '='));
}

// The paging prompt; afterwards its row is blanked and the listing goes on
// from there.
void PagingPrompt(Console& console) {
  console.SetColors(kBrightWhite, kBlue);
  console.WriteLine("Press any key for more data");
  console.SetColors(kYellow, kBlue);
  console.WaitKey();
  console.MoveCursor(console.CursorRow() - 1, 1);
  console.WriteLine(std::string(80, ' '));  // exactly one row
  console.MoveCursor(console.CursorRow() - 1, 1);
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

bool ShowResults(Console& console, const ListingData& data) {
  const RunParameters& p = data.parameters;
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
      if (n > data.firstIndex &&
          NightNumber(event.JD, p.TimeZone) != NightNumber(table.Slot(n - 1).JD, p.TimeZone)) {
        if (p.Numdays == 1) break;  // one night only
        console.WriteLine(NightLine(event.JD, p.TimeZone));
      }
      const std::string line = BuildResultLine(event, kScreenTypeGap);
      if (event.Type == MinimumType::Primary || p.SecMin) {
        console.WriteLine(line);
        ++pageCount;
      }
      if (pageCount == kLinesPerPage) {
        PagingPrompt(console);
        pageCount = 0;
      }
    }
  }
  return PrintQuestion(console);
}

}  // namespace dravo
