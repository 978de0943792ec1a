// The dark stretches of a night from the crossings of the program's Sun.

#include "predict/dark_span.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "astro/horizon_terms.h"
#include "predict/sun_grid.h"

namespace dravo {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TimeSpan NightStartingOn(int16_t year, int16_t month, int16_t day, int16_t timeZone) {
  int16_t y = year;
  // Since local = UT - timeZone, local noon is UT 12 + timeZone: a timeZone of 5 begins the night
  // at 17h UT, midnight + 17/24 day.
  const ReducedJD midnight = CalendarToReducedJD(y, month, day, 0, 0, 0.0f);
  // Local noon is UT 12 + timeZone hours; formed here rather than as an
  // hour argument so that no time zone can overflow it.
  const double begin = static_cast<double>(static_cast<long double>(midnight) +
                                           (12.0L + static_cast<long double>(timeZone)) / 24);
  return {begin, static_cast<double>(static_cast<long double>(begin) + 1)};
}

DarkSpan FindDarkSpan(const ObservingSite& site, const TimeSpan& night, double level) {
  DarkSpan out;
  out.below = kNaN;
  out.above = kNaN;
  if (!std::isfinite(site.latitudeDegrees) || !std::isfinite(site.longitudeDegreesWest) ||
      !std::isfinite(level) || !std::isfinite(night.begin) || !std::isfinite(night.end) ||
      !(night.end > night.begin) || !(night.end - night.begin <= kMaxNightDays)) {
    return out;
  }
  // SunAltitude is the search's Sun, bit for bit: the rate bound of its
  // computed altitude spares the crossing search samples far from the
  // level, never changes what it finds.
  const CrossingHints hints{
      24 * SunGrid::DegreesPerHourAt(horizon::SiteTermsOf(site.latitudeDegrees))};
  out.dark = SpansBeyondLevel([&site](ReducedJD t) { return SunAltitude(t, site); }, night.begin,
                              night.end, level, LevelSide::Below, hints);
  if (out.dark.empty()) {
    out.kind = DarkKind::Never;
    return out;
  }
  if (out.dark.size() == 1 && out.dark.front().begin == night.begin &&
      out.dark.front().end == night.end) {
    out.kind = DarkKind::AllNight;
  } else {
    out.kind = DarkKind::Span;
  }
  const TimeSpan* longest = &out.dark.front();
  for (const TimeSpan& s : out.dark) {
    if (s.Days() > longest->Days()) longest = &s;
  }
  out.below = longest->begin;
  out.above = longest->end;
  return out;
}

std::array<DarkSpan, 4> TwilightSpans(const ObservingSite& site, const TimeSpan& night) {
  std::array<DarkSpan, 4> out;
  for (std::size_t k = 0; k < kTwilightLevels.size(); ++k) {
    // Entry k belongs to level k; an unusable site or night makes all four Refused.
    out[k] = FindDarkSpan(site, night, kTwilightLevels[k]);
  }
  return out;
}

}  // namespace dravo
