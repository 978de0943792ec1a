// The Moon's topocentric altitude, phase and distance from a star, against
// astropy; the rule that flags a disturbing Moon.

#include "astro/moon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dravo {
namespace {

struct Site { const char* name; double latitude, longitudeWest; };
const Site kSites[] = {
    {"50 N 15 E", 50.0, -15.0},
    {"33.9 S 18.5 E", -33.9, -18.5},
};

struct Star { const char* name; double raHours, decDegrees; };
const Star kStars[] = {
    {"north ecliptic pole", 18.0, 66.56},
    {"south ecliptic pole", 6.0, -66.56},
    {"ecliptic, vernal equinox", 0.0, 0.0},
    {"ecliptic, summer solstice", 6.0, 23.44},
    {"ecliptic, autumnal equinox", 12.0, 0.0},
    {"Algol", 3 + 8 / 60.0 + 10.13 / 3600, 40 + 57 / 60.0 + 20.3 / 3600},
};

struct Reference { int site, star; double utc, altitude, distance, illuminated; };

// From tests/astro/make_ephemeris_fixture.py, astropy 5.2.1 (Debian's
// python3-astropy, builtin ephemeris, bundled IERS-B table, no download):
//   site = EarthLocation.from_geodetic(lon, lat, height=0)
//   t = Time(iso, scale='utc'); moon = get_body('moon', t, site)
//   altitude = moon.transform_to(AltAz(obstime=t, location=site)).alt
//   distance = moon.separation(SkyCoord(ra, dec, frame='icrs'))
//   illuminated fraction as astroplan's moon_illumination computes it:
//     sun = get_sun(t); mg = get_body('moon', t)   (geocentric)
//     elongation = sun.separation(mg)
//     i = arctan2(sun.distance sin(elongation),
//                 mg.distance - sun.distance cos(elongation))
//     k = (1 + cos i) / 2
// Instants through a lunation and a half of 2026, and two later ones.
const Reference kReferences[] = {
    {0, 5, 61044.333333, 42.4161, 54.8582, 0.9963},  // 2026-01-03T20:00:00
    {0, 5, 61047.479167, 37.0736, 97.1262, 0.8415},  // 2026-01-06T23:30:00
    {0, 4, 61050.666667, 30.5088, 14.8582, 0.5491},  // 2026-01-10T04:00:00
    {1, 4, 61053.750000, 77.3822, 51.1521, 0.2650},  // 2026-01-13T06:00:00
    {1, 2, 61056.625000, 17.5769, 94.0291, 0.0707},  // 2026-01-16T03:00:00
    {0, 4, 61059.000000, 13.0560, 113.8798, 0.0021},  // 2026-01-18T12:00:00
    {0, 2, 61062.208333, 13.2654, 25.6117, 0.0851},  // 2026-01-21T17:00:00
    {1, 2, 61065.291667, 22.4160, 16.4565, 0.3461},  // 2026-01-24T19:00:00
    {0, 5, 61067.333333, 46.5593, 21.4410, 0.5731},  // 2026-01-26T20:00:00
    {1, 3, 61070.416667, 21.4317, 5.8191, 0.8803},  // 2026-01-29T22:00:00
    {0, 3, 61073.375000, 48.7911, 42.5387, 0.9996},  // 2026-02-01T21:00:00
    {1, 1, 61075.541667, 48.5620, 90.2635, 0.9457},  // 2026-02-04T01:00:00
    {1, 1, 61207.458333, -79.4540, 94.2563, 0.0122},  // 2026-06-15T23:00:00
    {0, 0, 61309.583333, 20.8651, 88.2111, 0.9951},  // 2026-09-26T02:00:00
};

TEST(MoonAt, AgainstAstropy) {
  for (const Reference& r : kReferences) {
    const Site& site = kSites[r.site];
    const Star& star = kStars[r.star];
    SCOPED_TRACE(std::string(site.name) + ", " + star.name + ", " + std::to_string(r.utc));
    const MoonPosition moon = MoonAt(r.utc, site.latitude, site.longitudeWest);
    // The two agree to 0.005 degrees (the star's aberration, left out here)
    // and 0.0002 in the fraction. An observer needs 0.2 degrees and 0.01;
    // the tighter bounds also catch a geocentric zenith taken for the
    // geodetic one (0.19 degrees at 50 N) and a topocentric phase (0.009).
    EXPECT_NEAR(moon.altitude, r.altitude, 0.02);
    EXPECT_NEAR(MoonDistance(moon, star.raHours, star.decDegrees), r.distance, 0.02);
    EXPECT_NEAR(moon.illuminatedFraction, r.illuminated, 0.002);
    EXPECT_GE(moon.rightAscension, 0);
    EXPECT_LT(moon.rightAscension, 24);
  }
}

// The parallax: seen from two places at once, the Moon stands in different
// directions, by up to its horizontal parallax (0.9 to 1.0 degree); the
// illuminated fraction is the Earth's centre's and the same for both.
TEST(MoonAt, TopocentricDirectionDependsOnTheSite) {
  constexpr double kUtc = 61044.333333;
  const MoonPosition north = MoonAt(kUtc, 50, -15);
  const MoonPosition south = MoonAt(kUtc, -33.9, -18.5);
  const double apart = MoonDistance(north, south.rightAscension, south.declination);
  EXPECT_GT(apart, 0.5);
  EXPECT_LT(apart, 1.9);
  EXPECT_EQ(north.illuminatedFraction, south.illuminatedFraction);
  // Opposite points of the Earth see it about two parallaxes apart.
  const MoonPosition a = MoonAt(kUtc, 0, 0);
  const MoonPosition b = MoonAt(kUtc, 0, 180);
  const double across = MoonDistance(a, b.rightAscension, b.declination);
  EXPECT_GT(across, 1.5);
  EXPECT_LT(across, 2.0);
}

TEST(MoonAt, BadInputGivesNaN) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Row { const char* why; double utc, latitude, longitudeWest; };
  const Row rows[] = {
      {"NaN time", kNaN, 50, -15},
      {"infinite time", kInf, 50, -15},
      {"beyond ERFA's calendar", 1e12, 50, -15},
      {"NaN latitude", 61044.3, kNaN, -15},
      {"latitude beyond the pole", 61044.3, 90.5, -15},
      {"infinite longitude", 61044.3, 50, -kInf},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const MoonPosition m = MoonAt(r.utc, r.latitude, r.longitudeWest);
    EXPECT_TRUE(std::isnan(m.altitude));
    EXPECT_TRUE(std::isnan(m.illuminatedFraction));
    EXPECT_TRUE(std::isnan(MoonDistance(m, 3, 40)));
  }
  EXPECT_TRUE(std::isnan(MoonDistance(MoonAt(61044.3, 50, -15), kNaN, 40)));
  // At the poles the site still has a direction.
  EXPECT_TRUE(std::isfinite(MoonAt(61044.3, 90, 0).altitude));
  EXPECT_TRUE(std::isfinite(MoonAt(61044.3, -90, 0).altitude));
}

