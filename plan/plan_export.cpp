// The plan's CSV and JSON.

#include "plan/plan_export.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "report/export_builder.h"
#include "report/export_rows.h"

namespace dravo {
namespace {

// Turns night plans into CSV or JSON text, skipped minima included. PlanCsv and PlanJson both walk
// the nights and their entries in the order given, and reach each minimum, its star's name and its
// catalogue traits through the entry's slot in the run's table. The CSV puts everything in one
// flat row per entry, while the JSON divides each night into two arrays whose objects come from
// EntryJson. The CSV has trait columns only when the run holds traits; the JSON has the trait keys
// in every entry, null where nothing is known.
std::string Fixed4(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// UTC: RFC 3339 in the JSON, the spreadsheets' date-time in the CSV.
std::string Utc(double jd) { return IsoText(ExportTimeOf(jd, 0), /*utcZ=*/true); }
std::string CsvUtc(double jd) { return SpreadsheetText(ExportTimeOf(jd, 0)); }

// The local date of the night's first noon: "2026-12-22".
std::string NightDate(const ObservingRun& run, const NightPlan& plan) {
  // The offset is asked for at the span's begin, so the whole night carries one date even though
  // it runs past midnight: a span from noon on 22 December to noon on the 23rd is "2026-12-22"
  // throughout.
  const ExportTime t = ExportTimeOf(plan.span.begin, run.zone.OffsetMinutesAt(plan.span.begin));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

nlohmann::ordered_json ScoreJson(const ScoreParts& s) {
  // An ordered_json keeps its keys in the order they are first set, so the order of these
  // assignments is the order in the output.
  nlohmann::ordered_json j;
  j["total"] = s.Total();
  j["observable"] = s.observable;
  j["altitude"] = s.altitude;
  j["twilight"] = s.twilight;
  j["moon"] = s.moon;
  j["sigma"] = s.sigma;
  j["staleness"] = s.staleness;
  j["priority"] = s.priority;
  return j;
}

// What the catalogue says of the star of the minimum at `slot`, or null.
const StarTraits* TraitsOf(const ObservingRun& run, std::size_t slot) {
  // Slots count from 1, so slot 1 is extras[0]. Slot 0 wraps round to the largest size_t, fails
  // the bound test and, like a slot past the extras, takes the star from the table.
  const std::size_t star = slot - 1 < run.extras.size() ? run.extras[slot - 1].starIndex : run.table.Slot(slot).Star;
  // The pointer leads into run.traits, so it holds only while the run lives and that vector is
  // unchanged. A run without traits gives null for each star.
  return star < run.traits.size() ? &run.traits[star] : nullptr;
}

// The shortest text that reads back as the same double, as predict's CSV.
std::string Shortest(const std::optional<double>& value) {
  // An unknown value leaves the field empty, which a reader can tell from a measured 0.
  if (!value) return "";
  char text[40];
  // to_chars writes no closing null, so the string must be built from the end pointer. The
  // shortest form of a double takes at most 24 characters, which is why the error code needs no
  // test with 40.
  const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
  return std::string(text, end);
}

// The CSV's columns of the star's brightness and type, after the score's.
constexpr const char* kTraitHeader = ",mag_max,mag_max_band,mag_min,mag_min_band,depth_mag,var_type";
std::string TraitFields(const StarTraits* t) {
  // Six commas make six empty fields, one for each column in kTraitHeader, so the row stays as
  // wide as the others. Change the header, this line and the return below together.
  if (t == nullptr) return ",,,,,,";
  return "," + Shortest(t->magMax) + "," + CsvFieldText(t->bandMax) + "," + Shortest(t->magMin) + "," +
         CsvFieldText(t->bandMin) + "," + Shortest(t->depthMag) + "," + CsvFieldText(t->varType);
}

void TraitJson(const StarTraits* traits, nlohmann::ordered_json& j) {
  // A default-made StarTraits takes the place of a missing one, so both cases run through the same
  // assignments and no key is dropped.
  const StarTraits none;
  const StarTraits& t = traits != nullptr ? *traits : none;
  // The nullptr branch becomes a JSON null, so an absent magnitude is never written as 0.
  const auto number = [](const std::optional<double>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; };
  const auto text = [](const std::string& v) { return v.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v); };
  j["mag_max"] = number(t.magMax);
  j["mag_max_band"] = text(t.bandMax);
  j["mag_min"] = number(t.magMin);
  j["mag_min_band"] = text(t.bandMin);
  j["depth_mag"] = number(t.depthMag);
  j["var_type"] = text(t.varType);
}

nlohmann::ordered_json EntryJson(const ObservingRun& run, const PlanEntry& e) {
  const MinimumEvent& event = run.table.Slot(e.slot);
  nlohmann::ordered_json j;
  j["star"] = StarNameUtf8(run, event);
  j["type"] = MinimumTypeText(event.Type);
  j["utc"] = Utc(event.JD);
  j["window_start_utc"] = Utc(e.windowStart);
  j["window_end_utc"] = Utc(e.windowEnd);
  j["score"] = ScoreJson(e.score);
  TraitJson(TraitsOf(run, e.slot), j);
  // A pick has no "reason" key, and "overlaps" appears only for an overlap skip, so readers must
  // allow for both being absent.
  if (!e.picked) {
    j["reason"] = SkipReasonText(e.reason);
    if (e.reason == SkipReason::Overlap) {
      // blockedBy is a slot like e.slot, and is read only when the reason is Overlap.
      const MinimumEvent& by = run.table.Slot(e.blockedBy);
      j["overlaps"] = StarNameUtf8(run, by) + " " + MinimumTypeText(by.Type) + " " + Utc(by.JD);
    }
  }
  return j;
}

}  // namespace

std::string PlanCsv(const ObservingRun& run, const std::vector<NightPlan>& plans) {
  // These 17 names must match, in number and order, the fields joined in the row expression below;
  // nothing checks that they do.
  std::string out =
      "night,star,type,utc,window_start_utc,window_end_utc,picked,reason,overlaps,score,observable,altitude,"
      "twilight,moon,sigma,staleness,priority";
  // Decided once for the whole output, so the header and all the rows have the same width: 17
  // columns, or 23 with traits. A star without traits then gets blanks.
  const bool traits = !run.traits.empty();
  out += traits ? std::string(kTraitHeader) + "\r\n" : "\r\n";
  for (const NightPlan& plan : plans) {
    const std::string night = NightDate(run, plan);
    for (const PlanEntry& e : plan.entries) {
      const MinimumEvent& event = run.table.Slot(e.slot);
      std::string overlaps;
      if (!e.picked && e.reason == SkipReason::Overlap) {
        const MinimumEvent& by = run.table.Slot(e.blockedBy);
        overlaps = StarNameUtf8(run, by) + " " + MinimumTypeText(by.Type) + " " + CsvUtc(by.JD);
      }
      const ScoreParts& s = e.score;
      // The star's name and the overlap text go through CsvFieldText because they are free text;
      // the dates, yes/no and scores are written bare. Rows end in CR LF, like the header.
      out += night + "," + CsvFieldText(StarNameUtf8(run, event)) + "," + MinimumTypeText(event.Type) + "," +
             CsvUtc(event.JD) + "," + CsvUtc(e.windowStart) + "," + CsvUtc(e.windowEnd) + "," + (e.picked ? "yes" : "no") +
             "," + (e.picked ? "" : SkipReasonText(e.reason)) + "," + CsvFieldText(overlaps) + "," + Fixed4(s.Total()) +
             "," + Fixed4(s.observable) + "," + Fixed4(s.altitude) + "," + Fixed4(s.twilight) + "," +
             Fixed4(s.moon) + "," + Fixed4(s.sigma) + "," + Fixed4(s.staleness) + "," + Fixed4(s.priority) +
             (traits ? TraitFields(TraitsOf(run, e.slot)) : std::string()) + "\r\n";
    }
  }
  return out;
}

std::string PlanJson(const ObservingRun& run, const std::vector<NightPlan>& plans, bool compact) {
  nlohmann::ordered_json root;
  root["score"] =
      "observable * altitude * twilight * moon * sigma * staleness * priority; the picks of a night the "
      "largest sum whose windows do not overlap";
  root["nights"] = nlohmann::ordered_json::array();
  for (const NightPlan& plan : plans) {
    nlohmann::ordered_json night;
    night["night"] = NightDate(run, plan);
    night["total"] = plan.total;
    // Both arrays are made before any entry is added, so a night without picks still shows an
    // empty "picks" array, and "picks" comes before "skipped" even when the first entry is a skip.
    night["picks"] = nlohmann::ordered_json::array();
    night["skipped"] = nlohmann::ordered_json::array();
    for (const PlanEntry& e : plan.entries) night[e.picked ? "picks" : "skipped"].push_back(EntryJson(run, e));
    root["nights"].push_back(std::move(night));
  }
  // An indent of -1 puts everything on one line, 2 indents by two blanks. dump throws on a string
  // that is not valid UTF-8, so the names must already be UTF-8 here.
  return root.dump(compact ? -1 : 2) + "\n";
}

}  // namespace dravo
