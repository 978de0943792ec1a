// The calculation's listed minima as the export formats take them.

#include "cli/export_builder.h"

#include <cmath>
#include <cstdio>

#include "astro/airmass.h"
#include "astro/calendar.h"
#include "astro/horizon.h"
#include "report/report_lines.h"
#include "report/result_line.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// Pads with zeros, so that dates sort as text. The buffer holds even three ints at their widest:
// 11 characters each, two hyphens and the terminator make 36.
std::string DateText(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

}  // namespace

// The conversion is given no zone offset: the night number already stands for a local date, and an
// offset would be applied a second time.
std::string NightDateText(long long night) {
  // Reduced JD N is noon UT of the date whose local noon begins night N.
  return DateText(ReducedJDToLocal(static_cast<double>(night), 0));
}

// The offset is in minutes ahead of UT, while the conversion takes whole hours behind it, hence
// the minus sign: 120 is passed as -2. An offset such as 330 has no whole-hour form, so 330 / 1440
// of a day is added to the instant and converted without an offset.
ExportTime ExportTimeOf(double reducedJd, int offsetMinutes) {
  // A whole-hour offset goes through the dialogue's own conversion, so that
  // every second is the listing's.
  const LocalDateTime t =
      offsetMinutes % 60 == 0
          ? ReducedJDToLocal(reducedJd, static_cast<int16_t>(-offsetMinutes / 60))
          : ReducedJDToLocal(reducedJd + offsetMinutes / 1440.0, 0);
  ExportTime out;
  out.year = t.year;
  out.month = t.month;
  out.day = t.day;
  out.hour = t.hour;
  out.minute = t.minute;
  out.second = t.second;
  out.offsetMinutes = offsetMinutes;
  return out;
}

// Copies the site and the limits, then makes a row of each listed minimum and an entry of each
// night. c.zone is used without a test, so it must be set.
ExportData BuildExportData(const Calculation& c, const PredictOptions& o) {
  const RunParameters& p = c.parameters;
  ExportData d;
  d.program = std::string("Dravonelle ") + kVersionText;
  d.longitudeWest = p.LongitudeDegrees;
  d.latitude = p.LatitudeDegrees;
  d.longitudeText = p.LongitudeText;
  d.latitudeText = p.LatitudeText;
  d.zone = c.zone->Name();
  d.maxSun = p.MaxSun;
  d.minStar = p.MinStar;
  d.secondary = p.SecMin;
  d.elements = o.elements;
  d.coverage = o.coverage;
  d.windowStartJd = c.window.WindowStart;
  d.windowEndJd = c.window.WindowEnd;
  d.windowStartUt = ExportTimeOf(c.window.WindowStart, 0);
  d.windowEndUt = ExportTimeOf(c.window.WindowEnd, 0);
  // Each end takes the offset in force at its own instant, since the clocks may change within the
  // window.
  d.windowStartLocal = ExportTimeOf(c.window.WindowStart, c.zone->OffsetMinutesAt(c.window.WindowStart));
  d.windowEndLocal = ExportTimeOf(c.window.WindowEnd, c.zone->OffsetMinutesAt(c.window.WindowEnd));
  d.starFile = Cp437ToUtf8(c.starFileShown);
  d.starCount = c.stars.StarCount();

  // Slots count from 1, while offsetMinutes and extras count from 0, hence k - 1 below; firstIndex
  // must therefore be at least 1. A firstIndex beyond the event count gives no rows.
  for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
    const MinimumEvent& e = c.table.Slot(k);
    // Unlisted secondaries are stepped over, not removed, so k still matches the parallel lists.
    if (!(e.Type == MinimumType::Primary || p.SecMin)) continue;
    // Without offsets by event the fixed time zone holds: 7 hours behind UT becomes -420 minutes.
    const int offset = c.offsetMinutes.empty() ? -60 * p.TimeZone : c.offsetMinutes[k - 1];
    ExportRow r;
    r.jd = e.JD;
    r.jdText = ShownDateNumber(e.JD);
    r.ut = ExportTimeOf(e.JD, 0);
    r.local = ExportTimeOf(e.JD, offset);
    // The night is counted with the same offset as the local time, so the two cannot disagree
    // about the date.
    const long long night =
        c.offsetMinutes.empty() ? NightNumber(e.JD, p.TimeZone) : NightNumberAt(e.JD, offset);
    r.nightDate = NightDateText(night);
    r.nightWeekday = DayNameOfNight(night);
    r.star = Cp437ToUtf8(c.table.StarName(e));
    r.type = MinimumTypeText(e.Type);
    r.azimuth = e.Azim;
    r.altitude = e.Alt;
    r.azimuthText = ShownAzimuth(e.Azim);
    r.altitudeText = ShownAltitude(e.Alt);
    r.hourAngle = HourAngle(LocalSiderealTime(e.JD, p.LongitudeDegrees),
                            c.stars.stars[e.Star].RaHoursOfDate);
    const double airmass = Airmass(e.Alt);
    // An airmass that is not finite is left unset, so no infinity or NaN reaches the export.
    if (std::isfinite(airmass)) r.airmass = airmass;
    // The extras may be fewer than the events or absent; such a row keeps its defaults.
    if (k - 1 < c.extras.size()) {
      const EventExtras& x = c.extras[k - 1];
      r.starRecord = x.starIndex + 1;
      r.elementsTime = x.elementsTime;
      if (x.moon) {
        r.moon = ExportMoon{x.moon->altitude, x.moon->illuminatedFraction, x.moon->distance,
                            x.moon->flagged};
      }
      if (x.coverage && x.coverage->ok) {
        ExportEclipse eclipse;
        eclipse.start = ExportTimeOf(x.coverage->start, 0);
        eclipse.end = ExportTimeOf(x.coverage->end, 0);
        eclipse.startLocal = ExportTimeOf(x.coverage->start, c.zone->OffsetMinutesAt(x.coverage->start));
        eclipse.endLocal = ExportTimeOf(x.coverage->end, c.zone->OffsetMinutesAt(x.coverage->end));
        eclipse.fraction = x.coverage->fraction;
        // Without a finite begin the observable times stay unset, but the eclipse and its fraction
        // are still exported. The end is taken to be finite whenever the begin is.
        if (std::isfinite(x.coverage->observableBegin)) {
          eclipse.observableStart = ExportTimeOf(x.coverage->observableBegin, 0);
          eclipse.observableEnd = ExportTimeOf(x.coverage->observableEnd, 0);
        }
        r.eclipse = eclipse;
      }
    }
    d.rows.push_back(std::move(r));
  }
  for (const NightSky& n : c.nights) {
    ExportNight night;
    night.date = NightDateText(n.night);
    night.weekday = DayNameOfNight(n.night);
    switch (n.dark.kind) {
      // Only a night with a dark span has a beginning and an end to give; the other kinds carry
      // the word alone.
      case DarkKind::Span:
        night.darkKind = "span";
        night.darkBeginUt = ExportTimeOf(n.dark.below, 0);
        night.darkEndUt = ExportTimeOf(n.dark.above, 0);
        night.darkBeginLocal = ExportTimeOf(n.dark.below, c.zone->OffsetMinutesAt(n.dark.below));
        night.darkEndLocal = ExportTimeOf(n.dark.above, c.zone->OffsetMinutesAt(n.dark.above));
        break;
      case DarkKind::AllNight:
        night.darkKind = "all-night";
        break;
      case DarkKind::Never:
      case DarkKind::Refused:
        night.darkKind = "never";
        break;
    }
    d.nights.push_back(night);
  }
  return d;
}

}  // namespace dravo
