// The calculation's listed minima as the export formats take them.

#include "report/export_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "astro/calendar.h"
#include "report/ordered_parts.h"
#include "report/report_lines.h"
#include "report/result_line.h"
#include "session/run_keywords.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// ReducedJD of 2000 January 1, 12h UT: where the cycles of a calendar
// event's name are counted from.
constexpr double kCycleOrigin = 51544.5;

// Zero-padded fields make dates of four-digit years sort as text: year 2024, month 3, day 7 gives
// "2024-03-07". The 40 characters hold three ints of any value with the two dashes.
std::string DateText(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

// The offset belongs to the instant, not to the run, so both ends of a span are asked for
// separately: a clock change between them gives two different offsets.
int OffsetAt(const ObservingRun& c, double jd) { return c.zone.OffsetMinutesAt(jd); }

// Just a Span has a beginning and an end to convert; for the other kinds the four dark times stay
// as ExportNight was constructed, and darkKind alone tells the story.
ExportNight NightOf(const ObservingRun& c, const NightSky& n) {
  ExportNight night;
  night.date = NightDateText(n.night);
  night.weekday = DayNameOfNight(n.night);
  switch (n.dark.kind) {
    case DarkKind::Span:
      night.darkKind = "span";
      night.darkBeginUt = ExportTimeOf(n.dark.below, 0);
      night.darkEndUt = ExportTimeOf(n.dark.above, 0);
      night.darkBeginLocal = ExportTimeOf(n.dark.below, OffsetAt(c, n.dark.below));
      night.darkEndLocal = ExportTimeOf(n.dark.above, OffsetAt(c, n.dark.above));
      break;
    case DarkKind::AllNight:
      night.darkKind = "all-night";
      break;
    // Both kinds share one word, so an exported file cannot tell a Refused night from a Never one.
    case DarkKind::Never:
    case DarkKind::Refused:
      night.darkKind = "never";
      break;
  }
  return night;
}

// ExportDataOf and CalculationRows::Next both ask this one test, which keeps the extra last night
// in step with the rows that are delivered.
bool Listed(const ObservingRun& c, const MinimumEvent& e) { return IsListedEvent(e, c.parameters.SecMin); }

// Slots count from 1 and offsetMinutes from 0, so k must be at least 1. Without per-slot offsets
// the fixed zone serves, with its sign turned and hours made minutes: TimeZone 5 gives -300.
int OffsetOfSlot(const ObservingRun& c, std::size_t k) {
  return c.offsetMinutes.empty() ? -60 * c.parameters.TimeZone : c.offsetMinutes[k - 1];
}

// Chooses by the same emptiness test as OffsetOfSlot, so a row's night and its local time rest on
// the same clock.
long long NightOfSlot(const ObservingRun& c, std::size_t k) {
  const MinimumEvent& e = c.table.Slot(k);
  return c.offsetMinutes.empty() ? NightNumber(e.JD, c.parameters.TimeZone)
                                 : NightNumberAt(e.JD, OffsetOfSlot(c, k));
}

// Periods from kCycleOrigin to the minimum, a secondary counted less its
// phase, to the nearest whole. The minimum's instant is taken on the
// elements' own clock (`onElements`: the HJD or BJD with such elements, else
// the JD), where it is the epoch plus whole periods whatever the scale.
long long CycleOf(const ObservingRun& c, const MinimumEvent& e, std::size_t star, double onElements) {
  // Written as a negated comparison so that a NaN period is turned away along with zero and
  // negative ones, before the division below. The result 0 therefore also stands for a cycle that
  // cannot be counted.
  if (star >= c.stars.StarCount() || !(c.stars.stars[star].Period > 0)) return 0;
  double phase = 0;
  if (e.Type == MinimumType::Secondary) {
    // The star's own secondary phase where the run has one, else half a period.
    phase = star < c.observing.size() ? c.observing[star].phase2 : 0.5;
  }
  // With a period of 2 days, a primary 10 days after the origin gives 10 / 2 = 5, and the
  // secondary at phase 0.5 a day later gives 11 / 2 - 0.5 = 5: both carry the number of the same
  // cycle.
  const double cycles = (onElements - kCycleOrigin) / c.stars.stars[star].Period - phase;
  // llround has no defined result for a value that does not fit, so infinities, NaN and huge
  // counts become 0 first. Below 9e15 a double still holds each whole number exactly.
  return std::isfinite(cycles) && std::fabs(cycles) < 9e15 ? std::llround(cycles) : 0;
}

// The minimum's trust, and with padding the run: the eclipse and its
// margins, whose coverage the search decided on.
void AddTrust(const ObservingRun& c, const EventExtras& x, double pad, ExportRow& r) {
  // x.trust is read without a test here; the caller must have found it set, as AddExtras does.
  ExportTrust t;
  t.cycle = x.trust->cycle;
  t.years = x.trust->years;
  t.sigmaDays = x.trust->sigmaDays;
  t.stale = x.trust->stale;
  // Without padding the coverage's window is the eclipse itself, so the run fields are left unset
  // rather than repeating it.
  if (pad > 0 && x.coverage && x.coverage->ok) {
    t.runStart = ExportTimeOf(x.coverage->start, 0);
    t.runEnd = ExportTimeOf(x.coverage->end, 0);
    t.runStartLocal = ExportTimeOf(x.coverage->start, OffsetAt(c, x.coverage->start));
    t.runEndLocal = ExportTimeOf(x.coverage->end, OffsetAt(c, x.coverage->end));
    t.runFraction = x.coverage->fraction;
  }
  r.trust = t;
}

void AddExtras(const ObservingRun& c, const EventExtras& x, ExportRow& r) {
  // Star records are numbered from 1, the index from 0.
  r.starRecord = x.starIndex + 1;
  r.hourAngle = x.hourAngle;
  r.airmass = x.airmass;
  r.elementsTime = x.elementsTime;
  if (x.moon) {
    r.moon = ExportMoon{x.moon->altitude, x.moon->illuminatedFraction, x.moon->distance, x.moon->flagged};
  }
  const double pad = x.trust ? x.trust->padDays : 0.0;
  // The window must be longer than both margins together, or the eclipse would come out empty or
  // reversed. A window of 0.30 day with a pad of 0.05 leaves 0.20 day, which is 4.8 hours; a
  // window of 0.08 day with that pad gives no eclipse at all.
  if (x.coverage && x.coverage->ok && x.coverage->end - x.coverage->start > 2 * pad) {
    // The eclipse itself; with padding the coverage's window is the run.
    const double start = x.coverage->start + pad, end = x.coverage->end - pad;
    ExportEclipse eclipse;
    eclipse.durationHours = (end - start) * 24;
    eclipse.start = ExportTimeOf(start, 0);
    eclipse.end = ExportTimeOf(end, 0);
    eclipse.startLocal = ExportTimeOf(start, OffsetAt(c, start));
    eclipse.endLocal = ExportTimeOf(end, OffsetAt(c, end));
    eclipse.fraction = x.coverage->fraction;
    // A begin that is not finite means there is no observable stretch, and both observable times
    // stay unset.
    if (std::isfinite(x.coverage->observableBegin)) {
      eclipse.observableStart = ExportTimeOf(x.coverage->observableBegin, 0);
      eclipse.observableEnd = ExportTimeOf(x.coverage->observableEnd, 0);
    }
    r.eclipse = eclipse;
  }
  // Stands outside the eclipse's condition, so a row keeps its trust even when no coverage was
  // found.
  if (x.trust) AddTrust(c, x, pad, r);
}

}  // namespace

