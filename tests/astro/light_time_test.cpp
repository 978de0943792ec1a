// Light time to HJD and BJD_TDB, against astropy, and the inverse.

#include "astro/light_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dravo {
namespace {

constexpr double kSecondsPerDay = 86400;

struct Star { const char* name; double raHours, decDegrees; };
const Star kStars[] = {
    {"north ecliptic pole", 18.0, 66.56},
    {"south ecliptic pole", 6.0, -66.56},
    {"ecliptic, vernal equinox", 0.0, 0.0},
    {"ecliptic, summer solstice", 6.0, 23.44},
    {"ecliptic, autumnal equinox", 12.0, 0.0},
    {"Algol", 3 + 8 / 60.0 + 10.13 / 3600, 40 + 57 / 60.0 + 20.3 / 3600},
};

struct Reference { int star; double utc, hjdMinusJd, bjdMinusJd; };

// From tests/astro/make_ephemeris_fixture.py, astropy 5.2.1 (Debian's
// python3-astropy, builtin ephemeris), with t = Time(jd, format='jd',
// scale='utc', location=EarthLocation.from_geocentric(0, 0, 0, unit='m')),
// star = SkyCoord(ra, dec, frame='icrs'):
//   HJD - JD = t.light_travel_time(star, 'heliocentric')            seconds
//   BJD - JD = (t.tdb - t.utc) + t.light_travel_time(star, 'barycentric')
// The 1st of every month of 2026, at 1h, 3h, ... 23h UTC.
const Reference kReferences[] = {
    {0, 61041.541667, -0.0356, 69.2140},
    {0, 61072.625000, -0.0255, 69.2229},
    {0, 61100.708333, -0.0101, 69.2369},
    {0, 61131.791667, 0.0103, 69.2554},
    {0, 61161.875000, 0.0271, 69.2699},
    {0, 61192.958333, 0.0369, 69.2769},
    {0, 61223.041667, 0.0366, 69.2738},
    {0, 61254.125000, 0.0262, 69.2606},
    {0, 61285.208333, 0.0090, 69.2408},
    {0, 61315.291667, -0.0095, 69.2200},
    {0, 61346.375000, -0.0258, 69.2019},
    {0, 61376.458333, -0.0349, 69.1915},
    {1, 61041.541667, 0.0356, 69.1538},
    {1, 61072.625000, 0.0255, 69.1467},
    {1, 61100.708333, 0.0101, 69.1339},
    {1, 61131.791667, -0.0103, 69.1159},
    {1, 61161.875000, -0.0271, 69.1010},
    {1, 61192.958333, -0.0369, 69.0928},
    {1, 61223.041667, -0.0366, 69.0944},
    {1, 61254.125000, -0.0262, 69.1059},
    {1, 61285.208333, -0.0090, 69.1245},
    {1, 61315.291667, 0.0095, 69.1447},
    {1, 61346.375000, 0.0258, 69.1632},
    {1, 61376.458333, 0.0349, 69.1747},
    {2, 61041.541667, -87.3319, -19.6781},
    {2, 61072.625000, -328.2985, -260.5331},
    {2, 61100.708333, -465.3234, -397.4582},
    {2, 61131.791667, -489.0942, -421.1203},
    {2, 61161.875000, -381.4606, -313.3837},
    {2, 61192.958333, -167.9606, -99.7799},
    {2, 61223.041667, 82.4360, 150.7141},
    {2, 61254.125000, 318.8357, 387.2119},
    {2, 61285.208333, 469.8287, 538.3009},
    {2, 61315.291667, 494.3906, 562.9543},
    {2, 61346.375000, 384.4378, 453.0947},
    {2, 61376.458333, 173.1982, 241.9440},
    {3, 61041.541667, 482.8502, 549.2731},
    {3, 61072.625000, 366.0119, 432.4406},
    {3, 61100.708333, 167.0377, 233.4755},
    {3, 61131.791667, -96.8525, -30.4003},
    {3, 61161.875000, -327.4653, -260.9950},
    {3, 61192.958333, -477.2769, -410.7837},
    {3, 61223.041667, -500.5402, -434.0210},
    {3, 61254.125000, -393.4709, -326.9216},
    {3, 61285.208333, -181.2066, -114.6240},
    {3, 61315.291667, 71.6532, 138.2716},
    {3, 61346.375000, 312.2088, 378.8683},
    {3, 61376.458333, 460.5475, 527.2514},
    {4, 61041.541667, 87.3319, 158.0459},
    {4, 61072.625000, 328.2985, 398.9026},
    {4, 61100.708333, 465.3234, 535.8289},
    {4, 61131.791667, 489.0942, 559.4916},
    {4, 61161.875000, 381.4606, 451.7546},
    {4, 61192.958333, 167.9606, 238.1496},
    {4, 61223.041667, -82.4360, -12.3459},
    {4, 61254.125000, -318.8357, -248.8453},
    {4, 61285.208333, -469.8287, -399.9357},
    {4, 61315.291667, -494.3906, -424.5896},
    {4, 61346.375000, -384.4378, -314.7296},
    {4, 61376.458333, -173.1982, -103.5778},
    {5, 61041.541667, 325.7924, 392.0939},
    {5, 61072.625000, 112.0698, 178.4321},
    {5, 61100.708333, -111.2244, -44.8047},
    {5, 61131.791667, -326.0755, -259.5897},
    {5, 61161.875000, -447.7490, -381.1970},
    {5, 61192.958333, -452.8988, -386.2764},
    {5, 61223.041667, -341.8948, -275.2029},
    {5, 61254.125000, -138.0236, -71.2587},
    {5, 61285.208333, 102.6632, 169.5026},
    {5, 61315.291667, 309.4526, 376.3659},
    {5, 61346.375000, 437.5672, 504.5592},
    {5, 61376.458333, 442.7496, 509.8205},
};

std::string RowName(const Reference& r) {
  return std::string(kStars[r.star].name) + " at " + std::to_string(r.utc);
}

TEST(LightTime, AgainstAstropyThroughTheYear) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(RowName(r));
    const Star& s = kStars[r.star];
    const double hjd = HeliocentricJD(r.utc, s.raHours, s.decDegrees);
    const double bjd = BarycentricJD(r.utc, s.raHours, s.decDegrees);
    // Both sides evaluate ERFA's Earth series (eraEpv00): they agree to
    // 0.1 ms, the rounding of the table; an observer needs a second. 1 ms
    // also catches TDB - TT left out (up to 1.7 ms).
    EXPECT_NEAR((hjd - r.utc) * kSecondsPerDay, r.hjdMinusJd, 1e-3);
    EXPECT_NEAR((bjd - r.utc) * kSecondsPerDay, r.bjdMinusJd, 1e-3);
    EXPECT_EQ(ToElementsScale(ElementsScale::HeliocentricUtc, r.utc, s.raHours, s.decDegrees),
              hjd);
    EXPECT_EQ(ToElementsScale(ElementsScale::BarycentricTdb, r.utc, s.raHours, s.decDegrees),
              bjd);
    EXPECT_EQ(ToElementsScale(ElementsScale::GeocentricUtc, r.utc, s.raHours, s.decDegrees),
              r.utc);
  }
}

