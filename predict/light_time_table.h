#pragma once

// The clock of heliocentric or barycentric elements as the minimum search
// reads it, millions of times: the ephemeris' values held in a table of
// whole days over the window and interpolated.
//
// Per UTC day, TT - UTC as the ephemeris gives it (linear within a day, so
// exact); per TT day, the Earth's position and velocity (cubic Hermite
// between two days) and TDB - TT (linear). The error of the interpolated
// light time is below (h^4 / 384) max|r''''| / c with h one day: the
// Earth's orbit (1 AU, a year) and its monthly swing about the Earth-Moon
// barycentre (4,700 km) each give about 9e-8 AU per day^4, so under 5e-10 AU,
// 0.25 microseconds; TDB - TT (1.7 ms over a year) is linear within 0.1
// microsecond. The geocentric instants of the elements' times thus agree
// with the ephemeris' full computation to about a microsecond, the
// rounding of a ReducedJD in double (0.6 microseconds) included; a test
// holds them to 2 microseconds against ERFA over 1950 to 2100.
//
// Days outside the table (the candidates of long periods, far before the
// window) are asked of the ephemeris as they are needed, the same way.

#include <cstddef>
#include <vector>

#include "astro/elements_ephemeris.h"

namespace dravo {

// A star's J2000 direction, the unit vector the light time is taken along.
struct StarDirection {
  double x = 0, y = 0, z = 1;
};

// DirectionOf: right ascension in hours, declination in degrees.
StarDirection DirectionOf(double raHours, double decDegrees);

class LightTimeTable {
 public:
  // A table of the days around the UTC instants [first, last]; none at
  // all when they are not finite or more than kMaxDays apart. The
  // ephemeris must outlive the table; it is only read, so one table
  // serves every thread. The ephemeris is asked for the days on up to
  // `threads` threads (RunParts), each day's values the same whichever.
  LightTimeTable(const ElementsEphemeris& ephemeris, double first, double last,
                 unsigned threads = 1);

  // The elements' clock minus UTC at the geocentric UTC instant `utc`,
  // days; NaN where the ephemeris has no value.
  double OffsetAt(double utc, const StarDirection& star) const;

  // The instant on the elements' clock of `utc`: utc + OffsetAt(utc).
  double OnElementsClock(double utc, const StarDirection& star) const;

  // The geocentric UTC instant at which `elementsTime` is seen: a Newton
  // step from utc = elementsTime, then a step of the fixed point (the
  // offset changes by at most 1e-4 of a change in utc). The same arguments
  // give the same bits. NaN where the ephemeris has no value.
  double Geocentric(double elementsTime, const StarDirection& star) const;

  // What one evaluation looked up, for the next one along the same star
  // to reuse when it falls in the same UTC day or between the same two TT
  // nodes (the same values, so the same bits): the day's TT - UTC, and at
  // both nodes the Earth's position and velocity along the star (AU, AU
  // per day) and TDB - TT (days). A fresh one knows nothing.
  struct Around {
    double dayStart = kNoDay;
    UtcDay day;
    double node = kNoDay;
    double pa = 0, va = 0, pb = 0, vb = 0;
    double tdbA = 0, tdbB = 0;
  };
  static constexpr double kNoDay = -1e300;  // no ReducedJD's day

  // The same, reusing and renewing `around`, which belongs to `star` alone
  // (a star's candidates come in time order, often a few to a day).
  double Geocentric(double elementsTime, const StarDirection& star, Around& around) const;

  // Geocentric of `count` instants of one star into `utc`, each step taken
  // for all of them in turn (their chains overlap); the same bits as one
  // at a time.
  void Geocentric(const double* elementsTimes, double* utc, std::size_t count,
                  const StarDirection& star, Around& around) const;

  // A bound on |OffsetAt(utc)| for every star and every utc within a day
  // of `instant`, where the table holds them; infinity elsewhere.
  // The bound itself, where it holds.
  double MaxOffset() const { return offsetBound_; }
  double OffsetBound(double instant) const {
    if (instant - 1 >= boundFirst_ && instant + 1 <= boundLast_) return offsetBound_;
    return kNoBound;
  }

  static constexpr double kMaxDays = 200'000;

 private:
  struct Node {
    EarthMotion earth;
    bool ok = false;
  };
  struct Day {
    UtcDay offsets;
    bool ok = false;
  };
  // The table's node, or one asked of the ephemeris into `scratch`; null
  // where it has none.
  const EarthMotion* NodeOf(double ttDay, EarthMotion& scratch) const;
  // Fills `around` for the day starting at dayStart and the nodes at node
  // and node + 1 along `star`; false where the ephemeris has no value.
  bool LookUpDay(double dayStart, Around& around) const;
  bool LookUpNodes(double node, const StarDirection& star, Around& around) const;
  // The offset at utc and, when asked for, its rate of change.
  double Evaluate(double utc, const StarDirection& star, double* slope, Around& around) const;
  template <bool kSlope>
  double EvaluateOf(double utc, const StarDirection& star, double& slope, Around& around) const;

  const ElementsEphemeris& ephemeris_;
  double offsetBound_ = 0;    // over the whole table
  double boundFirst_ = 0, boundLast_ = -1;  // where it holds
  static constexpr double kNoBound = 1e300;
  bool onTdb_ = false;
  double firstDayStart_ = 0;  // 0h UTC of days_[0]
  std::vector<Day> days_;
  double firstNode_ = 0;      // TT of nodes_[0], a whole ReducedJD
  std::vector<Node> nodes_;
};

}  // namespace dravo
