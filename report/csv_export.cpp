// The minima as CSV (RFC 4180): a header row, one row per minimum.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "report/export_rows.h"

namespace dravo {
namespace {

// A field quoted when it holds a comma, a quote or a line end.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A double in the shortest text that reads back as the same double.
std::string Number(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Optional(const std::optional<double>& value) { return value ? Number(*value) : ""; }

std::string Row(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) line += ',';
    line += Field(fields[k]);
  }
  return line + "\r\n";
}

}  // namespace

std::string CsvText(const ExportData& data) {
  std::string out = Row({"jd", "utc", "local", "night", "weekday", "star", "type", "azimuth",
                         "altitude", "azimuth_shown", "altitude_shown", "hour_angle", "airmass",
                         "elements_time", "moon_altitude", "moon_illuminated", "moon_distance",
                         "moon_flag", "eclipse_start", "eclipse_end", "observable_fraction",
                         "observable_start", "observable_end", "night_dark", "night_dark_begin",
                         "night_dark_end"});
  for (const ExportRow& r : data.rows) {
    std::vector<std::string> fields = {
        r.jdText, IsoText(r.ut, true), IsoText(r.local), r.nightDate, r.nightWeekday, r.star, r.type,
        Number(r.azimuth), Number(r.altitude), r.azimuthText, r.altitudeText, Number(r.hourAngle),
        Optional(r.airmass), Optional(r.elementsTime)};
    if (r.moon) {
      fields.insert(fields.end(), {Number(r.moon->altitude), Number(r.moon->illuminatedFraction),
                                   Number(r.moon->distance), r.moon->flagged ? "moon" : ""});
    } else {
      fields.insert(fields.end(), {"", "", "", ""});
    }
    if (r.eclipse) {
      fields.insert(fields.end(),
                    {IsoText(r.eclipse->start, true), IsoText(r.eclipse->end, true),
                     Number(r.eclipse->fraction),
                     r.eclipse->observableStart ? IsoText(*r.eclipse->observableStart, true) : "",
                     r.eclipse->observableEnd ? IsoText(*r.eclipse->observableEnd, true) : ""});
    } else {
      fields.insert(fields.end(), {"", "", "", "", ""});
    }
    // The night's dark span (the Sun below MaxSun), local time.
    std::string kind, begin, end;
    if (const ExportNight* n = NightOn(data, r.nightDate)) {
      kind = n->darkKind;
      if (n->darkBeginLocal) begin = IsoText(*n->darkBeginLocal);
      if (n->darkEndLocal) end = IsoText(*n->darkEndLocal);
    }
    fields.insert(fields.end(), {kind, begin, end});
    out += Row(fields);
  }
  return out;
}

}  // namespace dravo