// The offset is 0 because the zone was already taken into account when the night number was made;
// applying it again could shift the date.
std::string NightDateText(long long night) {
  // Reduced JD N is noon UT of the date whose local noon begins night N.
  return DateText(ReducedJDToLocal(static_cast<double>(night), 0));
}

std::string StarNameUtf8(const ObservingRun& c, const MinimumEvent& e) {
  std::string name;
  StarNameUtf8Into(c, e, name);
  return name;
}

// Replaces what `out` held and can reuse its buffer. OwnName is taken just when the star table's
// name at that index equals the event's, so an index that does not match cannot put another star's
// name on the row.
void StarNameUtf8Into(const ObservingRun& c, const MinimumEvent& e, std::string& out) {
  // The table's names are the star table's, in the same order.
  if (e.Star < c.stars.StarCount() && !c.stars.stars[e.Star].OwnName.empty() &&
      c.stars.stars[e.Star].Name == c.table.StarName(e)) {
    out.assign(c.stars.stars[e.Star].OwnName);
    return;
  }
  const std::string& name = c.table.StarName(e);
  // Bytes from 0x80 up fail this whether char is signed (negative, below 0x20) or unsigned (above
  // 0x7E). Control codes fail too and go through the conversion.
  const auto printable = [](char ch) { return ch >= 0x20 && ch < 0x7F; };
  if (std::all_of(name.begin(), name.end(), printable)) {
    out.assign(name);  // printable ASCII is the same in code page 437 and UTF-8
    return;
  }
  out = Cp437ToUtf8(name);
}

