// The minima as CSV (RFC 4180): a header row, one row per minimum, written
// a row at a time. Date-times are "YYYY-MM-DD HH:MM:SS" (the form
// spreadsheets import as date-times): UTC in every column whose name ends
// in "_utc" and in "utc", the local clock in "local" with its offset in a
// column of its own. Each field is appended to one line buffer kept from
// row to row: no text is made per field.

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "report/export_rows.h"

namespace dravo {

namespace {

// One line of fields being appended to a text.
class CsvLine {
 public:
  explicit CsvLine(std::string& text) : text_(text) {}
  void End() { text_ += "\r\n"; }
  // A text field, quoted when it holds a comma, a quote or a line end.
  void Text(std::string_view value) {
    Separate();
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
      text_.append(value);  // the common case, as it stands
      return;
    }
    text_ += CsvFieldText(std::string(value));
  }
  // A field that never needs quoting (a number, a date-time, a keyword).
  void Plain(std::string_view value) {
    Separate();
    text_.append(value);
  }
  void Empty() { Separate(); }
  // A double in the shortest text that reads back as the same double.
  void Number(double value) {
    char digits[40];
    Plain(std::string_view(digits, static_cast<std::size_t>(
                                       std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
  }
  template <typename Whole>
  void Integer(Whole value) {
    char digits[24];
    Plain(std::string_view(digits, static_cast<std::size_t>(
                                       std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
  }
  void Time(const ExportTime& time) {
    Separate();
    AppendSpreadsheetText(text_, time);
  }
  void Number(const std::optional<double>& value) { value ? Number(*value) : Empty(); }
  void Time(const std::optional<ExportTime>& time) { time ? Time(*time) : Empty(); }
  void Flag(bool value) { Plain(value ? "1" : "0"); }

 private:
  void Separate() {
    if (fields_++ > 0) text_ += ',';
  }
  std::string& text_;
  std::size_t fields_ = 0;
};

// The night of a row: rows come in time order, so mostly the last one found.
const ExportNight* NightOf(const ExportData& data, const std::string& date, const ExportNight*& last) {
  if (last == nullptr || last->date != date) last = NightOn(data, date);
  return last;
}

using Row = const ExportRow&;
using Night = const ExportNight*;

// Each column's name beside the writing of its value, in the order written.
struct Column {
  const char* name;
  void (*value)(CsvLine& out, Row r, Night night);
};

void Moon(CsvLine& out, const std::optional<ExportMoon>& m, double ExportMoon::*field) {
  m ? out.Number((*m).*field) : out.Empty();
}

const Column kColumns[] = {
    {"reduced_jd", [](CsvLine& o, Row r, Night) { o.Text(r.jdText); }},
    {"utc", [](CsvLine& o, Row r, Night) { o.Time(r.ut); }},
    {"local", [](CsvLine& o, Row r, Night) { o.Time(r.local); }},
    {"utc_offset_minutes", [](CsvLine& o, Row r, Night) { o.Integer(r.local.offsetMinutes); }},
    {"night", [](CsvLine& o, Row r, Night) { o.Text(r.nightDate); }},
    {"weekday", [](CsvLine& o, Row r, Night) { o.Text(r.nightWeekday); }},
    {"star", [](CsvLine& o, Row r, Night) { o.Text(r.star); }},
    {"star_record", [](CsvLine& o, Row r, Night) { o.Integer(r.starRecord); }},
    {"type", [](CsvLine& o, Row r, Night) { o.Text(r.type); }},
    {"cycle", [](CsvLine& o, Row r, Night) { o.Integer(r.cycle); }},
    {"azimuth_deg", [](CsvLine& o, Row r, Night) { o.Number(r.azimuth); }},
    {"altitude_deg", [](CsvLine& o, Row r, Night) { o.Number(r.altitude); }},
    {"azimuth_shown", [](CsvLine& o, Row r, Night) { o.Text(r.azimuthText); }},
    {"altitude_shown", [](CsvLine& o, Row r, Night) { o.Text(r.altitudeText); }},
    {"hour_angle_h", [](CsvLine& o, Row r, Night) { o.Number(r.hourAngle); }},
    {"airmass", [](CsvLine& o, Row r, Night) { o.Number(r.airmass); }},
    {"elements_reduced_jd", [](CsvLine& o, Row r, Night) { o.Number(r.elementsTime); }},
    {"moon_altitude_deg", [](CsvLine& o, Row r, Night) { Moon(o, r.moon, &ExportMoon::altitude); }},
    {"moon_illuminated", [](CsvLine& o, Row r, Night) { Moon(o, r.moon, &ExportMoon::illuminatedFraction); }},
    {"moon_distance_deg", [](CsvLine& o, Row r, Night) { Moon(o, r.moon, &ExportMoon::distance); }},
    {"moon_flag", [](CsvLine& o, Row r, Night) { r.moon ? o.Flag(r.moon->flagged) : o.Empty(); }},
    {"eclipse_hours", [](CsvLine& o, Row r, Night) { r.eclipse ? o.Number(r.eclipse->durationHours) : o.Empty(); }},
    {"eclipse_start_utc", [](CsvLine& o, Row r, Night) { r.eclipse ? o.Time(r.eclipse->start) : o.Empty(); }},
    {"eclipse_end_utc", [](CsvLine& o, Row r, Night) { r.eclipse ? o.Time(r.eclipse->end) : o.Empty(); }},
    {"observable_fraction", [](CsvLine& o, Row r, Night) { r.eclipse ? o.Number(r.eclipse->fraction) : o.Empty(); }},
    {"observable_start_utc",
     [](CsvLine& o, Row r, Night) { r.eclipse ? o.Time(r.eclipse->observableStart) : o.Empty(); }},
    {"observable_end_utc",
     [](CsvLine& o, Row r, Night) { r.eclipse ? o.Time(r.eclipse->observableEnd) : o.Empty(); }},
    {"night_dark", [](CsvLine& o, Row, Night n) { n ? o.Text(n->darkKind) : o.Empty(); }},
    {"night_dark_begin_utc", [](CsvLine& o, Row, Night n) { n ? o.Time(n->darkBeginUt) : o.Empty(); }},
    {"night_dark_end_utc", [](CsvLine& o, Row, Night n) { n ? o.Time(n->darkEndUt) : o.Empty(); }},
};

// After them, when the rows carry their trust.
const Column kTrustColumns[] = {
    {"epoch_cycles", [](CsvLine& o, Row r, Night) { r.trust ? o.Number(r.trust->cycle) : o.Empty(); }},
    {"epoch_years", [](CsvLine& o, Row r, Night) { r.trust ? o.Number(r.trust->years) : o.Empty(); }},
    {"sigma_d", [](CsvLine& o, Row r, Night) { r.trust ? o.Number(r.trust->sigmaDays) : o.Empty(); }},
    {"sigma_min",
     [](CsvLine& o, Row r, Night) {
       r.trust && r.trust->sigmaDays ? o.Number(*r.trust->sigmaDays * 1440) : o.Empty();
     }},
    {"stale", [](CsvLine& o, Row r, Night) { r.trust ? o.Flag(r.trust->stale) : o.Empty(); }},
    {"run_start_utc", [](CsvLine& o, Row r, Night) { r.trust ? o.Time(r.trust->runStart) : o.Empty(); }},
    {"run_end_utc", [](CsvLine& o, Row r, Night) { r.trust ? o.Time(r.trust->runEnd) : o.Empty(); }},
};

// After them, when the catalogue says something of its stars.
void Traits(CsvLine& o, Row r, const std::optional<double> StarTraits::*field) {
  r.traits ? o.Number((*r.traits).*field) : o.Empty();
}
void TraitText(CsvLine& o, Row r, const std::string StarTraits::*field) {
  r.traits ? o.Text((*r.traits).*field) : o.Empty();
}

const Column kTraitColumns[] = {
    {"mag_max", [](CsvLine& o, Row r, Night) { Traits(o, r, &StarTraits::magMax); }},
    {"mag_max_band", [](CsvLine& o, Row r, Night) { TraitText(o, r, &StarTraits::bandMax); }},
    {"mag_min", [](CsvLine& o, Row r, Night) { Traits(o, r, &StarTraits::magMin); }},
    {"mag_min_band", [](CsvLine& o, Row r, Night) { TraitText(o, r, &StarTraits::bandMin); }},
    {"depth_mag", [](CsvLine& o, Row r, Night) { Traits(o, r, &StarTraits::depthMag); }},
    {"depth_from",
     [](CsvLine& o, Row r, Night) { r.traits ? o.Text(DepthSourceText(r.traits->depthSource)) : o.Empty(); }},
    {"var_type", [](CsvLine& o, Row r, Night) { TraitText(o, r, &StarTraits::varType); }},
    {"priority", [](CsvLine& o, Row r, Night) { Traits(o, r, &StarTraits::priority); }},
};

}  // namespace

void AppendCsvHeader(const ExportData& data, std::string& out) {
  CsvLine line(out);
  for (const Column& column : kColumns) line.Text(column.name);
  if (data.trust) {
    for (const Column& column : kTrustColumns) line.Text(column.name);
  }
  if (data.traits) {
    for (const Column& column : kTraitColumns) line.Text(column.name);
  }
  line.End();
}

void AppendCsvRow(const ExportData& data, const ExportRow& r, const ExportNight*& lastNight, std::string& out) {
  CsvLine line(out);
  const ExportNight* night = NightOf(data, r.nightDate, lastNight);
  for (const Column& column : kColumns) column.value(line, r, night);
  if (data.trust) {
    for (const Column& column : kTrustColumns) column.value(line, r, nullptr);
  }
  if (data.traits) {
    for (const Column& column : kTraitColumns) column.value(line, r, nullptr);
  }
  line.End();
}

void WriteCsv(const ExportData& data, ExportRows& rows, ExportSink& sink) {
  std::string text;
  AppendCsvHeader(data, text);
  sink.Write(text);
  ExportRow r;
  const ExportNight* last = nullptr;
  while (rows.Next(r)) {
    text.clear();
    AppendCsvRow(data, r, last, text);
    sink.Write(text);
  }
}

}  // namespace dravo
