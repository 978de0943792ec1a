// The calculation as one JSON object, written an event at a time and each
// event a member at a time: nlohmann-json dumps every scalar, and the
// objects and arrays around them are laid out as its dump of the whole
// document would lay them out, byte for byte.

#include <nlohmann/json.hpp>

#include "report/export_rows.h"

namespace dravo {
namespace {

using nlohmann::ordered_json;

// A scalar's text as the library dumps it (numbers, strings, true, false,
// null), invalid UTF-8 in a text replaced, never thrown over.
void AppendScalar(const ordered_json& scalar, std::string& out) {
  out += scalar.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// An object or array written member by member, laid out as the library's
// dump lays out the whole document (two blanks an indent level when
// pretty, `depth` levels in). No document is built: the library's
// destruction of a non-empty object or array takes memory of its own, and
// where none is left that ends the process instead of failing the
// allocation.
class Members {
 public:
  Members(std::string& out, bool compact, int depth, bool array)
      : out_(out), compact_(compact), depth_(depth), array_(array) {}
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  void Value(const char* key, const ordered_json& scalar) {
    Next(key);
    AppendScalar(scalar, out_);
  }
  // A member that is an object or an array of its own, written by `write`
  // into the Members it is given.
  template <typename Write>
  void Nested(const char* key, bool array, Write write) {
    Next(key);
    Members inner(out_, compact_, depth_ + 1, array);
    write(inner);
    inner.End();
  }
  void End() {
    if (count_ == 0) {
      out_ += array_ ? "[]" : "{}";
      return;
    }
    if (!compact_) NewLine(depth_);
    out_ += array_ ? ']' : '}';
  }

 private:
  void NewLine(int depth) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(2 * depth), ' ');
  }
  // The opening or the comma before a member, and its key in an object.
  void Next(const char* key) {
    out_ += count_++ == 0 ? (array_ ? '[' : '{') : ',';
    if (!compact_) NewLine(depth_ + 1);
    if (array_) return;
    out_ += '"';
    out_ += key;
    out_ += compact_ ? "\":" : "\": ";
  }