ExportData ExportDataOf(const ObservingRun& c, const ExportRequest& o) {
  const RunParameters& p = c.parameters;
  ExportData d;
  d.program = std::string("Dravonelle ") + kVersionText;
  if (!c.site.empty()) d.site = c.site;
  d.longitudeWest = p.LongitudeDegrees;
  d.latitude = p.LatitudeDegrees;
  d.longitudeText = p.LongitudeText;
  d.latitudeText = p.LatitudeText;
  d.zone = c.zone.Name();
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  d.startDate = date;
  d.nightCount = p.Numdays;
  d.maxSun = p.MaxSun;
  d.minStar = p.MinStar;
  d.secondary = p.SecMin;
  d.elements = std::string(ElementsKeyword(c.elements));
  d.coverage = std::string(CoverageKeyword(c.coverage));
  d.durationHours = o.durationHours;
  d.maxMoonFlag = c.dropMoonFlagged;
  d.eventSpanHours = o.eventSpanHours;
  d.trust = c.trust;
  d.traits = !c.traits.empty();
  d.brightest = c.filters.brightest;
  d.faintest = c.filters.faintest;
  d.minDepth = c.filters.minDepth;
  d.types = c.filters.types;
  d.windowStartJd = c.window.WindowStart;
  d.windowEndJd = c.window.WindowEnd;
  d.windowStartUt = ExportTimeOf(c.window.WindowStart, 0);
  d.windowEndUt = ExportTimeOf(c.window.WindowEnd, 0);
  d.windowStartLocal = ExportTimeOf(c.window.WindowStart, OffsetAt(c, c.window.WindowStart));
  d.windowEndLocal = ExportTimeOf(c.window.WindowEnd, OffsetAt(c, c.window.WindowEnd));
  d.starSource = o.catalogue ? "catalogue" : "star-file";
  d.starFile = Cp437ToUtf8(c.starFileShown);
  // Strictness is reported for a catalogue run alone; with a star file the request's flag is
  // dropped.
  d.strict = o.catalogue && o.strict;
  d.columns = o.columns;
  d.readMe = o.readMe;
  d.starCount = c.stars.StarCount();
  for (const NightSky& n : c.nights) d.nights.push_back(NightOf(c, n));
  // The night in which the window ends, when a listed minimum falls in it.
  for (std::size_t k = c.table.EventCount(); k >= c.firstIndex && k >= 1; --k) {
    // Walks back from the last slot to the last listed minimum and stops there, since the slots
    // are in time order and no earlier one can lie in a later night. The k >= 1 test ends the
    // unsigned count before slot 0.
    if (!Listed(c, c.table.Slot(k))) continue;
    // The test for empty comes first because back() needs an element.
    if (!c.nights.empty() && NightOfSlot(c, k) > c.nights.back().night) {
      // Nights are indexed from 0, so the size is the index just after the last one stored.
      d.nights.push_back(NightOf(c, NightOfWindow(c, static_cast<int>(c.nights.size()))));
    }
    break;
  }
  return d;
}

// Slots run from 1 to EventCount inclusive, hence the + 1 for an end that is itself excluded.
CalculationRows::CalculationRows(const ObservingRun& run)
    : CalculationRows(run, run.firstIndex, run.table.EventCount() + 1) {}

