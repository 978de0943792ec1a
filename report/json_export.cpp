// The calculation as one JSON object (nlohmann-json).

#include <nlohmann/json.hpp>

#include "report/export_rows.h"

namespace dravo {
namespace {

using nlohmann::ordered_json;

ordered_json Time(const ExportTime& t, bool utcZ) { return IsoText(t, utcZ); }

ordered_json Optional(const std::optional<double>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json Event(const ExportRow& r) {
  ordered_json e;
  e["jd"] = r.jd;
  e["jd_shown"] = r.jdText;
  e["utc"] = Time(r.ut, true);
  e["local"] = Time(r.local, false);
  e["night"] = r.nightDate;
  e["weekday"] = r.nightWeekday;
  e["star"] = r.star;
  e["star_record"] = r.starRecord;
  e["type"] = r.type;
  e["azimuth"] = r.azimuth;
  e["altitude"] = r.altitude;
  e["azimuth_shown"] = r.azimuthText;
  e["altitude_shown"] = r.altitudeText;
  e["hour_angle"] = r.hourAngle;
  e["airmass"] = Optional(r.airmass);
  if (r.elementsTime) e["elements_time"] = *r.elementsTime;
  if (r.moon) {
    e["moon"] = {{"altitude", r.moon->altitude},
                 {"illuminated", r.moon->illuminatedFraction},
                 {"distance", r.moon->distance},
                 {"flag", r.moon->flagged}};
  }
  if (r.eclipse) {
    ordered_json x;
    x["start"] = Time(r.eclipse->start, true);
    x["end"] = Time(r.eclipse->end, true);
    x["observable_fraction"] = r.eclipse->fraction;
    x["observable_start"] =
        r.eclipse->observableStart ? Time(*r.eclipse->observableStart, true) : ordered_json(nullptr);
    x["observable_end"] =
        r.eclipse->observableEnd ? Time(*r.eclipse->observableEnd, true) : ordered_json(nullptr);
    e["eclipse"] = x;
  }
  return e;
}

ordered_json Night(const ExportNight& n) {
  ordered_json o;
  o["date"] = n.date;
  o["weekday"] = n.weekday;
  o["dark"] = n.darkKind;
  const auto put = [&o](const char* name, const std::optional<ExportTime>& t, bool utc) {
    o[name] = t ? Time(*t, utc) : ordered_json(nullptr);
  };
  put("dark_begin_utc", n.darkBeginUt, true);
  put("dark_end_utc", n.darkEndUt, true);
  put("dark_begin_local", n.darkBeginLocal, false);
  put("dark_end_local", n.darkEndLocal, false);
  return o;
}

}  // namespace

std::string JsonText(const ExportData& d, bool compact) {
  ordered_json inputs;
  inputs["program"] = d.program;
  inputs["site"] = {{"longitude_west", d.longitudeWest},
                    {"latitude", d.latitude},
                    {"longitude_text", d.longitudeText},
                    {"latitude_text", d.latitudeText}};
  inputs["zone"] = d.zone;
  inputs["window"] = {{"start_jd", d.windowStartJd},
                      {"end_jd", d.windowEndJd},
                      {"start_utc", Time(d.windowStartUt, true)},
                      {"end_utc", Time(d.windowEndUt, true)},
                      {"start_local", Time(d.windowStartLocal, false)},
                      {"end_local", Time(d.windowEndLocal, false)}};
  inputs["max_sun"] = d.maxSun;
  inputs["min_star"] = d.minStar;
  inputs["secondary"] = d.secondary;
  inputs["elements"] = d.elements;
  inputs["coverage"] = d.coverage;
  inputs["star_file"] = d.starFile;
  inputs["star_count"] = d.starCount;

  ordered_json root;
  root["inputs"] = inputs;
  ordered_json nights = ordered_json::array();
  for (const ExportNight& n : d.nights) nights.push_back(Night(n));
  root["nights"] = nights;
  ordered_json events = ordered_json::array();
  for (const ExportRow& r : d.rows) events.push_back(Event(r));
  root["events"] = events;
  // Invalid UTF-8 in a name is replaced, never thrown over.
  return root.dump(compact ? -1 : 2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace dravo
