/*
 * Star records from either source are reduced to one form, and AssignCycles then matches each
 * timing to a star through StarKey, converts it with OnScale and counts its cycle. A timing ends
 * either under its star or among the refused. Only the timings are converted, so the stars' epochs
 * must already be on the scale passed in.
 */
#include "fit/timing_cycles.h"

#include <cmath>
#include <unordered_map>

#include "astro/sexagesimal.h"
#include "text/cp437.h"

namespace dravo {

std::vector<CurrentElements> CurrentElementsOf(const StarTable& stars) {
  std::vector<CurrentElements> out;
  for (const StarEntry& s : stars.stars) {
    CurrentElements e;
    e.name = Cp437ToUtf8(s.Name);
    // This overload leaves phase2 at its default of 0.5 and both durations empty.
    e.raHours = s.DecimalPosition ? s.RaHours : DmsToDecimal(s.RaSexagesimal);
    e.decDegrees = s.DecimalPosition ? s.DecDegrees : DmsToDecimal(s.DecSexagesimal);
    e.epoch = s.Epoch;
    e.period = s.Period;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<CurrentElements> CurrentElementsOf(const std::vector<CatalogueStar>& stars) {
  std::vector<CurrentElements> out;
  for (const CatalogueStar& s : stars) {
    CurrentElements e;
    e.name = s.name;
    e.raHours = s.raHours;
    e.decDegrees = s.decDegrees;
    e.epoch = s.epoch;
    e.period = s.period;
    e.phase2 = s.phase2;
    e.durationHours = s.durationHours;
    e.duration2Hours = s.duration2Hours;
    out.push_back(std::move(e));
  }
  return out;
}

ElementsScale ElementsScaleOf(TimingScale scale) {
  switch (scale) {
    case TimingScale::Jd: return ElementsScale::GeocentricUtc;
    case TimingScale::Hjd: return ElementsScale::HeliocentricUtc;
    case TimingScale::Bjd: return ElementsScale::BarycentricTdb;
  }
  return ElementsScale::GeocentricUtc;
}

double OnScale(double time, ElementsScale from, ElementsScale to, double raHours, double decDegrees) {
  // Equal scales return the time untouched, without the rounding of a round trip through
  // geocentric UTC.
  if (from == to) return time;
  const double geocentric = ToGeocentricUtc(from, time, raHours, decDegrees);
  return ToElementsScale(to, geocentric, raHours, decDegrees);
}

std::string StarKey(std::string_view name) {
  std::string key;
  bool blank = false;
  for (char c : name) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written before the next character, so leading and
      // trailing ones vanish.
      blank = !key.empty();
      continue;
    }
    if (blank) key += ' ';
    blank = false;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

AssignedCycles AssignCycles(const std::vector<MinimumTiming>& timings,
                            const std::vector<CurrentElements>& stars, ElementsScale scale) {
  AssignedCycles out;
  out.byStar.resize(stars.size());
  std::unordered_map<std::string, std::size_t> index;
  // emplace leaves an existing key alone, which is how the first star of a name wins.
  for (std::size_t k = 0; k < stars.size(); ++k) index.emplace(StarKey(stars[k].name), k);
  for (std::size_t i = 0; i < timings.size(); ++i) {
    const MinimumTiming& t = timings[i];
    const auto found = index.find(StarKey(t.star));
    if (found == index.end()) {
      out.refused.push_back({i, CycleRefusalKind::UnknownStar, 0, 0});
      continue;
    }
    const CurrentElements& star = stars[found->second];
    const double time = OnScale(t.time, ElementsScaleOf(t.scale), scale, star.raHours, star.decDegrees);
    if (!std::isfinite(time) || !(star.period > 0)) {
      out.refused.push_back({i, CycleRefusalKind::NotOnScale, 0, 0});
      continue;
    }
    const double shift = t.secondary ? star.phase2 : 0.0;
    // Taking the phase off before rounding finds the nearest minimum of the timing's own type.
    // With epoch 100, period 2, phase2 0.5 and a secondary at 107.1, 3.55 - 0.5 rounds to 3, the
    // cycle is 3.5 and the offset 0.1 day, within the limit of 0.5.
    const double whole = std::round((time - star.epoch) / star.period - shift);
    const double cycle = whole + shift;
    const double offset = (time - star.epoch) - star.period * cycle;
    const double limit = star.period / 4;
    // Written as a negation so that a NaN offset is refused too.
    if (!(std::fabs(offset) <= limit)) {
      out.refused.push_back({i, CycleRefusalKind::FarFromMinimum, offset, limit});
      continue;
    }
    CycleTiming c;
    c.cycle = cycle;
    c.time = time;
    c.sigmaDays = t.sigmaDays;
    c.secondary = t.secondary;
    c.source = i;
    out.byStar[found->second].push_back(c);
  }
  return out;
}

}  // namespace dravo
