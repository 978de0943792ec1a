// The calculation as one JSON object, written an event at a time: the
// inputs and the nights are small and made whole (nlohmann-json); each event
// is made, dumped and let go. The bytes are those of the whole object dumped
// at once.

#include <nlohmann/json.hpp>

#include "report/export_rows.h"

namespace dravo {
namespace {

using nlohmann::ordered_json;

ordered_json Time(const ExportTime& t, bool utcZ) { return IsoText(t, utcZ); }
ordered_json Time(const std::optional<ExportTime>& t, bool utcZ) {
  return t ? Time(*t, utcZ) : ordered_json(nullptr);
}
ordered_json Optional(const std::optional<double>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json Eclipse(const ExportEclipse& x) {
  ordered_json o;
  o["hours"] = x.durationHours;
  o["start_utc"] = Time(x.start, true);
  o["end_utc"] = Time(x.end, true);
  o["start_local"] = Time(x.startLocal, false);
  o["end_local"] = Time(x.endLocal, false);
  o["observable_fraction"] = x.fraction;
  o["observable_start_utc"] = Time(x.observableStart, true);
  o["observable_end_utc"] = Time(x.observableEnd, true);
  return o;
}

ordered_json TextOrNull(const std::string& text) { return text.empty() ? ordered_json(nullptr) : ordered_json(text); }

// What the catalogue says of the star: every field, null where unknown.
void AddTraits(const StarTraits* traits, ordered_json& e) {
  const StarTraits none;
  const StarTraits& t = traits != nullptr ? *traits : none;
  e["mag_max"] = Optional(t.magMax);
  e["mag_max_band"] = TextOrNull(t.bandMax);
  e["mag_min"] = Optional(t.magMin);
  e["mag_min_band"] = TextOrNull(t.bandMin);
  e["depth_mag"] = Optional(t.depthMag);
  e["depth_from"] = TextOrNull(DepthSourceText(t.depthSource));
  e["var_type"] = TextOrNull(t.varType);
  e["priority"] = Optional(t.priority);
}

ordered_json Event(const ExportRow& r) {
  ordered_json e;
  e["reduced_jd"] = r.jd;
  e["reduced_jd_shown"] = r.jdText;
  e["utc"] = Time(r.ut, true);
  e["local"] = Time(r.local, false);
  e["night"] = r.nightDate;
  e["weekday"] = r.nightWeekday;
  e["star"] = r.star;
  e["star_record"] = r.starRecord;
  e["type"] = r.type;
  e["cycle"] = r.cycle;
  e["azimuth_deg"] = r.azimuth;
  e["altitude_deg"] = r.altitude;
  e["azimuth_shown"] = r.azimuthText;
  e["altitude_shown"] = r.altitudeText;
  e["hour_angle_h"] = r.hourAngle;
  e["airmass"] = Optional(r.airmass);
  e["elements_reduced_jd"] = Optional(r.elementsTime);
  if (r.moon) {
    e["moon"] = {{"altitude_deg", r.moon->altitude},
                 {"illuminated", r.moon->illuminatedFraction},
                 {"distance_deg", r.moon->distance},
                 {"flag", r.moon->flagged}};
  } else {
    e["moon"] = nullptr;
  }
  e["eclipse"] = r.eclipse ? Eclipse(*r.eclipse) : ordered_json(nullptr);
  AddTraits(r.traits, e);
  if (r.trust) {
    const ExportTrust& t = *r.trust;
    ordered_json o;
    o["epoch_cycles"] = t.cycle;
    o["epoch_years"] = t.years;
    o["sigma_d"] = Optional(t.sigmaDays);
    o["sigma_min"] = t.sigmaDays ? ordered_json(*t.sigmaDays * 1440) : ordered_json(nullptr);
    o["stale"] = t.stale;
    o["run_start_utc"] = Time(t.runStart, true);
    o["run_end_utc"] = Time(t.runEnd, true);
    o["run_start_local"] = Time(t.runStartLocal, false);
    o["run_end_local"] = Time(t.runEndLocal, false);
    o["run_observable_fraction"] = t.runStart ? ordered_json(t.runFraction) : ordered_json(nullptr);
    e["trust"] = o;
  }
  return e;
}

ordered_json Night(const ExportNight& n) {
  ordered_json o;
  o["date"] = n.date;
  o["weekday"] = n.weekday;
  o["dark"] = n.darkKind;
  o["dark_begin_utc"] = Time(n.darkBeginUt, true);
  o["dark_end_utc"] = Time(n.darkEndUt, true);
  o["dark_begin_local"] = Time(n.darkBeginLocal, false);
  o["dark_end_local"] = Time(n.darkEndLocal, false);
  return o;
}

ordered_json Inputs(const ExportData& d) {
  ordered_json inputs;
  inputs["program"] = d.program;
  inputs["site"] = {{"longitude_west_deg", d.longitudeWest},
                    {"latitude_deg", d.latitude},
                    {"longitude_text", d.longitudeText},
                    {"latitude_text", d.latitudeText}};
  inputs["zone"] = d.zone;
  inputs["start_date"] = d.startDate;
  inputs["nights"] = d.nightCount;
  inputs["window"] = {{"start_reduced_jd", d.windowStartJd},
                      {"end_reduced_jd", d.windowEndJd},
                      {"start_utc", Time(d.windowStartUt, true)},
                      {"end_utc", Time(d.windowEndUt, true)},
                      {"start_local", Time(d.windowStartLocal, false)},
                      {"end_local", Time(d.windowEndLocal, false)}};
  inputs["max_sun_deg"] = d.maxSun;
  inputs["min_star_deg"] = d.minStar;
  inputs["secondary"] = d.secondary;
  inputs["elements"] = d.elements;
  inputs["coverage"] = d.coverage;
  inputs["duration_hours"] = Optional(d.durationHours);
  inputs["max_moon_flag"] = d.maxMoonFlag;
  inputs["star_source"] = d.starSource;
  inputs["star_file"] = d.starFile;
  inputs["strict"] = d.strict;
  inputs["columns"] = d.columns ? ordered_json(*d.columns) : ordered_json(nullptr);
  inputs["readme"] = d.readMe ? ordered_json(*d.readMe) : ordered_json(nullptr);
  inputs["star_count"] = d.starCount;
  inputs["brightest_mag"] = Optional(d.brightest);
  inputs["faintest_mag"] = Optional(d.faintest);
  inputs["min_depth_mag"] = Optional(d.minDepth);
  inputs["types"] = d.types.empty() ? ordered_json(nullptr) : ordered_json(d.types);
  return inputs;
}

// Invalid UTF-8 in a name is replaced, never thrown over. Pretty output is
// indented `depth` levels as it would be inside the whole object.
std::string Dump(const ordered_json& value, bool compact, int depth) {
  std::string text = value.dump(compact ? -1 : 2, ' ', false, ordered_json::error_handler_t::replace);
  if (compact) return text;
  const std::string indent = "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ');
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') {
      out += indent;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string JsonStringText(const std::string& text) { return Dump(ordered_json(text), true, 0); }

std::string JsonHead(const ExportData& d, bool compact) {
  ordered_json nights = ordered_json::array();
  for (const ExportNight& n : d.nights) nights.push_back(Night(n));
  const char* const nl = compact ? "" : "\n";
  const std::string gap = compact ? "" : " ";
  const std::string at1 = compact ? "" : "  ";
  const std::string site =
      d.site ? "\"site\":" + gap + Dump(ordered_json(*d.site), compact, 1) + "," + nl + at1 : std::string();
  return std::string("{") + nl + at1 + site + "\"inputs\":" + gap + Dump(Inputs(d), compact, 1) + "," + nl +
         at1 + "\"nights\":" + gap + Dump(nights, compact, 1) + "," + nl + at1 + "\"events\":" + gap + "[";
}

void AppendJsonEvent(const ExportRow& row, bool compact, std::string& out) {
  out += ',';
  if (!compact) out += "\n    ";
  out += Dump(Event(row), compact, 2);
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
