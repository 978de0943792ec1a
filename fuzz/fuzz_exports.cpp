// Fuzz target: the CSV, JSON and iCalendar writers (streamed into a
// string), each read back by a parser of its format.
//
// The input becomes an ExportData of up to three minima: star names (code
// page 437 bytes as UTF-8, the way names reach the writers), times, angles
// and the optional Moon and eclipse parts. Checked:
// - CSV: RFC 4180 fields, one header and one row per minimum, each row as
//   wide as the header; the star, type and numbers read back as written
//   (numbers to the bit);
// - JSON: parses (a SAX parse, no tree); one event per minimum with its
//   star, type and azimuth;
// - iCalendar: libical parses it back to one VEVENT per minimum whose
//   SUMMARY starts with the star's name and whose start is the minimum's
//   UTC time (or its eclipse's start).
#include <libical/ical.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/export_rows.h"
#include "text/cp437.h"

namespace {

// Takes bytes from the input in turn; zeros once it is used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int Int(int low, int high) { return low + static_cast<int>((Byte() | Byte() << 8) % (high - low + 1)); }
  double Finite() {
    double value = 0;
    for (std::size_t k = 0; k < sizeof value; ++k) reinterpret_cast<uint8_t*>(&value)[k] = Byte();
    return std::isfinite(value) ? value : 0.5;
  }
  std::string Text(std::size_t most) {
    const std::size_t length = Byte() % (most + 1);
    std::string text;
    for (std::size_t k = 0; k < length && pos_ < size_; ++k) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

dravo::ExportTime TimeOf(Bytes& in, int offsetMinutes) {
  return {in.Int(1000, 9999), in.Int(1, 12), in.Int(1, 28), in.Int(0, 23), in.Int(0, 59), in.Int(0, 59),
          offsetMinutes};
}

dravo::ExportRow RowOf(Bytes& in) {
  dravo::ExportRow r;
  r.jd = in.Finite();
  r.jdText = std::to_string(in.Int(0, 99999)) + "." + std::to_string(in.Int(0, 9999));
  r.ut = TimeOf(in, 0);
  r.local = TimeOf(in, in.Int(-1440, 1440));
  r.nightDate = "2026-12-22";
  r.nightWeekday = "Tuesday";
  r.star = dravo::Cp437ToUtf8(in.Text(40), false);
  r.starRecord = static_cast<std::size_t>(in.Int(1, 30000));
  r.type = (in.Byte() & 1) != 0 ? "I" : "II";
  r.azimuth = in.Finite();
  r.altitude = in.Finite();
  r.azimuthText = dravo::Cp437ToUtf8(in.Text(8), false);
  r.altitudeText = dravo::Cp437ToUtf8(in.Text(8), false);
  r.hourAngle = in.Finite();
  const uint8_t parts = in.Byte();
  if ((parts & 1) != 0) r.airmass = in.Finite();
  if ((parts & 2) != 0) r.elementsTime = in.Finite();
  if ((parts & 4) != 0) r.moon = dravo::ExportMoon{in.Finite(), in.Finite(), in.Finite(), (parts & 8) != 0};
  if ((parts & 16) != 0) {
    dravo::ExportEclipse e;
    e.start = TimeOf(in, 0);
    e.end = TimeOf(in, 0);
    e.startLocal = TimeOf(in, 0);
    e.endLocal = TimeOf(in, 0);
    e.fraction = in.Finite();
    if ((parts & 32) != 0) e.observableStart = TimeOf(in, 0);
    if ((parts & 32) != 0) e.observableEnd = TimeOf(in, 0);
    r.eclipse = e;
  }
  return r;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  bool quoted = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
        row.back() += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
      rows.push_back(row);
      row.assign(1, "");
      ++k;
    } else {
      row.back() += c;
    }
  }
  if (quoted || row.size() != 1 || !row[0].empty()) std::abort();  // every row ends in CR LF
  return rows;
}

double NumberOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) std::abort();
  return value;
}

std::size_t Column(const std::vector<std::string>& header, const char* name) {
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (header[k] == name) return k;
  }
  std::abort();
}

using Rows = std::vector<dravo::ExportRow>;

std::string CsvOf(const dravo::ExportData& data, const Rows& list) {
  dravo::ExportRowList rows(list);
  dravo::StringSink sink;
  dravo::WriteCsv(data, rows, sink);
  return sink.text;
}

