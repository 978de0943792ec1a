#pragma once

// A site's horizon as the star's lower limit: at each instant the star must
// stand above max(MinStar, horizon at its azimuth) (strict, as MinStar
// alone). The search runs with MinStar, the lowest limit anywhere, so it
// keeps every minimum the horizon could keep; this stage then drops the
// ones the horizon hides and narrows the observable part of each eclipse.

#include <vector>

#include "files/horizon_file.h"
#include "predict/altitude_crossings.h"
#include "session/observing_run.h"

namespace dravo {

// Samples of the star's altitude against the horizon over an eclipse, days
// (30 s). A stretch above or below the limit that begins and ends between
// two samples is not seen; every crossing found is refined by bisection to
// kCrossingToleranceDays.
inline constexpr double kHorizonSampleDays = 30.0 / 86400.0;

// The steepest a star's altitude can change, degrees per day: the Earth's
// turn, 360.9856 degrees a day (the altitude changes at most as fast as the
// hour angle).
inline constexpr double kMaxAltitudeRateDegreesPerDay = 360.9856;

// The stretches of [t0, t1] in which a star at (raDegrees, decDegrees) of
// date stands above max(minStar, horizon at its azimuth), in time order.
// Each end is an instant at which it does (t0 or t1 itself where it does
// there), within kCrossingToleranceDays of the crossing. t0 == t1: {[t0,
// t0]} when it does at t0.
std::vector<TimeSpan> SpansAboveHorizon(const HorizonProfile& horizon, double minStar,
                                        const ObservingSite& site, double raDegrees,
                                        double decDegrees, ReducedJD t0, ReducedJD t1);

// ApplyHorizon: each listed event (from firstIndex on) with its star above
// the limit at the minimum (its stored altitude and azimuth) and, with an
// eclipse, its coverage's stretches cut to the stretches above the limit,
// its fraction and observable times made again and its keeping decided
// again under the run's coverage mode; the events no longer kept go, with
// their extras. The events are looked at on `jobs` threads (0: one per
// core); the result does not depend on how many.
void ApplyHorizon(ObservingRun& run, const HorizonProfile& horizon, unsigned jobs = 1);

}  // namespace dravo
