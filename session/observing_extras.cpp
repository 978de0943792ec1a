// The stages after the order: the extras of each listed minimum, the local
// times and the nights.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>

#include "astro/airmass.h"
#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/moon.h"
#include "astro/sidereal_time.h"
#include "predict/altitude_crossings.h"
#include "predict/event_order.h"
#include "predict/thread_run.h"
#include "session/observing_stages.h"

namespace dravo {
namespace {

// Nights searched at the most (about eleven years).
constexpr int kMaxNights = 4000;

// Slots per part of a stage done in threads: enough work that a part costs
// far more than taking it, few enough that a stop is heard within
// milliseconds.
constexpr std::size_t kSlotsPerPart = 4096;

// Runs work(first, end) over slots [first, end) of `slots` split into parts
// of kSlotsPerPart, on up to `jobs` threads (0: one per core). Each slot is
// done on its own, so the result is that of one thread.
template <typename Work>
void InSlotParts(std::size_t first, std::size_t end, unsigned jobs, Work work) {
  if (end <= first) return;
  const std::size_t parts = (end - first + kSlotsPerPart - 1) / kSlotsPerPart;
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(JobCount(jobs), parts));
  RunParts(parts, threads, [&](std::size_t k) {
    const std::size_t begin = first + k * kSlotsPerPart;
    work(begin, std::min(end, begin + kSlotsPerPart));
  });
}

// Progress told from several threads one at a time, and a stop heard by all.
class SharedProgress {
 public:
  explicit SharedProgress(ExtrasProgress* progress) : progress_(progress) {}
  bool Stopped() const { return stopped_.load(); }
  // `done` more of `total`; false once the stop is asked.
  template <typename Tell>
  bool Done(std::size_t done, Tell tell) {
    const std::size_t sum = done_.fetch_add(done) + done;
    if (progress_ == nullptr) return true;
    const std::lock_guard<std::mutex> hold(lock_);
    tell(*progress_, sum);
    if (progress_->Cancelled()) stopped_ = true;
    return !stopped_;
  }

 private:
  ExtrasProgress* progress_;
  std::mutex lock_;
  std::atomic<std::size_t> done_{0};
  std::atomic<bool> stopped_{false};
};

// The flag is derived from the altitude, lit fraction and distance just stored, so these must be
// filled in first.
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
  // The function holds `p` by reference, which is enough because it is used only during the call
  // below.
  const AltitudeOfTime moon = [&p](ReducedJD t) {
    return MoonAt(t, p.LatitudeDegrees, p.LongitudeDegrees).altitude;
  };
  return SpansBeyondLevel(moon, night.begin, night.end, 0, LevelSide::Above);
}

}  // namespace

void AttachSearchExtras(ObservingRun& run, const FoundExtras& found, unsigned jobs) {
  const std::size_t count = run.table.EventCount();
  if (run.extras.capacity() < count) {
    // A quarter more than needed: a run made in slices reserves room for
    // its largest slice beforehand, anything else needs no more.
    ReleasePages(run.extras.data(), run.extras.capacity() * sizeof(EventExtras), jobs);
    std::vector<EventExtras>().swap(run.extras);
    run.extras.reserve(count + count / 4);
  }
  // The extras a vector held before (a slice's, for the next) are set anew
  // on the run's threads; only those beyond them are made on this one
  // (some 200 bytes each: a million written on one thread cost some 20 ms),
  // their pages first touched on the run's threads (else a page fault
  // every 17 minima on this one too).
  const std::size_t reused = std::min(run.extras.size(), count);
  if (count > reused) TouchPages(run.extras.data() + reused, (count - reused) * sizeof(EventExtras), jobs);
  run.extras.resize(count);
  InSlotParts(1, count + 1, jobs, [&](std::size_t first, std::size_t end) {
    for (std::size_t k = first; k < std::min(end, reused + 1); ++k) run.extras[k - 1] = EventExtras{};
    std::size_t hint = 0;
    for (std::size_t k = std::max(first, run.firstIndex); k < end; ++k) {
      const MinimumEvent& e = run.table.Slot(k);
      EventExtras& x = run.extras[k - 1];
      x.starIndex = e.Star;
      if (found.empty()) continue;
      const ObservingExtra* extra = found.Find(KeyOf(e), &hint);
      if (extra == nullptr) continue;
      if (extra->onOtherClock) x.elementsTime = extra->elementsTime;
      x.coverage = extra->coverage;
    }
  });
}

bool FindMoonAtMinima(ObservingRun& run, ExtrasProgress* progress, unsigned jobs) {
  const std::size_t count = run.table.EventCount();
  SharedProgress shared(progress);
  InSlotParts(run.firstIndex, count + 1, jobs, [&](std::size_t first, std::size_t end) {
    if (shared.Stopped()) return;
    for (std::size_t k = first; k < end; ++k) {
      EventExtras& x = run.extras[k - 1];
      if (x.starIndex < run.stars.StarCount()) {
        x.moon = MoonOf(run, run.table.Slot(k), run.stars.stars[x.starIndex]);
      }
    }
    shared.Done(end - first, [&](ExtrasProgress& told, std::size_t done) {
      told.MoonDone(std::min(count, run.firstIndex + done), count);
    });
  });
  return !shared.Stopped();
}

