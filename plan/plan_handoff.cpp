// The plan's calendar and its scheduler list.

#include "plan/plan_handoff.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "astro/precession.h"
#include "report/export_builder.h"
#include "report/export_rows.h"

namespace dravo {
namespace {

// The star table's positions are for this equinox (decimal years).
constexpr double kStarTableEquinox = 2000.0;
// The output's equinox, kept apart from the table's although both are 2000.0 now. If the star
// table moves to another equinox, change only kStarTableEquinox: the elements written are named
// J2000RA and J2000DE and must stay at this one.
constexpr double kJ2000Equinox = 2000.0;

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "score 0.6021 (observable 1.0000 x altitude 0.8123 x ...)".
std::string ScoreText(const ScoreParts& s) {
  return "score " + Fixed(s.Total(), 4) + " (observable " + Fixed(s.observable, 4) +
         " x altitude " + Fixed(s.altitude, 4) + " x twilight " + Fixed(s.twilight, 4) +
         " x Moon " + Fixed(s.moon, 4) + " x sigma " + Fixed(s.sigma, 4) + " x staleness " +
         Fixed(s.staleness, 4) + " x priority " + Fixed(s.priority, 4) + ")";
}

// The picks of a plan by their slots in the run's table.
std::map<std::size_t, const PlanEntry*> PicksBySlot(const std::vector<NightPlan>& plans) {
  // The map holds pointers into the plans' entry vectors, so the plans must outlive it and not be
  // changed meanwhile.
  std::map<std::size_t, const PlanEntry*> picks;
  for (const NightPlan& plan : plans) {
    for (const PlanEntry& e : plan.entries) {
      // Should a slot be picked in two plans, the later plan's entry replaces the earlier one.
      if (e.picked) picks[e.slot] = &e;
    }
  }
  return picks;
}

// The listed minima's rows, only those of the picks, each with its pick.
class PickRows final : public ExportRows {
 public:
  // Keeps pointers into `plans`, not copies, so the caller's plans must live as long as this
  // object.
  PickRows(const ObservingRun& run, const std::vector<NightPlan>& plans)
      : rows_(run), picks_(PicksBySlot(plans)) {}
  bool Next(ExportRow& row) override {
    // Draws rows until one belongs to a pick. LastSlot has to be asked right after the Next it
    // refers to, before another row is drawn. With minima in slots 1, 2 and 3 and picks 1 and 3,
    // two calls return true and the third false. After false, `row` may still hold a skipped
    // minimum and must not be used.
    while (rows_.Next(row)) {
      const auto found = picks_.find(rows_.LastSlot());
      if (found == picks_.end()) continue;
      const PlanEntry& e = *found->second;
      // The window goes in with offset 0, as UTC, unlike the scheduler list, which takes the
      // site's clock.
      row.pick = ExportPick{ExportTimeOf(e.windowStart, 0), ExportTimeOf(e.windowEnd, 0),
                            ScoreText(e.score)};
      return true;
    }
    return false;
  }

