#pragma once

// What the minimum search knows cheaply of an eclipse's window [T - D/2,
// T + D/2], so that the limit crossings are looked for only where the
// window can touch a limit: the star's altitude from bounds on its hour
// angle over the window, the Sun's from the search's Sun grid.

#include <limits>

#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "predict/altitude_crossings.h"
#include "predict/eclipse_coverage.h"
#include "predict/search_context.h"
#include "predict/sun_below_map.h"
#include "predict/sun_grid.h"

namespace dravo {

// Degrees of hour angle per day: the sidereal rate, 360.9856473662862
// degrees per UT day, taken a little high.
inline constexpr double kHourAnglePerDay = 360.98565;

// Degrees added to either side of a range of hour angles: far above the
// rounding of a sidereal time and its step at 0h UT (below 1e-7 degrees).
inline constexpr double kHourAngleSlack = 1e-6;

// StarDegreesPerDay: a bound on how fast a star's computed altitude
// changes, degrees per day, as CrossingHints takes it. The hour angle runs
// at kHourAnglePerDay, and the altitude moves by at most min(|cos f|,
// |cos d|) degrees per degree of hour angle (f the latitude, d the
// declination: da/dH = -cos f sin A = -cos d sin q, A the azimuth, q the
// parallactic angle); taken 1% high, with 1.2 degrees a day beside, as the
// Sun grid's bound keeps them.
double StarDegreesPerDay(double latitudeDegrees, double decDegrees);

// StarOver: whether a star (its terms at the site) stands above the limit
// throughout, or nowhere, while its hour angle (degrees, not reduced) runs
// from hourAngle - before to hourAngle + after. The computed cosine of the
// zenith distance is bounded by that of the true one over the hour angles
// (cos h takes its extremes at the ends or at 0 and 180 degrees), widened
// by the cosine margin, which holds every rounding of the search's own
// cosine and arc cosine: Everywhere and Nowhere are then what the
// altitude routines find at every instant. Unknown for a limit the cosine
// cannot decide.
Throughout StarOver(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit,
                    double hourAngle, double before, double after);

// StarSideBounds: the hour angles within which a star (its terms at the
// site) surely stands above the limit, and beyond which surely below, each
// proven by StarOver. They depend on the star and the limit alone: found
// once per star, for all its eclipses.
struct StarSideBounds {
  StarSideBounds() = default;  // knows nothing
  StarSideBounds(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit);

  // StarOver for the hour angles hourAngle - before to hourAngle + after
  // (degrees, as StarOver takes them) where they lie within the bounds:
  // Everywhere or Nowhere as StarOver proves it, without a cosine;
  // Unknown where they reach past a bound.
  Throughout Over(double hourAngle, double before, double after) const;

  double inner = -1;  // |h| <= inner (degrees): surely above; -1 none
  double outer = 361;  // outer <= h <= 360 - outer: surely below; 361 none
};

// SideBoundsOf: StarSideBounds(terms, limit), found again only for
// another star or limit than the last one asked for on this thread (the
// events of a search come star by star).
const StarSideBounds& SideBoundsOf(const horizon::ObjectTerms& terms,
                                   const horizon::CosineLimit& limit);

// StarSide: on which side of MinStar a star surely stands over stretches
// near an instant `mid`, from its hour angle there alone: the hour angle
// runs linearly at the sidereal rate (bounded on both sides) within the
// star's StarSideBounds.
class StarSide {
 public:
  StarSide() = default;  // knows nothing
  StarSide(const StarSideBounds& bounds, double mid, double hourAngleAtMid);
  StarSide(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit, double mid,
           double hourAngleAtMid)
      : StarSide(StarSideBounds(terms, limit), mid, hourAngleAtMid) {}

  // As KnownSide for the star above MinStar around t: the stretch within
  // kReachDays of mid over which the hour angle surely stays within the
  // bounds that hold t.
  KnownStretch Around(double t) const;

  static constexpr double kReachDays = 10;

 private:
  double mid_ = 0;
  double hourAngle_ = 0;  // at mid, degrees, as the search computes it
  double inner_ = -1;     // |h| <= inner_ (degrees): surely above; -1 none
  double outer_ = 361;    // outer_ <= h <= 360 - outer_: surely below
};

// EndBoundsOf: the StarSideBounds of a whole eclipse's ends test, which
// asks whether the search's own cosine at an end lies below MinStar's by
// the cosine margin: proven for the limit drawn down by kEndDrawn, far
// beyond every rounding between the cosine StarOver bounds and the
// search's own (some 1e-14; the legacy radian's 1e-13 of the hour angle
// lies inside StarOver's slack). Their side 0 (StarSide) is then that
// test's answer.
inline constexpr double kEndDrawn = 1e-10;
StarSideBounds EndBoundsOf(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit);

struct EclipseWindow {
  TimeSpan span;          // [T - D/2, T + D/2] as CoverEclipse forms it
  bool usable = false;    // a duration CoverEclipse takes, a window of some length
  Throughout starAbove = Throughout::Unknown;
  Throughout sunBelow = Throughout::Unknown;
  // Some instant of the window surely not observable: the star surely
  // below MinStar at one of its ends, or the Sun surely above MaxSun at
  // one of its grid points, or a condition that holds nowhere.
  bool surelyBroken = false;
  // The star's hour angle at T (degrees, HourAngleOf the thread's clock)
  // where the star was looked at; NaN where not.
  double hourAngle = std::numeric_limits<double>::quiet_NaN();
  // The thread clock's sidereal time at T (degrees) it was found from;
  // NaN where not.
  double sidereal = std::numeric_limits<double>::quiet_NaN();
};

// KnowWindow: what is known of the eclipse of `durationDays` around t of
// a star (its terms, right ascension of date in degrees): the Sun from
// `sunBelow` where it reaches, else from the grid; the star from `bounds`
// (its StarSideBounds: the caller's, else SideBoundsOf) where they decide,
// else by StarOver where a side has no bound.
// With `brokenIsEnough` (a whole eclipse's question) the star is not
// looked at once the Sun has broken the window, and its altitude at the
// window's two ends is looked at for surelyBroken; without, surelyBroken
// tells only what the Sun and StarOver tell. Nor is the star looked at,
// whatever the mode, when the Sun stands above MaxSun throughout.
// `sunCursor` as for SunBelowMap::During. `siderealAtT`: clock.At(t) where
// the caller has found it already (NaN: found here, where needed).
// `endBounds` (EndBoundsOf, optional) decide an end from the hour angle
// at t where they can, before its own sidereal time and cosine.
EclipseWindow KnowWindow(const SearchContext& c, const SunBelowMap* sunBelow, SunGrid& sunGrid,
                         sidereal::SiderealClock& clock, const horizon::ObjectTerms& terms,
                         double raDegreesOfDate, double t, double durationDays,
                         bool brokenIsEnough, std::size_t* sunCursor = nullptr,
                         const StarSideBounds* bounds = nullptr,
                         double siderealAtT = std::numeric_limits<double>::quiet_NaN(),
                         const StarSideBounds* endBounds = nullptr);

}  // namespace dravo
