// The lines the screen listing and the printed report share.

#include "report/report_lines.h"

#include "report/number_text.h"
#include "report/result_line.h"

namespace dravo {

// The build must define DRAVO_VERSION_TEXT as a string literal, since it initialises a character
// pointer here.
const char* const kVersionText = DRAVO_VERSION_TEXT;

// The trailing blanks count too: 41 + 5 + 25 = 71 characters, as wide as kColumnRule.
const std::string kScreenLocalHeading = std::string(41, ' ') + "LOCAL" + std::string(25, ' ');
const std::string kScreenColumnTitles =
    "     JD       Star          Date         time      Azim     Alt    Type";
const std::string kPaperLocalHeading = std::string(47, ' ') + "LOCAL" + std::string(25, ' ');
const std::string kPaperColumnTitles =
    "          JD         Star        Date          time     Azim     Alt   Type";
const std::string kColumnRule(71, '=');
const char* const kTimeZoneLabel = "Time zone = ";

std::string ReportTitle() {
  return std::string("Dravonelle version ") + kVersionText + " -- " + kReportNotice;
}

// The two coordinates appear as typed, in sexagesimal form, not as decimal degrees.
std::vector<SummaryLine> SummaryLines(const ReportParameters& p) {
  return {
      {"Longitude = ", PrintedNumber(p.Longitude), "  (ddd.mmss)"},
      {"Latitude = ", PrintedNumber(p.Latitude), "  (dd.mmss)"},
      {kTimeZoneLabel, PrintedNumber(static_cast<long long>(p.TimeZone)), "  (7=PDT, 8=PST)"},
      {"Maximum Sun elevation =", FormattedNumber(p.MaxSun), " degrees"},
      {"Minimum star elevation =", FormattedNumber(p.MinStar), " degrees"},
      {"Star data file:  ", p.FileName, ""},
  };
}

// Compares the night number of the slot with that of the slot before it, so the table must be in
// time order. With TimeZone 8, reduced JDs 100.2 and 100.4 give 99.87 and 100.07, hence nights 99
// and 100: a new night.
bool StartsNewNight(const ReportData& data, std::size_t slot) {
  if (slot <= data.firstIndex) return false;
  if (data.offsetMinutes != nullptr && slot <= data.offsetMinutes->size()) {
    // Slots count from 1 and offsets from 0, so slot 5 reads offsets[4] and its predecessor
    // offsets[3]. Each event keeps its own offset, even across a daylight saving change.
    const std::vector<int>& offsets = *data.offsetMinutes;
    return NightNumberAt(data.table.Slot(slot).JD, offsets[slot - 1]) !=
           NightNumberAt(data.table.Slot(slot - 1).JD, offsets[slot - 2]);
  }
  const int16_t zone = data.parameters.TimeZone;
  return NightNumber(data.table.Slot(slot).JD, zone) !=
         NightNumber(data.table.Slot(slot - 1).JD, zone);
}

// Chooses between offset and TimeZone by the same test as StartsNewNight; if the two differed, a
// separator could carry the wrong day's name.
std::string NightLineOf(const ReportData& data, std::size_t slot) {
  const double jd = data.table.Slot(slot).JD;
  if (data.offsetMinutes != nullptr && slot <= data.offsetMinutes->size()) {
    return NightLineAt(jd, (*data.offsetMinutes)[slot - 1]);
  }
  return NightLine(jd, data.parameters.TimeZone);
}

bool IsListed(const ReportParameters& parameters, const MinimumEvent& event) {
  return IsListedEvent(event, parameters.SecMin);
}

}  // namespace dravo