// The sizes an observer should expect. On the ecliptic the correction swings
// through the year between about -8.2 and +8.45 minutes (the light time of
// the Earth's distance from the Sun, 0.983 to 1.017 AU; 8.3 minutes for 1 AU). At an ecliptic pole only the Earth's
// small height above the ecliptic plane counts: what is seen is below
// 0.04 s for HJD (the Earth-Moon wobble, some 4700 km about the ecliptic)
// and, for BJD, TT - UTC = 69.184 s plus less than 0.1 s (the barycentre
// lies off the ecliptic plane, the planets' orbits being inclined).
TEST(LightTime, SizesThroughTheYear) {
  constexpr double kTtMinusUtc2026 = 37 + 32.184;  // seconds
  for (int star = 0; star < 6; ++star) {
    SCOPED_TRACE(kStars[star].name);
    const Star& s = kStars[star];
    const bool atPole = star < 2;
    double largest = 0;
    for (int day = 0; day < 365; day += 3) {
      const double utc = 61041.5 + day;
      const double helio = (HeliocentricJD(utc, s.raHours, s.decDegrees) - utc) * kSecondsPerDay;
      const double bary = (BarycentricJD(utc, s.raHours, s.decDegrees) - utc) * kSecondsPerDay -
                          kTtMinusUtc2026;
      // 1.0167 AU at aphelion; the Sun strays up to 0.01 AU from the barycentre.
      EXPECT_LE(std::fabs(helio), 507.5);
      EXPECT_LE(std::fabs(bary), 507.5 + 5);
      if (atPole) {
        EXPECT_LT(std::fabs(helio), 0.04);
        EXPECT_LT(std::fabs(bary), 0.1);
      }
      largest = std::fmax(largest, std::fabs(helio));
    }
    if (star >= 2 && star <= 4) {
      EXPECT_GT(largest, 8.1 * 60);  // on the ecliptic
    }
  }
}

