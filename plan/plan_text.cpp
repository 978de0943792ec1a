// The plan as a text to read.

#include "plan/plan_text.h"

#include <cstdio>

#include "report/export_builder.h"
#include "report/export_rows.h"
#include "report/result_line.h"

namespace dravo {
namespace {

// Lays the plans out as text on the run's local clock. PlanText puts Head first, then for each
// night a heading with its dark span and count, followed by EntryLines for each entry in the order
// the plan holds them. Instants pass through Local before Clock prints them. PlanNote, which words
// the reason behind a skip, can also be called from outside, so a change to its wording reaches
// those callers too.
std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The shortest text of a limit: "-10", "30", "12.5".
std::string Number(double value) {
  char text[48];
  // %g keeps six significant digits and drops trailing zeros, so 30.0 prints as "30".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

ExportTime Local(const ObservingRun& run, double jd) {
  // The offset belongs to the instant, not to the night, so times on either side of a clock change
  // in one night differ in offset.
  return ExportTimeOf(jd, run.zone.OffsetMinutesAt(jd));
}

// "20:17:21", or "20:17" without the seconds.
std::string Clock(const ExportTime& t, bool seconds) {
  char text[16];
  if (seconds) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    // The seconds are dropped, not rounded: 20:17:59 shows as "20:17".
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  }
  return text;
}

// `text` filled with blanks to `width` characters (UTF-8 counted by
// characters), never cut.
std::string Padded(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is C3 A9, and
  // only C3 adds one. The cast keeps the test independent of whether char is signed.
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The comparison comes first because width - characters is unsigned and would wrap to a huge
  // count for a longer text.
  return characters >= width ? text : text + std::string(width - characters, ' ');
}

std::string DarkText(const ObservingRun& run, const DarkSpan& dark) {
  switch (dark.kind) {
    case DarkKind::Span:
      return "dark " + Clock(Local(run, dark.below), false) + " to " +
             Clock(Local(run, dark.above), false);
    case DarkKind::AllNight:
      return "dark all night";
    case DarkKind::Never:
    // Refused shares the wording of Never, so the text does not tell the two apart.
    case DarkKind::Refused:
      break;
  }
  return "never dark";
}

std::string Head(const ObservingRun& run, const std::vector<NightPlan>& plans) {
  const RunParameters& p = run.parameters;
  std::size_t picks = 0;
  for (const NightPlan& plan : plans) {
    // A bool adds 0 or 1, so this counts the picks over all nights.
    for (const PlanEntry& e : plan.entries) picks += e.picked;
  }
  // Only exactly 1 takes the singular, so an empty plan reads "0 minima". Month and day get their
  // leading zero by hand: 3 becomes "03".
  return "Plan: " + std::to_string(picks) + (picks == 1 ? " minimum" : " minima") +
         " to observe in " + std::to_string(p.Numdays) + (p.Numdays == 1 ? " night" : " nights") +
         " from " + std::to_string(p.Year) + "-" + (p.Month < 10 ? "0" : "") +
         std::to_string(p.Month) + "-" + (p.Day < 10 ? "0" : "") + std::to_string(p.Day) + "\n" +
         "Site " + (run.site.empty() ? std::string() : run.site + ": ") + p.LongitudeText + " W, " +
         p.LatitudeText + " N (DDD.MMSS), times " + run.zone.Name() + "\nSun below " +
         Number(p.MaxSun) + ", star above " + Number(p.MinStar) + " degrees\n" +
         "Score = obs (observable) x alt (altitude) x twi (twilight) x moon x sig (sigma)\n"
         "        x stl (staleness) x pri (priority); * the picks: the largest sum whose\n"
         "        windows do not overlap\n";
}

std::string EntryLines(const ObservingRun& run, const PlanEntry& e) {
  const MinimumEvent& event = run.table.Slot(e.slot);
  // The name is padded to 18 characters and the type to 2 so that the columns line up; a longer
  // name is kept whole and shifts the rest of its line.
  std::string line = std::string(e.picked ? "* " : "  ") + Clock(Local(run, event.JD), true) +
                     "  " + Padded(StarNameUtf8(run, event), 18) + " " +
                     Padded(MinimumTypeText(event.Type), 2) + "  " +
                     Clock(Local(run, e.windowStart), false) + "-" +
                     Clock(Local(run, e.windowEnd), false) + "  " + Fixed(e.score.Total(), 4);
  if (e.picked) {
    const ScoreParts& s = e.score;
    // The factors have two decimals but the total above has four, so multiplying what is shown
    // only comes close: 0.87 x 0.93 x 0.50 is 0.4046 where the total may read 0.4013.
    return line + "\n      obs " + Fixed(s.observable, 2) + "  alt " + Fixed(s.altitude, 2) +
           "  twi " + Fixed(s.twilight, 2) + "  moon " + Fixed(s.moon, 2) + "  sig " +
           Fixed(s.sigma, 2) + "  stl " + Fixed(s.staleness, 2) + "  pri " + Fixed(s.priority, 2) +
           "\n";
  }
  return line + "  " + PlanNote(run, e) + "\n";
}

}  // namespace

std::string PlanNote(const ObservingRun& run, const PlanEntry& e) {
  // For a pick the stored reason is ignored and None is passed. blockedBy is read only past this
  // test, where the skip is known to be an overlap.
  if (e.picked || e.reason != SkipReason::Overlap)
    return SkipReasonText(e.picked ? SkipReason::None : e.reason);
  const MinimumEvent& by = run.table.Slot(e.blockedBy);
  return "overlaps " + StarNameUtf8(run, by) + " " + Clock(Local(run, by.JD), false);
}

std::string PlanText(const ObservingRun& run, const std::vector<NightPlan>& plans) {
  std::string out = Head(run, plans);
  for (const NightPlan& plan : plans) {
    const auto n = static_cast<std::size_t>(plan.night);
    // Uses the night already held by the run when the index is in range, otherwise works it out. A
    // negative plan.night turns into a huge index in the cast and so is worked out too.
    const NightSky sky = n < run.nights.size() ? run.nights[n] : NightOfWindow(run, plan.night);
    std::size_t picks = 0;
    for (const PlanEntry& e : plan.entries) picks += e.picked;
    // The day's name is cut to three letters, "Tuesday" to "Tue".
    out += "\n" + std::string(DayNameOfNight(sky.night)).substr(0, 3) + " " +
           NightDateText(sky.night) + ", " + DarkText(run, sky.dark) + ": " +
           std::to_string(picks) + " of " + std::to_string(plan.entries.size()) +
           " picked, total " + Fixed(plan.total, 4) + "\n";
    for (const PlanEntry& e : plan.entries) out += EntryLines(run, e);
  }
  // Without plans the loop writes nothing, so this line follows the head and tells the reader that
  // the list is empty.
  if (plans.empty()) out += "\nNo minimum to plan in the window.\n";
  return out;
}

}  // namespace dravo