// Both ends are clamped to the run: with firstIndex 4 and 10 events, asking for 1 to 50 walks
// slots 4 to 10. A range left empty makes the first Next return false.
CalculationRows::CalculationRows(const ObservingRun& run, std::size_t firstSlot, std::size_t endSlot)
    : c_(run), next_(std::max(firstSlot, run.firstIndex)), end_(std::min(endSlot, run.table.EventCount() + 1)) {}

bool CalculationRows::Next(ExportRow& r) {
  const ObservingRun& c = c_;
  while (next_ >= 1 && next_ < end_ && !Listed(c, c.table.Slot(next_))) ++next_;
  // At the end `r` is left untouched. A position of 0 is no slot and also ends the walk.
  if (next_ < 1 || next_ >= end_) return false;
  const std::size_t k = next_++;
  last_ = k;
  const MinimumEvent& e = c.table.Slot(k);
  // A fresh row; the star's text keeps its buffer from the row before.
  std::string name = std::move(r.star);
  // AddExtras sets moon, eclipse and trust only when the event has them, so without this reset a
  // row would keep those of the row before.
  r = ExportRow{};
  r.jd = e.JD;
  r.jdText = ShownDateNumber(e.JD);
  r.ut = ExportTimeOf(e.JD, 0);
  r.local = ExportTimeOf(e.JD, OffsetOfSlot(c, k));
  const long long night = NightOfSlot(c, k);
  // The date and weekday are made once per run of rows in the same night; nightKnown_ forces the
  // first row to make them, whatever night_ holds.
  if (!nightKnown_ || night != night_) {
    night_ = night;
    nightKnown_ = true;
    nightDate_ = NightDateText(night);
    nightWeekday_ = DayNameOfNight(night);
  }
  r.nightDate = nightDate_;
  r.nightWeekday = nightWeekday_;
  StarNameUtf8Into(c, e, name);
  r.star = std::move(name);
  r.type = MinimumTypeText(e.Type);
  r.azimuth = e.Azim;
  r.altitude = e.Alt;
  r.azimuthText = ShownAzimuth(e.Azim);
  r.altitudeText = ShownAltitude(e.Alt);
  // extras runs parallel to the slots, from 0. Where it does not reach, the table's own star index
  // serves and the row goes without extras.
  const std::size_t star = k - 1 < c.extras.size() ? c.extras[k - 1].starIndex : e.Star;
  if (k - 1 < c.extras.size()) AddExtras(c, c.extras[k - 1], r);
  // Must follow AddExtras, which sets elementsTime; without it the cycle is counted from the plain
  // JD.
  r.cycle = CycleOf(c, e, star, r.elementsTime.value_or(e.JD));
  // Points into the run's traits instead of copying them, so the row must not be used after they
  // are gone.
  if (star < c.traits.size()) r.traits = &c.traits[star];
  return true;
}

void WriteCalculationCsv(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                         const std::function<bool()>& going, std::size_t partSlots) {
  std::string header;
  AppendCsvHeader(data, header);
  sink.Write(header);
  WriteCalculationCsvRows(run, data, sink, jobs, going, partSlots);
}

void WriteCalculationCsvRows(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                             const std::function<bool()>& going, std::size_t partSlots) {
  // The parts cover the slots from firstIndex to the last; a partSlots of 0 is raised to 1 so that
  // a part is never without slots.
  const SlotParts parts{run.firstIndex, run.table.EventCount() + 1, std::max<std::size_t>(1, partSlots)};
  // Each part has its own walker, row and remembered night, so parts made at the same time share
  // just data they read.
  const MakePart make = [&](std::size_t k, std::string& text) {
    CalculationRows rows(run, parts.PartBegin(k), parts.PartBegin(k + 1));
    ExportRow row;
    const ExportNight* night = nullptr;
    while (rows.Next(row)) AppendCsvRow(data, row, night, text);
  };
  WriteInOrder(parts.Count(), jobs, make, [&](std::string_view text) {
    sink.Write(text);
    // An empty `going` means nobody can stop the writing; otherwise it is asked after each part is
    // written.
    return !going || going();
  });
}

