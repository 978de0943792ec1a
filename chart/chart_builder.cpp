// The chart's data from a calculation.

#include "chart/chart_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/moon.h"
#include "report/export_builder.h"
#include "report/result_line.h"
#include "text/cp437.h"

namespace dravo {
namespace {

// The Moon and the stars are sampled this often (days).
constexpr double kSampleDays = 5.0 / 1440;

// Takes times in days and returns hours, so a time a quarter of a day after the night's begin
// gives 6. A time before the night comes out negative; nothing is clipped here.
double HoursAfter(double t, const TimeSpan& night) { return (t - night.begin) * 24; }

std::vector<ChartSpan> SpansOf(const std::vector<TimeSpan>& spans, const TimeSpan& night) {
  std::vector<ChartSpan> out;
  for (const TimeSpan& s : spans) out.push_back({HoursAfter(s.begin, night), HoursAfter(s.end, night)});
  return out;
}

// The Moon's hours as the run found them; its altitude sampled for the
// band's height, its phase at the middle of the night.
void AddMoon(const ObservingRun& c, const NightSky& n, ChartNight& night) {
  const RunParameters& p = c.parameters;
  night.moonUp = SpansOf(n.moonUp, n.span);
  if (n.moonUp.empty()) return;
  // The small tolerance keeps the sample at the night's end when the added steps have rounded
  // slightly past it: a 24-hour night gives 289 points, 5 minutes apart.
  for (double t = n.span.begin; t <= n.span.end + 1e-9; t += kSampleDays) {
    night.moonAltitude.push_back({HoursAfter(t, n.span), MoonAt(t, p.LatitudeDegrees, p.LongitudeDegrees).altitude});
  }
  const double middle = (n.span.begin + n.span.end) / 2;
  night.moonFraction = MoonAt(middle, p.LatitudeDegrees, p.LongitudeDegrees).illuminatedFraction;
}

// Where the local clock changes within the night, found to the minute.
void AddClockChange(const ObservingRun& c, const TimeSpan& span, ChartNight& night) {
  const int before = c.zone.OffsetMinutesAt(span.begin);
  // Taken just inside the night, so a change exactly at its end is left to the next night.
  const int after = c.zone.OffsetMinutesAt(span.end - 1e-7);
  if (before == after) return;
  double lo = span.begin;
  double hi = span.end - 1e-7;
  // Bisection: the offset at lo is still the old one, the offset at hi is not. A 24-hour night
  // takes 12 halvings to get below half a minute.
  while (hi - lo > 0.5 / 1440) {
    const double m = (lo + hi) / 2;
    (c.zone.OffsetMinutesAt(m) == before ? lo : hi) = m;
  }
  // hi already has the new offset, so the change is placed at most half a minute late. Going from
  // 60 to 120 minutes is stored as 60.
  night.clockChanges.push_back({HoursAfter(hi, span), after - before});
}

// Needs the star's coordinates of date, not its catalogue position. The result is negative below
// the horizon.
double StarAltitude(const ObservingRun& c, const StarEntry& star, double t) {
  const RunParameters& p = c.parameters;
  const Horizontal h = EquatorialToHorizontal(p.LatitudeDegrees, LocalSiderealTime(t, p.LongitudeDegrees),
                                              star.RaDegreesOfDate, star.DecDegreesOfDate);
  return 90 - h.zenithDistance;
}

// k is the listing's slot, counted from 1, while extras counts from 0, hence k - 1 throughout. An
// event with no entry in extras still gets its time, altitude and id.
ChartEvent EventOf(const ObservingRun& c, std::size_t k, const TimeSpan& span, bool curves) {
  const MinimumEvent& e = c.table.Slot(k);
  ChartEvent event;
  event.star = StarNameUtf8(c, e);
  event.primary = e.Type == MinimumType::Primary;
  event.mid = HoursAfter(e.JD, span);
  event.altitude = e.Alt;
  // ListedBarIds builds the same text from the same slot; change both together or links to the
  // bars break.
  event.id = "min-" + std::to_string(k);
  // With a sigma window or a baseline the coverage's window is the run: the
  // eclipse is drawn inside it and the run as its baseline.
  const std::optional<MinimumTrust> trust = k - 1 < c.extras.size() ? c.extras[k - 1].trust : std::nullopt;
  const double pad = trust ? trust->padDays : 0.0;
  if (trust && trust->sigmaDays) event.sigmaHours = *trust->sigmaDays * 24;
  if (k - 1 < c.extras.size() && c.extras[k - 1].coverage && c.extras[k - 1].coverage->ok) {
    const EclipseCoverage& x = *c.extras[k - 1].coverage;
    if (pad > 0) event.baseline = ChartSpan{HoursAfter(x.start, span), HoursAfter(x.end, span)};
    // A window no longer than its two pads leaves no eclipse to draw, and the event stays without
    // one.
    if (x.end - x.start > 2 * pad) {
      event.eclipse = ChartSpan{HoursAfter(x.start + pad, span), HoursAfter(x.end - pad, span)};
      if (std::isfinite(x.observableBegin) && x.fraction > 0) {
        // The observable part may reach into the pads, so it is cut to the eclipse. With a window
        // of 10.0 to 10.5 and a pad of 0.1, the eclipse is 10.1 to 10.4, and an observable part of
        // 10.05 to 10.3 becomes 10.1 to 10.3.
        const double begin = std::clamp(x.observableBegin, x.start + pad, x.end - pad);
        const double end = std::clamp(x.observableEnd, x.start + pad, x.end - pad);
        event.observable = ChartSpan{HoursAfter(begin, span), HoursAfter(end, span)};
      } else {
        // An empty span at the eclipse's begin says that none of it is observable, which differs
        // from giving no span.
        event.observable = ChartSpan{event.eclipse->begin, event.eclipse->begin};
      }
    }
  }
  if (curves && e.Star < c.stars.StarCount()) {
    const StarEntry& star = c.stars.stars[e.Star];
    // The curve runs over the whole window, pads included. Without an eclipse it covers 30 minutes
    // on either side of mid. An eclipse is set only where coverage exists, so the coverage can be
    // read here.
    const double from = event.eclipse ? c.extras[k - 1].coverage->start : e.JD - 1.0 / 48;
    const double to = event.eclipse ? c.extras[k - 1].coverage->end : e.JD + 1.0 / 48;
    // Running one step past the end and cutting with min puts the last point exactly at the end:
    // 12 minutes are sampled at 0, 5, 10 and 12.
    for (double t = from; t < to + kSampleDays; t += kSampleDays) {
      const double at = std::min(t, to);
      event.altitudeCurve.push_back({HoursAfter(at, span), StarAltitude(c, star, at)});
    }
  }
  return event;
}

ChartNight NightOf(const ObservingRun& c, const NightSky& n) {
  ChartNight night;
  night.label = std::string(DayNameOfNight(n.night)).substr(0, 3) + " " + NightDateText(n.night);
  night.length = (n.span.end - n.span.begin) * 24;
  night.dark = SpansOf(n.dark.dark, n.span);
  night.civil = SpansOf(n.twilight[0].dark, n.span);
  night.nautical = SpansOf(n.twilight[1].dark, n.span);
  night.astronomical = SpansOf(n.twilight[2].dark, n.span);
  AddMoon(c, n, night);
  AddClockChange(c, n.span, night);
  const double start = c.window.WindowStart;
  const double end = c.window.WindowEnd;
  // The bounds are marked only strictly inside the night; one that falls on the night's edge gets
  // no mark.
  if (start > n.span.begin && start < n.span.end) night.windowStart = HoursAfter(start, n.span);
  if (end > n.span.begin && end < n.span.end) night.windowEnd = HoursAfter(end, n.span);
  return night;
}

// %g drops trailing zeros, so -12.0 reads "-12" and 0.5 stays "0.5".
std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Slots run from firstIndex to EventCount inclusive. Nothing is checked against the nights here,
// whereas BuildChartInput draws only events that fall within one.
std::vector<std::string> ListedBarIds(const ObservingRun& c) {
  std::vector<std::string> ids;
  for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
    const MinimumEvent& e = c.table.Slot(k);
    if (IsListedEvent(e, c.parameters.SecMin)) ids.push_back("min-" + std::to_string(k));
  }
  return ids;
}

ChartInput BuildChartInput(const ObservingRun& c, bool altitudeCurves) {
  const RunParameters& p = c.parameters;
  ChartInput input;
  input.title = "Minima of eclipsing binaries";
  // A site of a sites file is named first.
  input.subtitle = "Site " + (c.site.empty() ? std::string() : c.site + ", ") + p.LongitudeText + " W, " + p.LatitudeText + " N (DDD.MMSS), " +
                   c.zone.Name() + "; Sun below " + Degrees(p.MaxSun) + ", star above " +
                   Degrees(p.MinStar) + " degrees; " + Cp437ToUtf8(c.starFileShown);
  input.darkKey = "Dark: Sun below " + Degrees(p.MaxSun) + "\u00b0";
  input.altitudeCurves = altitudeCurves;
  input.minAltitude = p.MinStar;
  // The window's nights, and after them the evening the window ends in when
  // a listed minimum falls there.
  std::vector<NightSky> nights = c.nights;
  if (!nights.empty() && c.window.WindowEnd > nights.back().span.end) {
    nights.push_back(NightOfWindow(c, static_cast<int>(c.nights.size()), true));
  }
  for (std::size_t i = 0; i < nights.size(); ++i) {
    const NightSky& n = nights[i];
    ChartNight night = NightOf(c, n);
    for (std::size_t k = c.firstIndex; k <= c.table.EventCount(); ++k) {
      const MinimumEvent& e = c.table.Slot(k);
      if (!IsListedEvent(e, p.SecMin)) continue;
      // Half-open, so a minimum exactly where two nights meet is drawn once, in the later one.
      if (e.JD < n.span.begin || e.JD >= n.span.end) continue;
      night.events.push_back(EventOf(c, k, n.span, altitudeCurves));
    }
    // Only the added evening is dropped when it has no listed minimum; the window's own nights
    // stay even when empty. It is the last in the list, so leaving the loop skips nothing else.
    if (i >= c.nights.size() && night.events.empty()) break;
    input.nights.push_back(std::move(night));
  }
  return input;
}

}  // namespace dravo
