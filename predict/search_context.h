#pragma once

// The pieces of the minimum search that its candidate loops share: what
// one calculation holds for every thread, a kept candidate, and the test of
// one candidate at its instant (see predict_minima.cpp for the speed-ups
// they are arranged for).

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "astro/sun_terms.h"
#include "files/star_file.h"
#include "predict/eclipse_coverage.h"
#include "predict/light_time_table.h"
#include "predict/minimum_event.h"
#include "predict/predict_minima.h"
#include "predict/star_prefilter.h"
#include "predict/sun_below_map.h"
#include "predict/sun_side_cover.h"
#include "predict/sun_grid.h"

namespace dravo {

struct ObservingOptions;

// Days before the window start whose sidereal time the clocks keep:
// candidates of the longest periods fall further back, and are computed
// without (as exactly).
inline constexpr double kKeptDaysBefore = 4;

// Below this distance from a whole number a cycle number is a primary
// minimum: 0.1 held in single precision, 0.10000000149011612.
inline constexpr double kPrimaryThreshold = static_cast<double>(0.1f);

// The observers' extras of one calculation, shared read only by every
// thread: the options; for elements on another clock, its table; with
// durations, where the Sun stands below MaxSun.
struct ObservingPlan {
  const ObservingOptions* options = nullptr;
  std::optional<LightTimeTable> clock;
  std::optional<LightTimeTable> heliocentric, barycentric;  // for stars with their own