void WriteCalculationJson(const ObservingRun& run, const ExportData& data, ExportSink& sink, bool compact,
                          unsigned jobs, const std::function<bool()>& going, std::size_t partSlots) {
  sink.Write(JsonHead(data, compact));
  bool any = false;  // the first event goes without its comma
  WriteCalculationJsonEvents(run, sink, compact, jobs, going, any, partSlots);
  sink.Write(JsonTail(any, compact));
}

// `any` is both read and set: true means an event is already in the list, so a caller can continue
// a list over several calls by passing the same variable.
void WriteCalculationJsonEvents(const ObservingRun& run, ExportSink& sink, bool compact, unsigned jobs,
                                const std::function<bool()>& going, bool& any, std::size_t partSlots) {
  const SlotParts parts{run.firstIndex, run.table.EventCount() + 1, std::max<std::size_t>(1, partSlots)};
  const MakePart make = [&](std::size_t k, std::string& text) {
    CalculationRows rows(run, parts.PartBegin(k), parts.PartBegin(k + 1));
    ExportRow row;
    while (rows.Next(row)) AppendJsonEvent(row, compact, text);
  };
  WriteInOrder(parts.Count(), jobs, make, [&](std::string_view text) {
    // A part with no listed event is skipped: substr(1) would throw on it, and `any` must stay
    // false until something is really written.
    if (!text.empty()) {
      // Each event's text begins with its comma, so the first part written loses one character:
      // ",A,B" becomes "A,B", and a later ",C" goes out whole.
      sink.Write(any ? text : text.substr(1));
      any = true;
    }
    return !going || going();
  });
}

// On false, either the frame was refused and nothing was written, or an event was refused and the
// head and the events before it are already in the sink, without the tail.
bool WriteCalculationIcs(const ObservingRun& run, const ExportData& data, ExportSink& sink, unsigned jobs,
                         const std::function<bool()>& going, std::string& error, std::size_t partSlots) {
  IcsFrame frame;
  if (!IcsFrameOf(data, frame, error)) return false;
  sink.Write(frame.head);
  if (!WriteCalculationIcsEvents(run, data, frame.stamp, sink, jobs, going, error, partSlots)) return false;
  sink.Write(frame.tail);
  return true;
}

bool WriteCalculationIcsEvents(const ObservingRun& run, const ExportData& data, std::time_t stamp,
                               ExportSink& sink, unsigned jobs, const std::function<bool()>& going,
                               std::string& error, std::size_t partSlots) {
  const SlotParts parts{run.firstIndex, run.table.EventCount() + 1, std::max<std::size_t>(1, partSlots)};
  // The first part (in order) holding a refused event, with its error: its
  // events before that one are the last written.
  std::mutex lock;
  // One past the last part's index, meaning that no part has been refused.
  std::size_t refused = parts.Count();
  std::string refusal;
  const MakePart make = [&](std::size_t k, std::string& text) {
    CalculationRows rows(run, parts.PartBegin(k), parts.PartBegin(k + 1));
    IcsEventWriter events(data, stamp);
    ExportRow row;
    std::string why;
    while (rows.Next(row)) {
      if (events.Append(row, text, why)) continue;
      const std::lock_guard<std::mutex> hold(lock);
      // Parts may finish out of order, so the lowest index wins: if part 5 is refused first and
      // part 3 later, 3 and its reason stand, and a refusal in part 4 changes nothing.
      if (k < refused) {
        refused = k;
        refusal = why;
      }
      return;
    }
  };
  std::size_t written = 0;
  WriteInOrder(parts.Count(), jobs, make, [&](std::string_view text) {
    sink.Write(text);
    bool last = false;
    {
      const std::lock_guard<std::mutex> hold(lock);
      // Before the increment, `written` is the index of the part just written. With part 3
      // refused, parts 0 to 3 go out, the last holding its events up to the refusal, and the
      // writing stops with `written` at 4.
      last = written++ == refused;
    }
    return !last && (!going || going());
  });
  // A refusal counts only if the writing reached it. If `going` stopped after part 1, `written` is
  // 2, a refusal in part 3 is passed over, and the result is true with `error` unchanged.
  if (refused < parts.Count() && written > refused) {
    error = refusal;
    return false;
  }
  return true;
}

}  // namespace dravo
