// Each night's minima scored and the best schedule of their windows taken.

#include "plan/night_plan.h"

#include <algorithm>
#include <cmath>

#include "astro/horizon.h"
#include "plan/weighted_schedule.h"

namespace dravo {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The star's altitude (degrees) at `t`.
double AltitudeAt(const ObservingRun& run, const StarEntry& star, double t) {
  const RunParameters& p = run.parameters;
  const Horizontal h = EquatorialToHorizontal(p.LatitudeDegrees, LocalSiderealTime(t, p.LongitudeDegrees),
                                              star.RaDegreesOfDate, star.DecDegreesOfDate);
  return 90 - h.zenithDistance;
}

// The mean of sin(altitude) over nine instants across the window, the star
// below the horizon counting 0.
double MeanAltitudeFactor(const ObservingRun& run, const StarEntry& star, double start, double end) {
  constexpr int kSamples = 9;
  double sum = 0;
  for (int k = 0; k < kSamples; ++k) {
    const double t = start + (end - start) * k / (kSamples - 1);
    const double altitude = AltitudeAt(run, star, t);
    if (altitude > 0) sum += std::sin(altitude * kPi / 180);
  }
  return sum / kSamples;
}

double TwilightFactor(double jd, const DarkSpan& dark) {
  if (!std::isfinite(dark.below) || !std::isfinite(dark.above)) return 0.5;
  const double hours = std::max(0.0, std::min(jd - dark.below, dark.above - jd)) * 24;
  return 0.5 + 0.5 * std::min(1.0, hours / 2);
}

// The window of the listed minimum at `slot`: its eclipse (already widened
// by the trust's padding), or the event span centred on it widened by that
// padding on each side.
void WindowOf(const ObservingRun& run, std::size_t slot, const PlanSettings& settings, PlanEntry& entry) {
  const EventExtras& x = run.extras[slot - 1];
  const double jd = run.table.Slot(slot).JD;
  const double pad = x.trust ? x.trust->padDays : 0;
  if (x.coverage && x.coverage->ok) {
    entry.windowStart = x.coverage->start;
    entry.windowEnd = x.coverage->end;
  } else {
    entry.windowStart = jd - settings.eventSpanHours / 48 - pad;
    entry.windowEnd = jd + settings.eventSpanHours / 48 + pad;
  }
}

// The reasons of the minima left out: the first pick each overlaps.
void MarkSkipped(NightPlan& plan) {
  for (PlanEntry& e : plan.entries) {
    if (e.picked) continue;
    e.reason = SkipReason::ScoreZero;
    if (!(e.score.Total() > 0)) continue;
    for (const PlanEntry& p : plan.entries) {
      if (p.picked && p.windowStart < e.windowEnd && e.windowStart < p.windowEnd) {
        e.reason = SkipReason::Overlap;
        e.blockedBy = p.slot;
        break;
      }
    }
  }
}

}  // namespace

ScoreParts ScoreOf(const ObservingRun& run, std::size_t slot, double windowStart, double windowEnd,
                   const DarkSpan& dark) {
  const EventExtras& x = run.extras[slot - 1];
  const MinimumEvent& e = run.table.Slot(slot);
  ScoreParts s;
  if (x.coverage && x.coverage->ok) s.observable = x.coverage->fraction;
  s.altitude = MeanAltitudeFactor(run, run.stars.stars[x.starIndex], windowStart, windowEnd);
  s.twilight = TwilightFactor(e.JD, dark);
  if (x.moon && x.moon->altitude > 0) {
    s.moon = 1 - 0.5 * x.moon->illuminatedFraction * std::max(0.0, 1 - x.moon->distance / 90);
  }
  if (x.trust && x.trust->sigmaDays) s.sigma = 1 / (1 + *x.trust->sigmaDays * 1440 / 30);
  if (x.trust && x.trust->stale) s.staleness = 0.5;
  return s;
}

std::vector<NightPlan> PlanNights(const ObservingRun& run, const PlanSettings& settings) {
  std::vector<NightPlan> plans;
  const std::size_t count = run.table.EventCount();
  std::size_t slot = run.firstIndex;
  // The night after the last asked may hold the window's last minima.
  for (std::size_t n = 0; n <= run.nights.size() && slot <= count; ++n) {
    const NightSky sky = n < run.nights.size() ? run.nights[n] : NightOfWindow(run, static_cast<int>(n));
    NightPlan plan;
    plan.night = static_cast<int>(n);
    plan.span = sky.span;
    for (; slot <= count && run.table.Slot(slot).JD < sky.span.end; ++slot) {
      // Secondaries stay in the table unlisted when they were not asked for.
      if (run.table.Slot(slot).Type == MinimumType::Secondary && !run.parameters.SecMin) continue;
      PlanEntry entry;
      entry.slot = slot;
      WindowOf(run, slot, settings, entry);
      entry.score = ScoreOf(run, slot, entry.windowStart, entry.windowEnd, sky.dark);
      const std::size_t star = run.extras[slot - 1].starIndex;
      if (star < settings.priorities.size()) entry.score.priority = settings.priorities[star];
      plan.entries.push_back(entry);
    }
    if (plan.entries.empty()) continue;
    std::vector<ScheduleWindow> windows;
    for (const PlanEntry& e : plan.entries) windows.push_back({e.windowStart, e.windowEnd, e.score.Total()});
    const Schedule best = BestSchedule(windows);
    for (std::size_t k : best.chosen) plan.entries[k].picked = true;
    plan.total = best.total;
    MarkSkipped(plan);
    plans.push_back(std::move(plan));
  }
  return plans;
}

const char* SkipReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::None:
      return "picked";
    case SkipReason::Overlap:
      return "overlap";
    case SkipReason::ScoreZero:
      return "score zero";
  }
  return "";
}

}  // namespace dravo
