#pragma once

// How much of an eclipse an observer can watch: the part of [T - D/2,
// T + D/2] during which the star stands above MinStar and the program's Sun
// below MaxSun (both strict), and whether the eclipse is kept under a rule.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "astro/calendar.h"
#include "predict/altitude_crossings.h"

namespace dravo {

// Which eclipses are kept.
enum class CoverageMode {
  Mid,    // the mid-eclipse instant alone decides (the search's own rule)
  Whole,  // the whole eclipse must be observable
  Any,    // some part of it must be observable
};

// Longest eclipse accepted, days.
inline constexpr double kMaxEclipseDays = 10;

// What is surely known of one condition (the star above MinStar, or the
// Sun below MaxSun) over an eclipse.
enum class Throughout : uint8_t {
  Unknown,
  Everywhere,  // it holds at every instant of [T - D/2, T + D/2]
  Nowhere,     // it holds at none
};

struct EclipseQuery {
  ObservingSite site;
  double raDegreesOfDate = 0;   // the star's right ascension of date, degrees
  double decDegreesOfDate = 0;  // its declination of date, degrees
  ReducedJD mid = 0;            // T, the instant of mid-eclipse
  // D, the eclipse's duration in DAYS (like periods and ReducedJDs). Absent
  // or 0: the eclipse is the instant T alone, and every mode behaves like
  // Mid.
  std::optional<double> durationDays;
  double minStar = 0;  // degrees
  double maxSun = 0;   // degrees
  CoverageMode mode = CoverageMode::Mid;
  // What the caller surely knows already, from bounds of its own (the
  // search's Sun grid, the star's hour angles): a condition known over the
  // eclipse is not sampled, and the answer is the one found without. With
  // observableAtMid, the caller's own decision at T (the search's).
  Throughout starAbove = Throughout::Unknown;
  Throughout sunBelow = Throughout::Unknown;
  std::optional<bool> observableAtMid;
  // The caller's own routines for the star's and the Sun's altitude, when
  // they give the very bits of StarAltitude and SunAltitude (the search's,
  // faster); null: those two.
  const AltitudeOfTime* starAltitude = nullptr;
  const AltitudeOfTime* sunAltitude = nullptr;
  // Bounds on how fast those two computed altitudes change, degrees per
  // day, as CrossingHints takes them (0: none). Given both, the crossings
  // skip what the bounds decide, and the Sun's are refined only where the
  // star is up: the coverage found is the same, bit for bit.
  double starDegreesPerDay = 0;
  double sunDegreesPerDay = 0;
  // With those, the caller's cheaper tests of the star above MinStar and
  // the Sun below MaxSun (null: none), as CrossingHints takes them.
  const KnownSide* starAboveKnown = nullptr;
  const KnownSide* sunBelowKnown = nullptr;
};

struct EclipseCoverage {
  // False when the query was refused: a non-finite value, a duration that
  // is negative or longer than kMaxEclipseDays, or an instant so large that
  // the duration is lost in its rounding. Nothing else is then set; kept is
  // false.
  bool ok = false;
  // The star above MinStar and the Sun below MaxSun at T, exactly as the
  // minimum search decides it.
  bool observableAtMid = false;
  // Under the query's mode: Mid observableAtMid, Whole one stretch from
  // start to end, Any a fraction above 0.
  bool kept = false;

 private:
  bool hasOne_ = false;  // the one stretch is one_

 public:
  // (The flags side by side: a coverage takes 88 bytes, 104 with each apart.)
  ReducedJD start = 0;  // T - D/2
  ReducedJD end = 0;    // T + D/2
  // Observable length over end - start (which is D up to the rounding of
  // the two instants), 0 to 1; right to about 1e-7 day over D. D = 0:
  // 1 when observable at T, else 0.
  double fraction = 0;
  // First begin and last end of the observable stretches; NaN when there
  // are none (fraction 0).
  ReducedJD observableBegin = 0;
  ReducedJD observableEnd = 0;
  // The observable stretches in time order, each end within
  // kCrossingToleranceDays of a limit crossing or at start / end. D = 0:
  // {[T, T]} when observable at T. Valid while the coverage is.
  std::span<const TimeSpan> Intervals() const {
    if (!more_.empty()) return more_;
    return {&one_, hasOne_ ? std::size_t{1} : std::size_t{0}};
  }
  // Sets the stretches (in time order); one alone is held without a heap
  // allocation, as most coverages have exactly one.
  void SetIntervals(std::vector<TimeSpan> spans);
  void SetInterval(TimeSpan span) {
    one_ = span;
    hasOne_ = true;
    more_.clear();
  }

 private:
  TimeSpan one_;
  std::vector<TimeSpan> more_;  // two stretches or more
};

// EclipseSpan: [T - D/2, T + D/2] as CoverEclipse forms it (extended
// precision, each end stored).
TimeSpan EclipseSpan(ReducedJD mid, double durationDays);

// CoverEclipse: the observable part of one eclipse for `query`.
EclipseCoverage CoverEclipse(const EclipseQuery& query);

// CoverKnownThroughout: CoverEclipse's answer, bit for bit, for a query of
// this middle, duration (days) and mode whose star above MinStar and Sun
// below MaxSun are both known Everywhere and whose observableAtMid is
// given, and whose site, star position, MinStar and MaxSun are finite
// (the caller's to check): without the query or any altitude.
EclipseCoverage CoverKnownThroughout(ReducedJD mid, double durationDays, CoverageMode mode,
                                     bool observableAtMid);

}  // namespace dravo
