// The stages after the order: the extras of each listed minimum, the local
// times and the nights.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "astro/airmass.h"
#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/moon.h"
#include "predict/altitude_crossings.h"
#include "predict/event_order.h"
#include "session/observing_stages.h"

namespace dravo {
namespace {

// The Moon's progress is told, and a stop heard, every this many minima.
constexpr std::size_t kMoonProgressEvery = 4096;

// Nights searched at the most (about eleven years).
constexpr int kMaxNights = 4000;

MoonAtMinimum MoonOf(const ObservingRun& run, const MinimumEvent& e, const StarEntry& star) {
  const RunParameters& p = run.parameters;
  const MoonPosition moon = MoonAt(e.JD, p.LatitudeDegrees, p.LongitudeDegrees);
  MoonAtMinimum m;
  m.altitude = moon.altitude;
  m.illuminatedFraction = moon.illuminatedFraction;
  m.distance = MoonDistance(moon, star.RaHours, star.DecDegrees);
  m.flagged = MoonFlag(m.altitude, m.illuminatedFraction, m.distance);
  return m;
}

// The stretches of a night with the Moon above the horizon (altitude 0,
// topocentric, no refraction), by the crossing finder.
std::vector<TimeSpan> MoonUpDuring(const RunParameters& p, const TimeSpan& night) {
  const AltitudeOfTime moon = [&p](ReducedJD t) {
    return MoonAt(t, p.LatitudeDegrees, p.LongitudeDegrees).altitude;
  };
  return SpansBeyondLevel(moon, night.begin, night.end, 0, LevelSide::Above);
}

}  // namespace

void AttachSearchExtras(ObservingRun& run, const std::map<EventKey, ObservingExtra>& found) {
  run.extras.assign(run.table.EventCount(), EventExtras{});
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    const MinimumEvent& e = run.table.Slot(k);
    EventExtras& x = run.extras[k - 1];
    x.starIndex = e.Star;
    const auto it = found.find(KeyOf(e));
    if (it == found.end()) continue;
    if (it->second.onOtherClock) x.elementsTime = it->second.elementsTime;
    x.coverage = it->second.coverage;
  }
}

bool FindMoonAtMinima(ObservingRun& run, ExtrasProgress* progress) {
  const std::size_t count = run.table.EventCount();
  for (std::size_t k = run.firstIndex; k <= count; ++k) {
    if (progress != nullptr && k % kMoonProgressEvery == 0) {
      progress->MoonDone(k, count);
      if (progress->Cancelled()) return false;
    }
    EventExtras& x = run.extras[k - 1];
    if (x.starIndex < run.stars.StarCount()) {
      x.moon = MoonOf(run, run.table.Slot(k), run.stars.stars[x.starIndex]);
    }
  }
  return true;
}

void FindSkyAtMinima(ObservingRun& run) {
  const double longitude = run.parameters.LongitudeDegrees;
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    const MinimumEvent& e = run.table.Slot(k);
    EventExtras& x = run.extras[k - 1];
    if (x.starIndex < run.stars.StarCount()) {
      x.hourAngle = HourAngle(LocalSiderealTime(e.JD, longitude), run.stars.stars[x.starIndex].RaHoursOfDate);
    }
    const double airmass = Airmass(e.Alt);
    if (std::isfinite(airmass)) x.airmass = airmass;
  }
}

void DropMoonFlagged(ObservingRun& run) {
  EventTable kept;
  kept.names = run.table.names;
  std::vector<EventExtras> keptExtras;
  for (std::size_t k = 1; k <= run.table.EventCount(); ++k) {
    const EventExtras& x = run.extras[k - 1];
    if (k >= run.firstIndex && x.moon && x.moon->flagged) continue;
    kept.events.push_back(run.table.Slot(k));
    keptExtras.push_back(x);
  }
  run.table = std::move(kept);
  run.extras = std::move(keptExtras);
}

void DropFilteredStars(ObservingRun& run) {
  const std::vector<bool> kept = StarsKept(run.traits, run.stars.StarCount(), run.filters, run.filterCounts);
  EventTable table;
  table.names = run.table.names;
  std::vector<EventExtras> keptExtras;
  for (std::size_t k = 1; k <= run.table.EventCount(); ++k) {
    const EventExtras& x = run.extras[k - 1];
    if (k >= run.firstIndex && x.starIndex < kept.size() && !kept[x.starIndex]) continue;
    table.events.push_back(run.table.Slot(k));
    keptExtras.push_back(x);
  }
  run.table = std::move(table);
  run.extras = std::move(keptExtras);
}

void FillZoneTimes(ObservingRun& run, unsigned jobs) {
  RunParameters& p = run.parameters;
  if (run.zone.IsWholeHours()) {
    FillLocalTimes(run.table, run.firstIndex, p.TimeZone, jobs);
    return;
  }
  run.offsetMinutes.assign(run.table.EventCount(), 0);
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    MinimumEvent& e = run.table.Slot(k);
    const int offset = run.zone.OffsetMinutesAt(e.JD);
    run.offsetMinutes[k - 1] = offset;
    StoreLocalTime(e, ReducedJDToLocal(e.JD + offset / 1440.0, 0));
  }
  // The report's time-zone line: the offset at the window start, in whole hours.
  p.TimeZone = static_cast<int16_t>(std::lround(-run.zone.OffsetMinutesAt(run.window.WindowStart) / 60.0));
}

NightSky NightOfWindow(const ObservingRun& run, int n, bool moonHours) {
  const RunParameters& p = run.parameters;
  const ObservingSite site{p.LatitudeDegrees, p.LongitudeDegrees};
  int16_t year = p.Year;
  const double startNoon = CalendarToReducedJD(year, p.Month, p.Day, 12, 0, 0.0f);
  const LocalDateTime date = ReducedJDToLocal(startNoon + n, 0);
  const LocalDateTime next = ReducedJDToLocal(startNoon + n + 1, 0);
  NightSky night;
  night.span.begin = run.zone.LocalToReducedJD(date.year, date.month, date.day, 12, 0);
  night.span.end = run.zone.LocalToReducedJD(next.year, next.month, next.day, 12, 0);
  night.night = static_cast<long long>(std::floor(startNoon)) + n;
  night.dark = FindDarkSpan(site, night.span, p.MaxSun);
  night.twilight = TwilightSpans(site, night.span);
  if (moonHours) night.moonUp = MoonUpDuring(p, night.span);
  return night;
}

bool FindNights(ObservingRun& run, bool moonHours, ExtrasProgress* progress) {
  const int count = std::min(run.parameters.Numdays > 0 ? run.parameters.Numdays : 1, kMaxNights);
  for (int n = 0; n < count; ++n) {
    if (progress != nullptr) {
      progress->NightsDone(static_cast<std::size_t>(n), static_cast<std::size_t>(count));
      if (progress->Cancelled()) return false;
    }
    run.nights.push_back(NightOfWindow(run, n, moonHours));
  }
  return true;
}

}  // namespace dravo