 private:
  CalculationRows rows_;
  std::map<std::size_t, const PlanEntry*> picks_;
};

// "2026-12-22T21:05:00": the instant on the site's clock, no offset.
std::string SiteClockText(const ObservingRun& run, double jd) {
  // The offset is looked up for this very instant, so when the clocks change within a window, its
  // start and its end each show the time then in force.
  const ExportTime t = ExportTimeOf(jd, run.zone.OffsetMinutesAt(jd));
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Lets a unique_ptr release libxml2's C object on each way out of PlanEsl, the early returns
// included.
struct WriterDeleter {
  void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};
struct BufferDeleter {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

// xmlChar is an unsigned char holding UTF-8, so the bytes are only viewed as another type, not
// copied. The result lives no longer than `text`; a temporary lasts until the end of the full
// expression, long enough for one writer call.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* X(const std::string& text) { return X(text.c_str()); }

// One element holding text; libxml2's status (negative on failure).
int Element(xmlTextWriter* w, const char* name, const std::string& text) {
  // The writer escapes markup characters in the text, so a name containing & or < still gives
  // well-formed XML.
  return xmlTextWriterWriteElement(w, X(name), X(text));
}

// <Condition value="VALUE">At</Condition> inside <PARENT>.
int AtCondition(xmlTextWriter* w, const char* parent, const std::string& value) {
  // The writer's calls return a negative number on failure and a count of bytes otherwise. Taking
  // the minimum keeps a failure once it has happened: 12, then -1, then 30 ends as -1. The later
  // calls still run, and only the final status is judged.
  int status = xmlTextWriterStartElement(w, X(parent));
  status = std::min(status, xmlTextWriterStartElement(w, X("Condition")));
  // The attribute must come before the text, since writing text closes the start tag.
  status = std::min(status, xmlTextWriterWriteAttribute(w, X("value"), X(value)));
  status = std::min(status, xmlTextWriterWriteString(w, X("At")));
  status = std::min(status, xmlTextWriterEndElement(w));
  return std::min(status, xmlTextWriterEndElement(w));
}

// One <Job> for the pick `e`.
int Job(xmlTextWriter* w, const ObservingRun& run, const PlanEntry& e,
        const std::string& sequence) {
  const MinimumEvent& event = run.table.Slot(e.slot);
  // Slots count from 1, hence the - 1. There is no fallback to the table here, so the pick's slot
  // must have an entry in run.extras, and that entry's starIndex must lie within the run's stars.
  const StarEntry& star = run.stars.stars[run.extras[e.slot - 1].starIndex];
  const PrecessedPosition j2000 =
      Precess(kStarTableEquinox, star.RaHours, star.DecDegrees, kJ2000Equinox);
  // Brings the right ascension into one turn of 24 hours: -0.5 gives -0.5 + 24 = 23.5, and 24.25
  // gives 0.25.
  const double raHours = j2000.rightAscension - 24 * std::floor(j2000.rightAscension / 24);
  int status = xmlTextWriterStartElement(w, X("Job"));
  status = std::min(status, Element(w, "Name", StarNameUtf8(run, event)));
  status = std::min(status, xmlTextWriterStartElement(w, X("Coordinates")));
  status = std::min(status, Element(w, "J2000RA", Fixed(raHours, 6)));
  status = std::min(status, Element(w, "J2000DE", Fixed(j2000.declination, 5)));
  status = std::min(status, xmlTextWriterEndElement(w));
  status = std::min(status, Element(w, "PositionAngle", "0"));
  status = std::min(status, Element(w, "Sequence", sequence));
  status = std::min(status, AtCondition(w, "StartupCondition", SiteClockText(run, e.windowStart)));
  status = std::min(status, xmlTextWriterStartElement(w, X("Constraints")));
  status = std::min(status, xmlTextWriterStartElement(w, X("Constraint")));
  // As in AtCondition, the attribute precedes the text: the limit is the value and the
  // constraint's name is the content.
  status = std::min(
      status, xmlTextWriterWriteAttribute(w, X("value"), X(Fixed(run.parameters.MinStar, 1))));
  status = std::min(status, xmlTextWriterWriteString(w, X("MinimumAltitude")));
  status = std::min(status, xmlTextWriterEndElement(w));
  status = std::min(status, xmlTextWriterEndElement(w));
  status = std::min(status, AtCondition(w, "CompletionCondition", SiteClockText(run, e.windowEnd)));
  status = std::min(status, xmlTextWriterStartElement(w, X("Steps")));
  for (const char* step : {"Track", "Focus", "Align", "Guide"})
    status = std::min(status, Element(w, "Step", step));
  status = std::min(status, xmlTextWriterEndElement(w));
  return std::min(status, xmlTextWriterEndElement(w));
}

}  // namespace

bool PlanIcs(const ObservingRun& run, const std::vector<NightPlan>& plans, double eventSpanHours,
             std::string& bytes, std::string& error) {
  // Only the event span is set; the rest of the request keeps its defaults. The data describe the
  // whole run, and it is PickRows that narrows the calendar to the picks.
  ExportRequest request;
  request.eventSpanHours = eventSpanHours;
  const ExportData data = ExportDataOf(run, request);
  PickRows rows(run, plans);
  StringSink sink;
  // On failure `bytes` keeps what it held, and `error` comes from WriteIcs.
  if (!WriteIcs(data, rows, sink, error)) return false;
  bytes = std::move(sink.text);
  return true;
}

bool PlanEsl(const ObservingRun& run, const std::vector<NightPlan>& plans,
             const std::string& sequence, std::string& bytes) {
  // The buffer is declared before the writer so that it is destroyed after it: freeing the writer
  // can still flush into the buffer.
  const std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
  if (!buffer) return false;
  const std::unique_ptr<xmlTextWriter, WriterDeleter> w(xmlNewTextWriterMemory(buffer.get(), 0));
  if (!w) return false;
  int status = xmlTextWriterSetIndent(w.get(), 1);
  status = std::min(status, xmlTextWriterStartDocument(w.get(), "1.0", "UTF-8", nullptr));
  status = std::min(status, xmlTextWriterStartElement(w.get(), X("SchedulerList")));
  status = std::min(status, xmlTextWriterWriteAttribute(w.get(), X("version"), X("1.6")));
  status = std::min(status, Element(w.get(), "Profile", "Default"));
  for (const NightPlan& plan : plans) {
    for (const PlanEntry& e : plan.entries) {
      if (e.picked) status = std::min(status, Job(w.get(), run, e, sequence));
    }
  }
  // Closes the elements still open, here the root SchedulerList, which has no end call of its own.
  // It must come before the buffer is read.
  status = std::min(status, xmlTextWriterEndDocument(w.get()));
  // One test covers all the calls above; `bytes` is assigned only after it, so a failed list
  // leaves the caller's string as it was.
  if (status < 0) return false;
  bytes.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
               static_cast<std::size_t>(xmlBufferLength(buffer.get())));
  return true;
}

}  // namespace dravo