void FindSkyAtMinima(ObservingRun& run, unsigned jobs) {
  const double longitude = run.parameters.LongitudeDegrees;
  InSlotParts(run.firstIndex, run.table.EventCount() + 1, jobs, [&](std::size_t first, std::size_t end) {
    // The events in time order: the sidereal time's day kept from one to
    // the next (the same values whenever the day is the same).
    sidereal::SiderealDay day;
    for (std::size_t k = first; k < end; ++k) {
      const MinimumEvent& e = run.table.Slot(k);
      EventExtras& x = run.extras[k - 1];
      if (x.starIndex < run.stars.StarCount()) {
        x.hourAngle = HourAngle(sidereal::LocalSiderealTime(e.JD, longitude, day),
                                run.stars.stars[x.starIndex].RaHoursOfDate);
      }
      const double airmass = Airmass(e.Alt);
      if (std::isfinite(airmass)) x.airmass = airmass;
    }
  });
}

// Needs FindMoonAtMinima to have run, since a minimum without Moon data is kept. It must come
// before FillZoneTimes, whose offsets are stored by slot and would no longer match after a
// removal.
void DropMoonFlagged(ObservingRun& run) {
  EventTable kept;
  kept.names = run.table.names;
  std::vector<EventExtras> keptExtras;
  for (std::size_t k = 1; k <= run.table.EventCount(); ++k) {
    const EventExtras& x = run.extras[k - 1];
    // Only slots from firstIndex on can go; the earlier ones stay, so firstIndex still marks the
    // start of the window.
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
  InSlotParts(run.firstIndex, run.table.EventCount() + 1, jobs, [&](std::size_t first, std::size_t end) {
    for (std::size_t k = first; k < end; ++k) {
      MinimumEvent& e = run.table.Slot(k);
      const int offset = run.zone.OffsetMinutesAt(e.JD);
      run.offsetMinutes[k - 1] = offset;
      StoreLocalTime(e, ReducedJDToLocal(e.JD + offset / 1440.0, 0));
    }
  });
  // The report's time-zone line: the offset at the window start, in whole hours.
  p.TimeZone = static_cast<int16_t>(std::lround(-run.zone.OffsetMinutesAt(run.window.WindowStart) / 60.0));
}

// Night n runs from local noon of the n-th date after the window's first date to the next local
// noon. The year must already be in its full form, as RunObserving leaves it after the search.
NightSky NightOfWindow(const ObservingRun& run, int n, bool moonHours) {
  const RunParameters& p = run.parameters;
  const ObservingSite site{p.LatitudeDegrees, p.LongitudeDegrees};
  int16_t year = p.Year;
  // This noon is a plain calendar count without a zone. Adding n steps through the dates, across
  // month and year ends, and the zone is applied only when each date's noon is turned into UT.
  const double startNoon = CalendarToReducedJD(year, p.Month, p.Day, 12, 0, 0.0f);
  const LocalDateTime date = ReducedJDToLocal(startNoon + n, 0);
  const LocalDateTime next = ReducedJDToLocal(startNoon + n + 1, 0);
  NightSky night;
  night.span.begin = run.zone.LocalToReducedJD(date.year, date.month, date.day, 12, 0);
  // Each noon is converted with its own offset, so a night on which the clocks change by an hour
  // lasts 23 or 25 hours.
  night.span.end = run.zone.LocalToReducedJD(next.year, next.month, next.day, 12, 0);
  // Counts local noons as NightNumber does, so minima can be matched to their night by this
  // number.
  night.night = static_cast<long long>(std::floor(startNoon)) + n;
  night.dark = FindDarkSpan(site, night.span, p.MaxSun);
  night.twilight = TwilightSpans(site, night.span);
  if (moonHours) night.moonUp = MoonUpDuring(p, night.span);
  return night;
}

bool FindNights(ObservingRun& run, bool moonHours, ExtrasProgress* progress, unsigned jobs) {
  const auto count = static_cast<std::size_t>(std::min(run.parameters.Numdays > 0 ? run.parameters.Numdays : 1, kMaxNights));
  SharedProgress shared(progress);
  if (progress != nullptr) {
    progress->NightsDone(0, count);
    if (progress->Cancelled()) return false;
  }
  // Each night on its own, in its own place: nights in parts of eight.
  constexpr std::size_t kNightsPerPart = 8;
  std::vector<NightSky> nights(count);
  const std::size_t parts = (count + kNightsPerPart - 1) / kNightsPerPart;
  RunParts(parts, static_cast<unsigned>(std::min<std::size_t>(JobCount(jobs), parts)), [&](std::size_t k) {
    if (shared.Stopped()) return;
    const std::size_t end = std::min(count, (k + 1) * kNightsPerPart);
    for (std::size_t n = k * kNightsPerPart; n < end; ++n) {
      nights[n] = NightOfWindow(run, static_cast<int>(n), moonHours);
    }
    shared.Done(end - k * kNightsPerPart,
                [&](ExtrasProgress& told, std::size_t done) { told.NightsDone(done, count); });
  });
  if (shared.Stopped()) return false;
  for (NightSky& night : nights) run.nights.push_back(std::move(night));
  return true;
}

}  // namespace dravo
