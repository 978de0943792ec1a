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
    line += text;  // the common case, without a copy
    return;
  }
  line += CsvFieldText(text);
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

// Each column's name beside its value, in the order written.
struct Column {
  const char* name;
  std::string (*value)(const ExportRow& r, const ExportNight* night);
};

using Row = const ExportRow&;
using Night = const ExportNight*;

std::string Moon(const std::optional<ExportMoon>& m, double ExportMoon::*field) {
  return m ? Number((*m).*field) : "";
}

const Column kColumns[] = {
    {"reduced_jd", [](Row r, Night) { return r.jdText; }},
    {"utc", [](Row r, Night) { return SpreadsheetText(r.ut); }},
    {"local", [](Row r, Night) { return SpreadsheetText(r.local); }},
    {"utc_offset_minutes", [](Row r, Night) { return std::to_string(r.local.offsetMinutes); }},
    {"night", [](Row r, Night) { return r.nightDate; }},
    {"weekday", [](Row r, Night) { return r.nightWeekday; }},
    {"star", [](Row r, Night) { return r.star; }},
    {"star_record", [](Row r, Night) { return std::to_string(r.starRecord); }},
    {"type", [](Row r, Night) { return r.type; }},
    {"cycle", [](Row r, Night) { return std::to_string(r.cycle); }},
    {"azimuth_deg", [](Row r, Night) { return Number(r.azimuth); }},
    {"altitude_deg", [](Row r, Night) { return Number(r.altitude); }},
    {"azimuth_shown", [](Row r, Night) { return r.azimuthText; }},
    {"altitude_shown", [](Row r, Night) { return r.altitudeText; }},
    {"hour_angle_h", [](Row r, Night) { return Number(r.hourAngle); }},
    {"airmass", [](Row r, Night) { return Optional(r.airmass); }},
    {"elements_reduced_jd", [](Row r, Night) { return Optional(r.elementsTime); }},
    {"moon_altitude_deg", [](Row r, Night) { return Moon(r.moon, &ExportMoon::altitude); }},
    {"moon_illuminated", [](Row r, Night) { return Moon(r.moon, &ExportMoon::illuminatedFraction); }},
    {"moon_distance_deg", [](Row r, Night) { return Moon(r.moon, &ExportMoon::distance); }},
    {"moon_flag", [](Row r, Night) { return r.moon ? std::string(r.moon->flagged ? "1" : "0") : ""; }},
    {"eclipse_hours", [](Row r, Night) { return r.eclipse ? Number(r.eclipse->durationHours) : ""; }},
    {"eclipse_start_utc", [](Row r, Night) { return r.eclipse ? SpreadsheetText(r.eclipse->start) : ""; }},
    {"eclipse_end_utc", [](Row r, Night) { return r.eclipse ? SpreadsheetText(r.eclipse->end) : ""; }},
    {"observable_fraction", [](Row r, Night) { return r.eclipse ? Number(r.eclipse->fraction) : ""; }},
    {"observable_start_utc",
     [](Row r, Night) { return r.eclipse ? Optional(r.eclipse->observableStart) : ""; }},
    {"observable_end_utc", [](Row r, Night) { return r.eclipse ? Optional(r.eclipse->observableEnd) : ""; }},
    {"night_dark", [](Row, Night n) { return n ? n->darkKind : ""; }},
    {"night_dark_begin_utc", [](Row, Night n) { return n ? Optional(n->darkBeginUt) : ""; }},
    {"night_dark_end_utc", [](Row, Night n) { return n ? Optional(n->darkEndUt) : ""; }},
};

void AppendRow(Line& line, const ExportRow& r, const ExportNight* night) {
  for (const Column& column : kColumns) Field(line, column.value(r, night));
}

// After them, when the rows carry their trust.
const Column kTrustColumns[] = {
    {"epoch_cycles", [](Row r, Night) { return r.trust ? Number(r.trust->cycle) : ""; }},
    {"epoch_years", [](Row r, Night) { return r.trust ? Number(r.trust->years) : ""; }},
    {"sigma_d", [](Row r, Night) { return r.trust ? Optional(r.trust->sigmaDays) : ""; }},
    {"sigma_min",
     [](Row r, Night) { return r.trust && r.trust->sigmaDays ? Number(*r.trust->sigmaDays * 1440) : ""; }},
    {"stale", [](Row r, Night) { return r.trust ? std::string(r.trust->stale ? "1" : "0") : ""; }},
    {"run_start_utc", [](Row r, Night) { return r.trust ? Optional(r.trust->runStart) : ""; }},
    {"run_end_utc", [](Row r, Night) { return r.trust ? Optional(r.trust->runEnd) : ""; }},
};

// After them, when the catalogue says something of its stars.
std::string Traits(Row r, const std::optional<double> StarTraits::*field) {
  return r.traits ? Optional((*r.traits).*field) : "";
}
std::string TraitText(Row r, const std::string StarTraits::*field) { return r.traits ? (*r.traits).*field : ""; }

const Column kTraitColumns[] = {
    {"mag_max", [](Row r, Night) { return Traits(r, &StarTraits::magMax); }},
    {"mag_max_band", [](Row r, Night) { return TraitText(r, &StarTraits::bandMax); }},
    {"mag_min", [](Row r, Night) { return Traits(r, &StarTraits::magMin); }},
    {"mag_min_band", [](Row r, Night) { return TraitText(r, &StarTraits::bandMin); }},
    {"depth_mag", [](Row r, Night) { return Traits(r, &StarTraits::depthMag); }},
    {"depth_from", [](Row r, Night) { return r.traits ? std::string(DepthSourceText(r.traits->depthSource)) : ""; }},
    {"var_type", [](Row r, Night) { return TraitText(r, &StarTraits::varType); }},
    {"priority", [](Row r, Night) { return Traits(r, &StarTraits::priority); }},
};

}  // namespace

void WriteCsv(const ExportData& data, ExportRows& rows, ExportSink& sink) {
  Line line;
  for (const Column& column : kColumns) Field(line, column.name);
  if (data.trust) {
    for (const Column& column : kTrustColumns) Field(line, column.name);
  }
  if (data.traits) {
    for (const Column& column : kTraitColumns) Field(line, column.name);
  }
  line.text += "\r\n";
  sink.Write(line.text);
  ExportRow r;
  const ExportNight* last = nullptr;
  while (rows.Next(r)) {
    line.text.clear();
    line.fields = 0;
    AppendRow(line, r, NightOf(data, r.nightDate, last));
    if (data.trust) {
      for (const Column& column : kTrustColumns) Field(line, column.value(r, nullptr));
    }
    if (data.traits) {
      for (const Column& column : kTraitColumns) Field(line, column.value(r, nullptr));
    }
    line.text += "\r\n";
    sink.Write(line.text);
  }
}

}  // namespace dravo
