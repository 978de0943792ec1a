// The elements' clock from its table of days against ERFA's full
// computation for every instant (astro/light_time.h).

#include "predict/light_time_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "astro/light_time.h"

namespace dravo {
namespace {

// Measures a LightTimeTable's conversions in both directions against ToElementsScale and
// ToGeocentricUtc, for random stars and instants on both scales. The ephemeris is made first, and
// the table is built from it for a range of days. Separate tests cover a leap second and input
// that has no answer, where NaN must come back.
constexpr double kMicrosecond = 1e-6 / 86400;  // days

struct Span {
  const char* what;
  double first;  // ReducedJD, UTC
  double days;
};
// The awkward instant must lie inside its span: 57740 to 57770 holds the leap second's end at
// 57754.5, and 41300 to 41340 the start of 1972 at 41317.5.
const Span kSpans[] = {
    {"1955, before UTC began", 35100, 40},
    {"1965, drifting UTC", 38780, 60},
    {"the end of 1971, into whole leap seconds", 41300, 40},
    {"a leap second, 2016 December 31", 57740, 30},
    {"2026, a year", 61031, 365},
    {"2099", 87900, 30},
};

TEST(LightTimeTable, AgreesWithTheFullComputationToTwoMicroseconds) {
  std::mt19937_64 random(20);
  // Drawing the sine of the declination spreads stars evenly over the sphere; drawing degrees
  // would crowd them at the poles.
  std::uniform_real_distribution<double> ra(0, 24), sinDec(-1, 1), unit(0, 1);
  for (const ElementsScale scale : {ElementsScale::HeliocentricUtc, ElementsScale::BarycentricTdb}) {
    const ErfaEphemeris ephemeris(scale);
    for (const Span& span : kSpans) {
      SCOPED_TRACE(span.what);
      const LightTimeTable table(ephemeris, span.first, span.first + span.days);
      double worstForward = 0, worstInverse = 0;
      for (int k = 0; k < 400; ++k) {
        const double raHours = ra(random);
        const double decDegrees = std::asin(sinDec(random)) * 180 / 3.14159265358979323846;
        // Mostly inside the table, some days beyond it (asked of the
        // ephemeris as needed).
        const double utc = span.first - 10 + (span.days + 20) * unit(random);
        const StarDirection star = DirectionOf(raHours, decDegrees);
        const double forward = table.OnElementsClock(utc, star);
        worstForward = std::max(
            worstForward, std::fabs(forward - ToElementsScale(scale, utc, raHours, decDegrees)));
        // Both inverses start from the same forward value, so the forward error does not count
        // here.
        const double back = table.Geocentric(forward, star);
        worstInverse = std::max(
            worstInverse, std::fabs(back - ToGeocentricUtc(scale, forward, raHours, decDegrees)));
        // The table must undo itself more closely than it matches ERFA: 1e-11 day is about 0.9
        // microseconds.
        EXPECT_NEAR(table.OnElementsClock(back, star), forward, 1e-11);
      }
      RecordProperty(span.what, std::to_string(worstForward / kMicrosecond) + " / " +
                                    std::to_string(worstInverse / kMicrosecond) + " us");
      EXPECT_LT(worstForward, 2 * kMicrosecond) << worstForward / kMicrosecond << " us";
      EXPECT_LT(worstInverse, 2 * kMicrosecond) << worstInverse / kMicrosecond << " us";
    }
  }
}

TEST(LightTimeTable, AcrossTheLeapSecondTheClockIsContinuous) {
  // 2016 December 31 lasted 86401 s: the elements' clock runs on across
  // its end without a jump.
  const ErfaEphemeris ephemeris(ElementsScale::HeliocentricUtc);
  const LightTimeTable table(ephemeris, 57750, 57760);
  const StarDirection star = DirectionOf(6, 23.44);
  const double before = table.OnElementsClock(57754.5 - 1e-7, star);
  const double after = table.OnElementsClock(57754.5 + 1e-7, star);
  // The instants are 2e-7 day, about 17 ms, apart. A one-second jump would add 1.2e-5 day, far
  // beyond the tolerance.
  EXPECT_NEAR(after - before, 2e-7, 1e-10);
}

TEST(LightTimeTable, WithoutAnEphemerisValueNothingIsInvented) {
  const ErfaEphemeris ephemeris(ElementsScale::BarycentricTdb);
  const StarDirection star = DirectionOf(1, 2);
  // No table at all: every instant is asked of the ephemeris.
  const LightTimeTable none(ephemeris, 0, 1e9);
  EXPECT_NEAR(none.OnElementsClock(61000, star), ToElementsScale(ElementsScale::BarycentricTdb, 61000, 1, 2),
              2 * kMicrosecond);
  EXPECT_TRUE(std::isnan(none.Geocentric(-3e6, star)));  // before ERFA's calendar
  // NaN equals nothing, itself included, so isnan is the only usable check.
  EXPECT_TRUE(std::isnan(none.OffsetAt(std::nan(""), star)));
}

}  // namespace
}  // namespace dravo