TEST(MoonFlag, NearAndBrightWhileUp) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Row { const char* why; double altitude, illuminated, distance; bool flagged; };
  const Row rows[] = {
      {"full Moon up, far away", 10, 1.0, 170, true},
      {"full Moon below the horizon", -0.1, 1.0, 5, false},
      {"on the horizon is not up", 0, 1.0, 5, false},
      {"new Moon, 19.9 degrees", 30, 0.0, 19.9, true},
      {"new Moon, 20 degrees: exactly 100 is not above", 30, 0.0, 20, false},
      {"half Moon within 40 degrees", 30, 0.5, 39, true},
      {"half Moon beyond 40 degrees", 30, 0.5, 41, false},
      {"quarter-lit, 25 degrees: 80 + 25", 5, 0.25, 25, true},
      {"quarter-lit, 30 degrees: 66.7 + 25", 5, 0.25, 30, false},
      {"zero distance counts as near", 1, 0.0, 0, true},
      {"zero distance but set", -1, 0.0, 0, false},
      {"NaN altitude", kNaN, 1.0, 1, false},
      {"NaN fraction", 30, kNaN, 1, false},
      {"NaN distance", 30, 1.0, kNaN, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(MoonFlag(r.altitude, r.illuminated, r.distance), r.flagged);
  }
}

}  // namespace
}  // namespace dravo
