// The minima as CSV (RFC 4180): a header row, one row per minimum, written
// a row at a time. Date-times are "YYYY-MM-DD HH:MM:SS" (the form
// spreadsheets import as date-times): UTC in every column whose name ends
// in "_utc" and in "utc", the local clock in "local" with its offset in a
// column of its own.

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "report/export_rows.h"

namespace dravo {
namespace {

constexpr const char* kColumns[] = {
    "reduced_jd", "utc", "local", "utc_offset_minutes", "night", "weekday", "star",
    "star_record", "type", "cycle", "azimuth_deg", "altitude_deg", "azimuth_shown",
    "altitude_shown", "hour_angle_h", "airmass", "elements_reduced_jd", "moon_altitude_deg",
    "moon_illuminated", "moon_distance_deg", "moon_flag", "eclipse_hours", "eclipse_start_utc",
    "eclipse_end_utc", "observable_fraction", "observable_start_utc", "observable_end_utc",
    "night_dark", "night_dark_begin_utc", "night_dark_end_utc"};

// One line of fields being built.
struct Line {
  std::string text;
  std::size_t fields = 0;
};

// Appends a field, quoted when it holds a comma, a quote or a line end.
void Field(Line& out, const std::string& text) {
  std::string& line = out.text;
  if (out.fields++ > 0) line += ',';
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// A double in the shortest text that reads back as the same double.
std::string Number(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Optional(const std::optional<double>& value) { return value ? Number(*value) : ""; }
std::string Optional(const std::optional<ExportTime>& time) {
  return time ? SpreadsheetText(*time) : "";
}

// The night of a row: rows come in time order, so mostly the last one found.
const ExportNight* NightOf(const ExportData& data, const std::string& date, const ExportNight*& last) {
  if (last == nullptr || last->date != date) last = NightOn(data, date);
  return last;
}

void AppendRow(Line& line, const ExportRow& r, const ExportNight* night) {
  for (const std::string& f :
       {r.jdText, SpreadsheetText(r.ut), SpreadsheetText(r.local), std::to_string(r.local.offsetMinutes),
        r.nightDate, r.nightWeekday, r.star, std::to_string(r.starRecord), r.type,
        std::to_string(r.cycle), Number(r.azimuth), Number(r.altitude), r.azimuthText,
        r.altitudeText, Number(r.hourAngle), Optional(r.airmass), Optional(r.elementsTime)}) {
    Field(line, f);
  }
  const std::optional<ExportMoon>& m = r.moon;
  Field(line, m ? Number(m->altitude) : "");
  Field(line, m ? Number(m->illuminatedFraction) : "");
  Field(line, m ? Number(m->distance) : "");
  Field(line, m ? (m->flagged ? "1" : "0") : "");
  const std::optional<ExportEclipse>& x = r.eclipse;
  Field(line, x ? Number(x->durationHours) : "");
  Field(line, x ? SpreadsheetText(x->start) : "");
  Field(line, x ? SpreadsheetText(x->end) : "");
  Field(line, x ? Number(x->fraction) : "");
  Field(line, x ? Optional(x->observableStart) : "");
  Field(line, x ? Optional(x->observableEnd) : "");
  Field(line, night ? night->darkKind : "");
  Field(line, night ? Optional(night->darkBeginUt) : "");
  Field(line, night ? Optional(night->darkEndUt) : "");
}

}  // namespace

void WriteCsv(const ExportData& data, ExportRows& rows, ExportSink& sink) {
  Line line;
  for (const char* column : kColumns) Field(line, column);
  line.text += "\r\n";
  sink.Write(line.text);
  ExportRow r;
  const ExportNight* last = nullptr;
  while (rows.Next(r)) {
    line.text.clear();
    line.fields = 0;
    AppendRow(line, r, NightOf(data, r.nightDate, last));
    line.text += "\r\n";
    sink.Write(line.text);
  }
}

}  // namespace dravo
