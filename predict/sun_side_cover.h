#pragma once

// On which side of MaxSun the program's Sun surely stands, over the whole
// search: stretches each proven by a rate bound from one computed
// altitude, walked up to within a few hundredths of a second of every
// crossing. The crossing searches of every eclipse ask it before computing
// the Sun.

#include <cstddef>
#include <vector>

#include "predict/altitude_crossings.h"  // KnownStretch

namespace dravo {

class SunSideCover {
 public:
  // Over [first, last] (nothing for a stretch that is not finite, longer
  // than kMaxDays, or a limit that is not finite). `sun` is the Sun's
  // altitude (SunAltitude, or routines of the same bits), degreesPerDay a
  // bound on the rate of its computed altitude as CrossingHints takes it.
  SunSideCover(const AltitudeOfTime& sun, double maxSun, double first, double last,
               double degreesPerDay);

  // The proven stretch around t, as KnownSide gives it: side 1 the
  // computed Sun below MaxSun throughout, 0 not below it anywhere.
  // `cursor` (optional) holds the stretch the last answer came from, tried
  // first with its neighbours.
  KnownStretch Around(double t, std::size_t* cursor = nullptr) const;

  std::size_t StretchCount() const { return stretches_.size(); }

  static constexpr double kMaxDays = 4000;

 private:
  // An open stretch (begin, end) on one side.
  struct Stretch {
    double begin = 0;
    double end = 0;
    bool below = false;
  };
  void Add(double begin, double end, bool below);

  std::vector<Stretch> stretches_;  // sorted, disjoint
};

}  // namespace dravo
