#pragma once

// What a clock of heliocentric or barycentric elements needs from an
// ephemeris, as an interface: the minimum search holds these values in a
// table over its window (predict/light_time_table.h) and stays without the
// ephemeris library itself. Instants are ReducedJDs (JD - 2400000).

namespace dravo {

// The Earth's centre at one TT instant.
struct EarthMotion {
  double position[3] = {};  // AU, ICRS axes, from the clock's origin (the Sun or the barycentre)
  double velocity[3] = {};  // AU per day
  double tdbMinusTt = 0;    // days
};

// TT - UTC through one UTC day (0h to 24h UTC): TT - UTC = atStart +
// perDay * (utc - dayStart). Linear within every day: a leap second is
// spread over its day, and the drifting offsets of 1960 to 1972 drift
// linearly.
struct UtcDay {
  double atStart = 0;  // days
  double perDay = 0;   // days per day
};

class ElementsEphemeris {
 public:
  virtual ~ElementsEphemeris() = default;
  // True when an instant on the elements' clock is TDB plus the light time
  // (BJD_TDB); false when it is UTC plus the light time (HJD).
  virtual bool OnTdb() const = 0;
  // The UTC day that begins at `dayStart` (0h UTC, a ReducedJD ending in
  // .5); false where the ephemeris' calendar ends.
  virtual bool DayAt(double dayStart, UtcDay& day) const = 0;
  // The Earth at the TT instant `tt`; false where the calendar ends.
  virtual bool EarthAt(double tt, EarthMotion& earth) const = 0;
};

}  // namespace dravo