TEST(LightTime, InverseRoundTrip) {
  for (const ElementsScale scale :
       {ElementsScale::GeocentricUtc, ElementsScale::HeliocentricUtc,
        ElementsScale::BarycentricTdb}) {
    for (const Reference& r : kReferences) {
      SCOPED_TRACE(RowName(r) + " scale " + std::to_string(static_cast<int>(scale)));
      const Star& s = kStars[r.star];
      // A minimum at the elements' time x is seen at utc; x back from it.
      const double x = r.utc + 0.123456789;
      const double utc = ToGeocentricUtc(scale, x, s.raHours, s.decDegrees);
      EXPECT_NEAR(ToElementsScale(scale, utc, s.raHours, s.decDegrees), x, 1e-10);
      // And the other way round.
      const double there = ToElementsScale(scale, r.utc, s.raHours, s.decDegrees);
      EXPECT_NEAR(ToGeocentricUtc(scale, there, s.raHours, s.decDegrees), r.utc, 1e-10);
    }
  }
}

// 2016 December 31 had a leap second: ERFA stretches that UTC day to 86401 s,
// so BJD runs on without a jump into 2017 and the inverse converges there.
TEST(LightTime, AcrossALeapSecond) {
  const Star& algol = kStars[5];
  constexpr double kNewYear2017 = 57754.5;
  const double before = BarycentricJD(kNewYear2017 - 1e-6, algol.raHours, algol.decDegrees);
  const double after = BarycentricJD(kNewYear2017, algol.raHours, algol.decDegrees);
  EXPECT_NEAR((after - before) * kSecondsPerDay, 1e-6 * kSecondsPerDay, 1e-3);
  EXPECT_NEAR((TerrestrialTime(kNewYear2017) - kNewYear2017) * kSecondsPerDay, 69.184, 1e-5);
  EXPECT_NEAR((TerrestrialTime(kNewYear2017 - 0.5) - (kNewYear2017 - 0.5)) * kSecondsPerDay,
              68.684, 1e-5);  // half of the leap second run at noon
  for (double utc : {kNewYear2017 - 2e-5, kNewYear2017 - 1e-9, kNewYear2017, kNewYear2017 + 1e-5}) {
    SCOPED_TRACE(utc);
    const double bjd = BarycentricJD(utc, algol.raHours, algol.decDegrees);
    EXPECT_NEAR(ToGeocentricUtc(ElementsScale::BarycentricTdb, bjd, algol.raHours,
                                algol.decDegrees),
                utc, 1e-10);
  }
}

// Before 1960 TT - UTC holds its 1960 January 1 value: 32.184 s + 0.943482 s.
TEST(LightTime, BeforeUtcBegan) {
  for (double utc : {36934.5, 36934.5 - 1e-6, 30000.0, 15020.0, -100000.0}) {
    SCOPED_TRACE(utc);
    EXPECT_NEAR((TerrestrialTime(utc) - utc) * kSecondsPerDay, 33.127482, 1e-5);
    const Star& algol = kStars[5];
    const double bjd = BarycentricJD(utc, algol.raHours, algol.decDegrees);
    ASSERT_TRUE(std::isfinite(bjd));
    EXPECT_NEAR(ToGeocentricUtc(ElementsScale::BarycentricTdb, bjd, algol.raHours,
                                algol.decDegrees),
                utc, 1e-9);
  }
  // 1972 January 1 began whole leap seconds: TAI - UTC = 10 s.
  EXPECT_NEAR((TerrestrialTime(41317.5) - 41317.5) * kSecondsPerDay, 42.184, 1e-5);
}

TEST(LightTime, BadInputGivesNaN) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Row { const char* why; double t, ra, dec; };
  const Row rows[] = {
      {"NaN time", kNaN, 3, 40},
      {"infinite time", kInf, 3, 40},
      {"minus infinite time", -kInf, 3, 40},
      {"NaN right ascension", 61000, kNaN, 40},
      {"infinite declination", 61000, 3, kInf},
      {"beyond ERFA's calendar", 1e12, 3, 40},
      {"before ERFA's calendar", -1e7, 3, 40},
      {"largest double", std::numeric_limits<double>::max(), 3, 40},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_TRUE(std::isnan(HeliocentricJD(r.t, r.ra, r.dec)));
    EXPECT_TRUE(std::isnan(BarycentricJD(r.t, r.ra, r.dec)));
    for (const ElementsScale scale :
         {ElementsScale::HeliocentricUtc, ElementsScale::BarycentricTdb}) {
      EXPECT_TRUE(std::isnan(ToGeocentricUtc(scale, r.t, r.ra, r.dec)));
    }
  }
  EXPECT_TRUE(std::isnan(TerrestrialTime(kNaN)));
  EXPECT_TRUE(std::isnan(ToGeocentricUtc(ElementsScale::GeocentricUtc, kInf, 3, 40)));
}

}  // namespace
}  // namespace dravo