  std::string& out_;
  bool compact_;
  int depth_;
  bool array_;
  std::size_t count_ = 0;
};

ordered_json Time(const ExportTime& t, bool utcZ) { return IsoText(t, utcZ); }
ordered_json Time(const std::optional<ExportTime>& t, bool utcZ) {
  return t ? Time(*t, utcZ) : ordered_json(nullptr);
}
ordered_json Optional(const std::optional<double>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}
ordered_json TextOrNull(const std::string& text) { return text.empty() ? ordered_json(nullptr) : ordered_json(text); }

void Eclipse(const ExportEclipse& x, Members& o) {
  o.Value("hours", x.durationHours);
  o.Value("start_utc", Time(x.start, true));
  o.Value("end_utc", Time(x.end, true));
  o.Value("start_local", Time(x.startLocal, false));
  o.Value("end_local", Time(x.endLocal, false));
  o.Value("observable_fraction", x.fraction);
  o.Value("observable_start_utc", Time(x.observableStart, true));
  o.Value("observable_end_utc", Time(x.observableEnd, true));
}

// What the catalogue says of the star: every field, null where unknown.
void AddTraits(const StarTraits* traits, Members& e) {
  const StarTraits none;
  const StarTraits& t = traits != nullptr ? *traits : none;
  e.Value("mag_max", Optional(t.magMax));
  e.Value("mag_max_band", TextOrNull(t.bandMax));
  e.Value("mag_min", Optional(t.magMin));
  e.Value("mag_min_band", TextOrNull(t.bandMin));
  e.Value("depth_mag", Optional(t.depthMag));
  e.Value("depth_from", TextOrNull(DepthSourceText(t.depthSource)));
  e.Value("var_type", TextOrNull(t.varType));
  e.Value("priority", Optional(t.priority));
}

void Trust(const ExportTrust& t, Members& o) {
  o.Value("epoch_cycles", t.cycle);
  o.Value("epoch_years", t.years);
  o.Value("sigma_d", Optional(t.sigmaDays));
  o.Value("sigma_min", t.sigmaDays ? ordered_json(*t.sigmaDays * 1440) : ordered_json(nullptr));
  o.Value("stale", t.stale);
  o.Value("run_start_utc", Time(t.runStart, true));
  o.Value("run_end_utc", Time(t.runEnd, true));
  o.Value("run_start_local", Time(t.runStartLocal, false));
  o.Value("run_end_local", Time(t.runEndLocal, false));
  o.Value("run_observable_fraction", t.runStart ? ordered_json(t.runFraction) : ordered_json(nullptr));
}

void Event(const ExportRow& r, Members& e) {
  e.Value("reduced_jd", r.jd);
  e.Value("reduced_jd_shown", r.jdText);
  e.Value("utc", Time(r.ut, true));
  e.Value("local", Time(r.local, false));
  e.Value("night", r.nightDate);
  e.Value("weekday", r.nightWeekday);
  e.Value("star", r.star);
  e.Value("star_record", r.starRecord);
  e.Value("type", r.type);
  e.Value("cycle", r.cycle);
  e.Value("azimuth_deg", r.azimuth);
  e.Value("altitude_deg", r.altitude);
  e.Value("azimuth_shown", r.azimuthText);
  e.Value("altitude_shown", r.altitudeText);
  e.Value("hour_angle_h", r.hourAngle);
  e.Value("airmass", Optional(r.airmass));
  e.Value("elements_reduced_jd", Optional(r.elementsTime));
  if (r.moon) {
    e.Nested("moon", false, [&m = *r.moon](Members& o) {
      o.Value("altitude_deg", m.altitude);
      o.Value("illuminated", m.illuminatedFraction);
      o.Value("distance_deg", m.distance);
      o.Value("flag", m.flagged);
    });
  } else {
    e.Value("moon", nullptr);
  }
  if (r.eclipse) {
    e.Nested("eclipse", false, [&x = *r.eclipse](Members& o) { Eclipse(x, o); });
  } else {
    e.Value("eclipse", nullptr);
  }
  AddTraits(r.traits, e);
  if (r.trust) e.Nested("trust", false, [&t = *r.trust](Members& o) { Trust(t, o); });
}

void Night(const ExportNight& n, Members& o) {
  o.Value("date", n.date);
  o.Value("weekday", n.weekday);
  o.Value("dark", n.darkKind);
  o.Value("dark_begin_utc", Time(n.darkBeginUt, true));
  o.Value("dark_end_utc", Time(n.darkEndUt, true));
  o.Value("dark_begin_local", Time(n.darkBeginLocal, false));
  o.Value("dark_end_local", Time(n.darkEndLocal, false));
}

void Texts(const std::vector<std::string>& texts, Members& a) {
  for (const std::string& text : texts) a.Value(nullptr, text);
}

void Inputs(const ExportData& d, Members& inputs) {
  inputs.Value("program", d.program);
  inputs.Nested("site", false, [&d](Members& o) {
    o.Value("longitude_west_deg", d.longitudeWest);
    o.Value("latitude_deg", d.latitude);
    o.Value("longitude_text", d.longitudeText);
    o.Value("latitude_text", d.latitudeText);
  });
  inputs.Value("zone", d.zone);
  inputs.Value("start_date", d.startDate);
  inputs.Value("nights", d.nightCount);
  inputs.Nested("window", false, [&d](Members& o) {
    o.Value("start_reduced_jd", d.windowStartJd);
    o.Value("end_reduced_jd", d.windowEndJd);
    o.Value("start_utc", Time(d.windowStartUt, true));
    o.Value("end_utc", Time(d.windowEndUt, true));
    o.Value("start_local", Time(d.windowStartLocal, false));
    o.Value("end_local", Time(d.windowEndLocal, false));
  });
  inputs.Value("max_sun_deg", d.maxSun);
  inputs.Value("min_star_deg", d.minStar);
  inputs.Value("secondary", d.secondary);
  inputs.Value("elements", d.elements);
  inputs.Value("coverage", d.coverage);
  inputs.Value("duration_hours", Optional(d.durationHours));
  inputs.Value("max_moon_flag", d.maxMoonFlag);
  inputs.Value("star_source", d.starSource);
  inputs.Value("star_file", d.starFile);
  inputs.Value("strict", d.strict);
  inputs.Value("columns", d.columns ? ordered_json(*d.columns) : ordered_json(nullptr));
  inputs.Value("readme", d.readMe ? ordered_json(*d.readMe) : ordered_json(nullptr));
  inputs.Value("star_count", d.starCount);
  inputs.Value("brightest_mag", Optional(d.brightest));
  inputs.Value("faintest_mag", Optional(d.faintest));
  inputs.Value("min_depth_mag", Optional(d.minDepth));
  if (d.types.empty()) {
    inputs.Value("types", nullptr);
  } else {
    inputs.Nested("types", true, [&d](Members& a) { Texts(d.types, a); });
  }
}

}  // namespace

std::string JsonStringText(const std::string& text) {
  std::string out;
  AppendScalar(ordered_json(text), out);
  return out;
}

std::string JsonHead(const ExportData& d, bool compact) {
  std::string out;
  Members top(out, compact, 0, false);
  if (d.site) top.Value("site", *d.site);
  top.Nested("inputs", false, [&d](Members& o) { Inputs(d, o); });
  top.Nested("nights", true, [&d](Members& a) {
    for (const ExportNight& n : d.nights) a.Nested(nullptr, false, [&n](Members& o) { Night(n, o); });
  });
  // The events' array is opened here and closed by JsonTail.
  top.Value("events", nullptr);
  out.resize(out.size() - 4);  // "null"
  out += '[';
  return out;
}

void AppendJsonEvent(const ExportRow& row, bool compact, std::string& out) {
  out += ',';
  if (!compact) out += "\n    ";
  Members event(out, compact, 2, false);
  Event(row, event);
  event.End();
}

std::string JsonTail(bool anyEvent, bool compact) {
  if (!anyEvent) return compact ? "]}\n" : "]\n}\n";
  return compact ? "]}\n" : "\n  ]\n}\n";
}

void WriteJson(const ExportData& d, ExportRows& rows, ExportSink& sink, bool compact) {
  sink.Write(JsonHead(d, compact));
  ExportRow r;
  bool first = true;
  std::string text;
  while (rows.Next(r)) {
    text.clear();
    AppendJsonEvent(r, compact, text);
    sink.Write(first ? std::string_view(text).substr(1) : std::string_view(text));
    first = false;
  }
  sink.Write(JsonTail(!first, compact));
}

}  // namespace dravo