void CheckCsv(const dravo::ExportData& data, const Rows& list) {
  const auto rows = ParseCsv(CsvOf(data, list));
  if (rows.size() != list.size() + 1) std::abort();
  const std::size_t star = Column(rows[0], "star"), type = Column(rows[0], "type");
  const std::size_t azimuth = Column(rows[0], "azimuth_deg"), altitude = Column(rows[0], "altitude_deg");
  for (std::size_t k = 0; k < list.size(); ++k) {
    const auto& row = rows[k + 1];
    const dravo::ExportRow& r = list[k];
    if (row.size() != rows[0].size() || row[star] != r.star || row[type] != r.type) std::abort();
    if (NumberOf(row[azimuth]) != r.azimuth || NumberOf(row[altitude]) != r.altitude) std::abort();
  }
}

// The events of a JSON export as a SAX parse sees them: the star, type and
// azimuth of each object in the top-level "events" array. No tree is built,
// yet the whole text is parsed (and a syntax error ends the run).
class EventsReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  struct Event {
    std::optional<std::string> star, type;
    std::optional<double> azimuth;
  };
  std::optional<std::vector<Event>> events;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t v) override { return Number(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Number(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Number(v); }
  bool string(string_t& v) override {
    if (InEvent() && key_ == "star") events->back().star = v;
    if (InEvent() && key_ == "type") events->back().type = v;
    return Value();
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    if (depth_ == 2 && inEvents_) events->emplace_back();
    ++depth_;
    key_.clear();
    return true;
  }
  bool key(string_t& k) override {
    key_ = k;
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && key_ == "events" && !events) {
      events.emplace();
      inEvents_ = true;
    }
    ++depth_;
    key_.clear();
    return true;
  }
  bool end_array() override {
    if (depth_ == 2) inEvents_ = false;
    return End();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    std::abort();
  }

 private:
  bool InEvent() const { return inEvents_ && depth_ == 3; }
  bool Number(double v) {
    if (InEvent() && key_ == "azimuth_deg") events->back().azimuth = v;
    return Value();
  }
  bool Value() {
    key_.clear();
    return true;
  }
  bool End() {
    --depth_;
    key_.clear();
    return true;
  }

  int depth_ = 0;
  bool inEvents_ = false;
  std::string key_;
};

void CheckJson(const dravo::ExportData& data, const Rows& list, bool compact) {
  dravo::ExportRowList rows(list);
  dravo::StringSink sink;
  dravo::WriteJson(data, rows, sink, compact);
  EventsReader reader;
  if (!nlohmann::json::sax_parse(sink.text, &reader) || !reader.events) std::abort();
  const std::vector<EventsReader::Event>& events = *reader.events;
  if (events.size() != list.size()) std::abort();
  for (std::size_t k = 0; k < list.size(); ++k) {
    const dravo::ExportRow& r = list[k];
    if (events[k].star != r.star || events[k].type != r.type || events[k].azimuth != r.azimuth) std::abort();
  }
}

std::string Unblanked(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

void CheckIcs(const dravo::ExportData& data, const Rows& list) {
  std::string error;
  dravo::ExportRowList rows(list);
  dravo::StringSink sink;
  if (!dravo::WriteIcs(data, rows, sink, error)) {
    if (error.empty()) std::abort();  // a refusal says why
    return;
  }
  const std::string& text = sink.text;
  icalcomponent* calendar = icalparser_parse_string(text.c_str());
  if (calendar == nullptr) std::abort();
  std::size_t k = 0;
  for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT), ++k) {
    if (k >= list.size()) std::abort();
    const dravo::ExportRow& r = list[k];
    const char* summary = icalcomponent_get_summary(event);
    // libical drops the blanks that start a value.
    if (summary == nullptr || Unblanked(summary).rfind(Unblanked(r.star + " - "), 0) != 0) std::abort();
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const dravo::ExportTime& t = r.eclipse ? r.eclipse->start : r.ut;
    if (start.year != t.year || start.month != t.month || start.day != t.day || start.hour != t.hour ||
        start.minute != t.minute || start.second != t.second) {
      std::abort();
    }
  }
  if (k != list.size()) std::abort();
  icalcomponent_free(calendar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  dravo::ExportData export_;
  export_.program = "Dravonelle 2.3";
  export_.zone = (in.Byte() & 1) != 0 ? "UT-7" : "Europe/Prague";
  export_.starFile = dravo::Cp437ToUtf8(in.Text(20), false);
  export_.longitudeWest = in.Finite();
  export_.latitude = in.Finite();
  export_.windowStartUt = TimeOf(in, 0);
  export_.windowEndUt = TimeOf(in, 0);
  export_.eventSpanHours = 0;  // an event without an eclipse starts at its minimum
  Rows rows(static_cast<std::size_t>(in.Int(0, 3)));  // small results: the work per input stays small
  for (dravo::ExportRow& row : rows) row = RowOf(in);
  CheckCsv(export_, rows);
  CheckJson(export_, rows, (size & 1) != 0);
  CheckIcs(export_, rows);
  return 0;
}
