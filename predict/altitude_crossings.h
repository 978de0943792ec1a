#pragma once

// When an altitude that changes with time stands above or below a level:
// the stretches of an interval where it does, each end found as the instant
// the altitude crosses the level. Altitudes in degrees, instants as
// ReducedJDs (days), as everywhere in the program.

#include <functional>
#include <span>
#include <vector>

#include "astro/calendar.h"

namespace dravo {

// A place on the Earth, decimal degrees.
struct ObservingSite {
  double latitudeDegrees = 0;       // north positive
  double longitudeDegreesWest = 0;  // west positive, as LocalSiderealTime takes it
};

// A stretch of time [begin, end], ReducedJDs, begin <= end.
struct TimeSpan {
  ReducedJD begin = 0;
  ReducedJD end = 0;
  double Days() const { return end - begin; }
};

// Which side of the level is wanted: altitude > level or altitude < level
// (both strict, as the program's own limits).
enum class LevelSide { Above, Below };

// An altitude, degrees, as a function of the instant.
using AltitudeOfTime = std::function<double(ReducedJD)>;

// Spacing of the samples that bracket the crossings: 10 minutes, in days.
inline constexpr double kCrossingSampleDays = 10.0 / 1440.0;
// Each crossing is refined until it is known within this: 1e-7 day, 8.6 ms.
inline constexpr double kCrossingToleranceDays = 1e-7;
// Longest interval SpansBeyondLevel searches, days.
inline constexpr double kMaxCrossingSearchDays = 400;

// Degrees kept in hand beyond a rate bound: a hundred times the largest
// step of a computed altitude that no rate accounts for (the sidereal
// time's step at 0h UT, some 6e-9 degrees of hour angle; the arc cosine's
// guard, below 6e-9; rounding, some 1e-12).
inline constexpr double kAltitudeSlackDegrees = 1e-6;

// What a cheaper test surely knows around an instant t of the condition a
// crossing search looks for: it holds (side 1) or fails (side 0) at every
// instant of the open stretch (begin, end), which holds t; side -1:
// nothing known at t. It must agree with what the altitude would tell.
struct KnownStretch {
  double begin = 0;
  double end = 0;
  int side = -1;

  bool Holds(double t) const { return side >= 0 && t > begin && t < end; }
};
using KnownSide = std::function<KnownStretch(ReducedJD t)>;

// What lets SpansBeyondLevel skip evaluations without changing what it
// finds. With a rate bound, an instant whose distance from a computed
// sample keeps the altitude on that sample's side is not computed (nor
// looked at for an excursion), nor one `known` tells; with `onlyWithin`,
// the crossings and the excursions that lie wholly outside those
// stretches are not refined.
struct CrossingHints {
  // Between any two instants the computed altitude differs by at most
  // degreesPerDay times the days between them plus kAltitudeSlackDegrees;
  // 0: no bound known.
  double degreesPerDay = 0;
  // Sorted, disjoint stretches. The spans found then agree with those
  // found without inside them (the intersection with them is the same,
  // bit for bit); outside, a begin or end may lie anywhere within the two
  // samples around its crossing and an excursion may be left out.
  const std::vector<TimeSpan>* onlyWithin = nullptr;
  // Asked before a sample or a bisection step is computed.
  const KnownSide* known = nullptr;
};

// SpansBeyondLevel: the stretches of [t0, t1] where altitude(t) > level
// (side Above) or altitude(t) < level (side Below), in time order, disjoint.
// Every returned begin and end is an instant at which the condition holds
// as `altitude` computes it, within kCrossingToleranceDays of the instant
// at which it stops holding (or t0 / t1 itself when it holds there). A
// stretch in which the condition holds for no measurable time (a bare
// touch of the level) is left out. t0 == t1 gives {[t0, t0]} when the
// condition holds at t0, nothing otherwise.
//
// The altitude is sampled every kCrossingSampleDays; a sign change of
// (altitude - level) between two samples is refined by bisection. Every
// local extremum of the samples that lies on the wrong side (a culmination
// just short of the level, or one just past it) is refined by a
// golden-section search for the true extremum in the two sample steps
// around it, so that an excursion across the level shorter than one step
// is found too. This is exact for altitudes with at most one extremum in
// any two consecutive steps (20 minutes): star and Sun altitudes have their
// extrema near upper and lower culmination, half a day apart. An excursion
// is then missed only when it is narrower than the golden-section
// tolerance (about kCrossingToleranceDays), which bounds the error in any
// length found to a few times 1e-7 day per culmination.
//
// A NaN altitude counts as not beyond the level. Non-finite t0, t1 or
// level, t1 < t0, or t1 - t0 > kMaxCrossingSearchDays: nothing.
//
// `hints` (see CrossingHints) change how many times `altitude` is called,
// never what is found (or, with onlyWithin, only outside those stretches).
std::vector<TimeSpan> SpansBeyondLevel(const AltitudeOfTime& altitude, ReducedJD t0, ReducedJD t1,
                                       double level, LevelSide side,
                                       const CrossingHints& hints = {});

// SunAltitude: the program's own Sun at instant t (ReducedJD, UT), degrees:
// 90 minus the zenith distance from EquatorialToHorizontal at the local
// sidereal time of t, for the right ascension and declination that
// EclipticToEquatorial gives for SunLongitude(t) at ecliptic latitude 0.
// Bit for bit the altitude the minimum search compares with MaxSun.
double SunAltitude(ReducedJD t, const ObservingSite& site);

// StarAltitude: the altitude, degrees, at instant t of a star at right
// ascension and declination of date (both degrees), by the same routines:
// bit for bit the altitude the minimum search compares with MinStar.
double StarAltitude(ReducedJD t, const ObservingSite& site, double raDegreesOfDate,
                    double decDegreesOfDate);

// IntersectSpans: the instants lying in a stretch of `a` and in one of `b`,
// both sorted and disjoint; pieces of no length are left out.
std::vector<TimeSpan> IntersectSpans(const std::vector<TimeSpan>& a,
                                     const std::vector<TimeSpan>& b);

// TotalDays: the summed length of the stretches, days.
double TotalDays(std::span<const TimeSpan> spans);

}  // namespace dravo