  // The table of the clock of star `index`'s elements; null for geocentric
  // elements.
  const LightTimeTable* ClockOf(std::size_t index) const;
  std::optional<SunBelowMap> sunBelow;
  std::optional<SunSideCover> sunCover;  // with sunBelow, the Sun's side proven
};

// What the search holds for one calculation: the site's and the limits'
// terms. Shared, read only, by every thread.
struct SearchContext {
  SearchWindow window;
  double longitude = 0;
  double latitude = 0;
  double minStar = 0;
  horizon::SiteTerms site;
  horizon::CosineLimit starLimit;
  SunCheck sunCheck;
  const ObservingPlan* plan = nullptr;  // null: the plain search
  std::size_t maxKept = 0;  // the kept minima's limit
  double keepFrom = 0, keepTo = 0;  // the slice kept (SearchInputs::KeepFrom, KeepTo)
};

inline SearchContext MakeContext(const SearchInputs& inputs, const SearchWindow& window) {
  SearchContext c;
  c.window = window;
  c.longitude = inputs.LongitudeDegrees;
  c.latitude = inputs.LatitudeDegrees;
  c.minStar = inputs.MinStar;
  c.maxKept = inputs.MaxKeptMinima != 0 ? inputs.MaxKeptMinima : MachineKeptMinima();
  c.keepFrom = inputs.KeepFrom;
  c.keepTo = inputs.KeepTo;
  c.site = horizon::SiteTermsOf(inputs.LatitudeDegrees);
  c.starLimit = horizon::CosineLimitOf(inputs.MinStar);
  c.sunCheck = SunCheck{c.site, sun_model::MakeSunTerms(), horizon::CosineLimitOf(inputs.MaxSun),
                        inputs.MaxSun};
  return c;
}

// ContextOf: the calculation's context, with the observers' plan filled
// over the window when there is one: the clocks' tables, back to the
// first candidates of most periods, and with eclipse windows the Sun's map;
// the clocks' tables filled on up to `threads` threads.
SearchContext ContextOf(const SearchInputs& inputs, const SearchWindow& window,
                        const StarTable& stars, ObservingPlan* plan, unsigned threads);

// The sidereal clock of one thread's search.
inline sidereal::SiderealClock MakeSiderealClock(const SearchContext& c) {
  return sidereal::SiderealClock(c.longitude, c.window.WindowStart - kKeptDaysBefore,
                                 c.window.WindowEnd + 1);
}

// Whether the star's computed cosine of the zenith distance stays clearly
// below MinStar's at every hour angle. The cosine is Store(sinProduct +
// cosProduct * c) with c = cos(h) a double in [-1, 1]; every rounding is
// monotonic and cosProduct * c is at most |cosProduct| in magnitude, so the
// cosine never exceeds Store(sinProduct + |cosProduct|). Below the limit by
// the margin, every candidate would be dropped by the margin test.
inline bool NeverHighEnough(const SearchContext& c, const horizon::ObjectTerms& star) {
  if (!c.starLimit.usable) return false;
  const double highest = astro_detail::Store(star.sinProduct + std::fabs(star.cosProduct));
  return highest < c.starLimit.cosine - horizon::kCosineMargin;
}

// A kept candidate: its star (index) and cycle number, all an event needs
// to be computed again. 8 bytes, where an event is 48: the search keeps
// these, and the events are made once their number is known, into a table
// allocated once (no growth of the table of events at all). A star with a
// secondary phase of its own keeps cycle n for its primary and n + 0.5 for
// the secondary that follows it.
struct KeptCandidate {
  uint32_t star;
  float cycle;
};

// What the observers' search keeps beside a kept candidate: its geocentric
// instant, whether its whole eclipse window was known observable (the
// star above MinStar and the Sun below MaxSun throughout), whether the
// search's own test kept it at that instant, and the coverage when the
// search had to find it to decide (the event takes them over rather than
// finding them again).
struct KeptInstant {
  double t = 0;
  bool everywhere = false;
  bool observableAtMid = false;
  // The sidereal time at t (degrees) as the search found it; NaN where it
  // did not (the event finds it then).
  double sidereal = std::numeric_limits<double>::quiet_NaN();
  // Held apart, so that an instant without one stays 32 bytes.
  std::unique_ptr<EclipseCoverage> coverage;
};

// Sets `error` for star `index` of `stars`.
inline void FailStar(SearchError& error, const StarTable& stars, std::size_t index,
                     SearchFailure failure) {
  error.failure = failure;
  error.star = stars.stars[index].Name;
  error.record = index + 1;
  error.line = index < stars.recordLines.size() ? stars.recordLines[index] : 0;
}

// The test of one candidate at its instant t: the star above MinStar and
// the Sun below MaxSun, both strict, exactly as the horizon routines decide
// it. Dropped by a margin far beyond any rounding, or narrowly (by the arc
// cosine of an altitude within 1e-7 in the cosine of its limit, or with a
// limit the cosine cannot decide).
enum class Verdict { Kept, Dropped, DroppedNarrowly };

// `starVerdict` is what the star's test in double said (star_prefilter.h):
// Low and High are the exact test's answers, so the star is tested exactly
// only when it is Unsure. `source` gives the thread clock's sidereal time
// at t, SiderealOf(source, t), asked for only where a test needs it: the
// clock itself, or a KnownSidereal.
inline double SiderealOf(sidereal::SiderealClock& clock, double t) { return clock.At(t); }

// The clock's sidereal time at an instant where it was found already (NaN:
// not yet, the clock finds it).
struct KnownSidereal {
  sidereal::SiderealClock& clock;
  double value;
};
inline double SiderealOf(const KnownSidereal& known, double t) {
  return std::isnan(known.value) ? known.clock.At(t) : known.value;
}

template <class SiderealSource>
inline Verdict TestCandidateWith(const SearchContext& c, SunGrid& sunGrid, SiderealSource& source,
                                 const horizon::ObjectTerms& starTerms, double raDegreesOfDate,
                                 double t, StarVerdict starVerdict) {
  if (starVerdict == StarVerdict::Low) return Verdict::Dropped;
  const SunSide side = sunGrid.SideAt(t);
  if (side == SunSide::High) return Verdict::Dropped;

  double siderealTime = 0;
  if (starVerdict == StarVerdict::Unsure) {
    siderealTime = SiderealOf(source, t);
    const horizon::HourAngle starAngle =
        horizon::HourAngleAndCosine(starTerms, siderealTime, raDegreesOfDate);
    const double starCosine = starAngle.cosZenith;
    // Clearly below or above MinStar: the arc cosine would not change the
    // answer (it is taken for a kept minimum when its event is made).
    const horizon::CosineLimit& starLimit = c.starLimit;
    if (starLimit.usable && starCosine < starLimit.cosine - horizon::kCosineMargin) {
      return Verdict::Dropped;
    }
    const bool clearlyHigh =
        starLimit.usable && starCosine > starLimit.cosine + horizon::kCosineMargin;
    if (!clearlyHigh && !(90 - ArcCosDegrees(starCosine) > c.minStar)) {
      return Verdict::DroppedNarrowly;
    }
  }
  if (side == SunSide::Unknown) {
    if (starVerdict != StarVerdict::Unsure) siderealTime = SiderealOf(source, t);
    bool narrow = false;
    if (!c.sunCheck.SunLowEnough(t, siderealTime, &narrow)) {
      return narrow ? Verdict::DroppedNarrowly : Verdict::Dropped;
    }
  }
  return Verdict::Kept;
}

// TestCandidateWith the sidereal time from the thread's clock.
inline Verdict TestCandidate(const SearchContext& c, SunGrid& sunGrid,
                             sidereal::SiderealClock& clock, const horizon::ObjectTerms& starTerms,
                             double raDegreesOfDate, double t,
                             StarVerdict starVerdict = StarVerdict::Unsure) {
  return TestCandidateWith(c, sunGrid, clock, starTerms, raDegreesOfDate, t, starVerdict);
}

// Events placed a batch at a time: event k of `n` (at most kPlaceBatch)
// gets its azimuth and altitude (degrees) from its star's terms[k], right
// ascension ra[k] (degrees of date) and the sidereal time at its instant,
// by the very operations of the search (the star's arc cosine and azimuth,
// taken only for a kept minimum). An event's place is one long chain of
// library calls and extended divisions: the events of a batch take each
// step in turn, so that the processor overlaps the chains of different
// events; each value is formed by the same operations in the same order as
// one event alone.
inline constexpr std::size_t kPlaceBatch = 16;
struct PlaceBatch {
  horizon::ObjectTerms terms[kPlaceBatch];
  double ra[kPlaceBatch];
  double sidereal[kPlaceBatch];
};

inline void PlaceEvents(const SearchContext& c, const PlaceBatch& b, std::size_t n, MinimumEvent* out) {
  horizon::HourAngle angle[kPlaceBatch];
  double zenith[kPlaceBatch];
  horizon::AzimuthCosine azimuthCosine[kPlaceBatch];
  for (std::size_t k = 0; k < n; ++k) {
    angle[k] = horizon::HourAngleAndCosine(b.terms[k], b.sidereal[k], b.ra[k]);
  }
  for (std::size_t k = 0; k < n; ++k) zenith[k] = ArcCosDegrees(angle[k].cosZenith);
  for (std::size_t k = 0; k < n; ++k) {
    azimuthCosine[k] = horizon::AzimuthCosineOf(c.site, b.terms[k], zenith[k]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    out[k].Azim = horizon::AzimuthFromCosine(azimuthCosine[k], angle[k].h, ArcCosDegrees);
    out[k].Alt = 90 - zenith[k];
  }
}

}  // namespace dravo
