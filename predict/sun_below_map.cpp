// Where the Sun stands below MaxSun, once per search (see sun_below_map.h).

#include "predict/sun_below_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "predict/thread_run.h"

namespace dravo {

namespace {

// Step of the first look, days: 3 hours.
constexpr double kCoarseStep = 0.125;

// Degrees kept in hand beyond the rate bound.
constexpr double kSlack = 0.001;

// The first looks, and the crossing searches, taken by a thread at a time.
constexpr std::size_t kLooksPerPart = 256;
constexpr std::size_t kSearchesPerPart = 32;

// RunParts, without starting threads for no part.
void RunPartsIfAny(std::size_t parts, unsigned threads,
                   const std::function<void(std::size_t)>& part) {
  if (parts > 0) RunParts(parts, threads, part);
}

}  // namespace

void SunBelowMap::Add(const TimeSpan& span) {
  if (!spans_.empty() && spans_.back().end == span.begin) {
    spans_.back().end = span.end;
  } else {
    spans_.push_back(span);
  }
}

SunBelowMap::SunBelowMap(const AltitudeOfTime& sun, double maxSun, double first, double last,
                         double degreesPerHour)
    : SunBelowMap([&sun] { return sun; }, maxSun, first, last, degreesPerHour, 1) {}

SunBelowMap::SunBelowMap(const std::function<AltitudeOfTime()>& sunOfPart, double maxSun,
                         double first, double last, double degreesPerHour, unsigned threads) {
  if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) ||
      !(last - first <= kMaxDays) || !std::isfinite(maxSun) || !(degreesPerHour > 0)) {
    return;
  }
  // A first look every three hours: between two looks each instant is
  // within 1.5 hours of one, so within 1.5 degreesPerHour of its altitude.
  // Steps surely below MaxSun are taken whole, steps surely above left
  // out, and the crossings are looked for only in the others, each run of
  // them (cut to what SpansBeyondLevel takes) searched on its own; spans
  // that meet at a seam are joined. The looks, and then the searches, are
  // shared out in parts, each part with its Sun (the same bits on every
  // thread); the spans are joined in time order after.
  const double reach = kCoarseStep / 2 * 24 * degreesPerHour + kSlack;
  const auto steps = static_cast<std::size_t>(std::ceil((last - first) / kCoarseStep));
  const auto at = [&](std::size_t k) {
    return k >= steps ? last : first + static_cast<double>(k) * kCoarseStep;
  };
  std::vector<double> looks(steps + 1);
  RunPartsIfAny((steps + kLooksPerPart) / kLooksPerPart, threads, [&](std::size_t part) {
    const AltitudeOfTime sun = sunOfPart();
    for (std::size_t k = part * kLooksPerPart; k <= steps && k < (part + 1) * kLooksPerPart; ++k) {
      looks[k] = sun(at(k));
    }
  });

  // In time order: a step taken whole, or a stretch to search.
  struct Piece {
    TimeSpan span;
    bool whole = false;
  };
  std::vector<Piece> pieces;
  double runStart = std::nan("");  // of the uncertain steps not yet searched
  const auto search = [&](double to) {
    for (double from = runStart; from < to; from += kMaxCrossingSearchDays) {
      pieces.push_back({{from, std::min(to, from + kMaxCrossingSearchDays)}, false});
    }
    runStart = std::nan("");
  };
  for (std::size_t k = 0; k < steps; ++k) {
    const double a = at(k), b = at(k + 1);
    const double previous = looks[k], next = looks[k + 1];
    const bool below = std::max(previous, next) + reach < maxSun;  // false for NaN
    const bool above = std::min(previous, next) - reach > maxSun;
    if (below || above) {
      if (!std::isnan(runStart)) search(a);
      if (below) pieces.push_back({{a, b}, true});
    } else if (std::isnan(runStart)) {
      runStart = a;
    }
  }
  if (!std::isnan(runStart)) search(last);

  // The rate bound spares the searches samples, never changes them.
  const CrossingHints hints{24 * degreesPerHour};
  std::vector<std::vector<TimeSpan>> found(pieces.size());
  RunPartsIfAny((pieces.size() + kSearchesPerPart - 1) / kSearchesPerPart, threads,
           [&](std::size_t part) {
             const AltitudeOfTime sun = sunOfPart();
             for (std::size_t k = part * kSearchesPerPart;
                  k < pieces.size() && k < (part + 1) * kSearchesPerPart; ++k) {
               if (pieces[k].whole) continue;
               found[k] = SpansBeyondLevel(sun, pieces[k].span.begin, pieces[k].span.end, maxSun,
                                           LevelSide::Below, hints);
             }
           });
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (pieces[k].whole) {
      Add(pieces[k].span);
    } else {
      for (const TimeSpan& span : found[k]) Add(span);
    }
  }
  first_ = first;
  last_ = last;
}

SunBelowMap::Over SunBelowMap::LookedUp(double a, double b, std::size_t* cursor) const {
  Over out;
  if (!(a >= first_ + kUncertainDays && b <= last_ - kUncertainDays && b >= a)) return out;
  constexpr double e = kUncertainDays;
  // The first span that reaches past a - e: a few steps on from the
  // cursor, else a binary search.
  const auto reaches = [a](const TimeSpan& s) { return s.end > a - e; };
  auto it = spans_.end();
  if (cursor != nullptr && *cursor < spans_.size() &&
      (*cursor == 0 || !reaches(spans_[*cursor - 1]))) {
    it = spans_.begin() + static_cast<std::ptrdiff_t>(*cursor);
    for (int step = 0; step < 4 && it != spans_.end() && !reaches(*it); ++step) ++it;
    if (it != spans_.end() && !reaches(*it)) it = spans_.end();
  }
  if (it == spans_.end() || !reaches(*it)) {
    it = std::lower_bound(spans_.begin(), spans_.end(), a - e,
                          [](const TimeSpan& s, double x) { return s.end <= x; });
  }
  if (cursor != nullptr) *cursor = static_cast<std::size_t>(it - spans_.begin());
  if (it == spans_.end() || it->begin - e >= b) {
    out.below = Throughout::Nowhere;
    out.someAbove = true;
    return out;
  }
  if (it->begin + e <= a && b <= it->end - e) {
    out.below = Throughout::Everywhere;
    return out;
  }
  // Surely above MaxSun wherever [a, b] leaves the spans widened by e.
  double covered = a;
  for (; it != spans_.end() && it->begin - e < b; ++it) {
    if (it->begin - e > covered) out.someAbove = true;
    covered = std::max(covered, it->end + e);
  }
  if (covered < b) out.someAbove = true;
  return out;
}

}  // namespace dravo
