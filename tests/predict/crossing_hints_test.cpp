// The shortcuts of the crossing search: a rate bound, a cheaper test and
// the stretches looked at change how often an altitude is computed, never
// what is found; and the two cheaper tests the search gives it (the Sun's
// proven side, the star's side from its hour angle) never claim a side
// the program's own altitudes do not have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "predict/altitude_crossings.h"
#include "predict/eclipse_window.h"
#include "predict/sun_grid.h"
#include "predict/sun_below_map.h"
#include "predict/sun_side_cover.h"

namespace dravo {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint64_t Bits(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

void ExpectSameSpans(const std::vector<TimeSpan>& a, const std::vector<TimeSpan>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(Bits(a[k].begin), Bits(b[k].begin)) << k;
    EXPECT_EQ(Bits(a[k].end), Bits(b[k].end)) << k;
  }
}

// A site and a stretch of days for the Sun's tests: from ReducedJD
// `first`, with the limit `maxSun`.
struct SunSite {
  const char* name;
  double latitude, longitude, first, maxSun;
};

// The search's bound on the rate of the Sun's computed altitude at a
// latitude, degrees per hour.
double SunDegreesPerHour(double latitude) {
  return SunGrid::DegreesPerHourAt(horizon::SiteTermsOf(latitude));
}

// A cheaper test from the rate bound alone, as a caller might give one:
// the stretch around t on which the value cannot reach the level.
KnownSide RateTest(const AltitudeOfTime& altitude, double level, LevelSide side, double rate) {
  return [=](double t) {
    const double v = altitude(t);
    const double margin = std::fabs(v - level) - 2 * kAltitudeSlackDegrees;
    if (!(margin > 0)) return KnownStretch{t, t, -1};
    const double reach = margin / rate;
    const bool above = v > level;
    return KnownStretch{t - reach, t + reach, above == (side == LevelSide::Above) ? 1 : 0};
  };
}

TEST(CrossingHints, FindTheSameSpansBitForBitWithFewerAltitudes) {
  const ObservingSite site{53.76, 122.85};
  struct Row {
    const char* name;
    AltitudeOfTime altitude;
    double t1, level;
    LevelSide side;
    double degreesPerDay;  // a true bound on the curve's rate
  };
  const Row rows[] = {
      {"culminations just past the level", [](double t) { return 30 + 20 * std::sin(2 * kPi * t); },
       3, 49.999, LevelSide::Above, 126},
      {"below, culminations just short of the level",
       [](double t) { return 30 + 20 * std::sin(2 * kPi * t); }, 3, 50.001, LevelSide::Below, 126},
      {"many crossings, below", [](double t) { return 10 * std::sin(6 * kPi * t); }, 2.3, 5,
       LevelSide::Below, 189},
      {"the program's Sun at -10", [&site](double t) { return SunAltitude(61000 + t, site); }, 3,
       -10, LevelSide::Below, 24 * (15.2 * std::cos(53.76 * kPi / 180) + 0.05)},
      {"the program's star at 30",
       [&site](double t) { return StarAltitude(61000 + t, site, 100, 40); }, 2.5, 30,
       LevelSide::Above, 24 * 15.2 * std::cos(53.76 * kPi / 180)},
  };
  const std::vector<TimeSpan> watched = {{0.2, 0.45}, {1.1, 1.6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::size_t calls = 0;
    const AltitudeOfTime counted = [&](double t) {
      ++calls;
      return row.altitude(t);
    };
    const std::vector<TimeSpan> plain = SpansBeyondLevel(counted, 0, row.t1, row.level, row.side);
    const std::size_t plainCalls = calls;
    ASSERT_FALSE(plain.empty());

    calls = 0;
    const std::vector<TimeSpan> rated =
        SpansBeyondLevel(counted, 0, row.t1, row.level, row.side, {row.degreesPerDay});
    ExpectSameSpans(plain, rated);
    EXPECT_LT(calls, plainCalls);

    const KnownSide test = RateTest(row.altitude, row.level, row.side, row.degreesPerDay);
    CrossingHints hints{row.degreesPerDay};
    hints.known = &test;
    ExpectSameSpans(plain, SpansBeyondLevel(counted, 0, row.t1, row.level, row.side, hints));

    // Watching some stretches: the same spans there.
    hints.onlyWithin = &watched;
    ExpectSameSpans(IntersectSpans(plain, watched),
                    IntersectSpans(SpansBeyondLevel(counted, 0, row.t1, row.level, row.side, hints),
                                   watched));
  }
}

// Instants to try around the edges of a condition: each crossing, and a
// ladder of distances on either side down to far below its tolerance.
std::vector<double> NearCrossings(const std::vector<TimeSpan>& spans) {
  std::vector<double> out;
  for (const TimeSpan& s : spans) {
    for (const double edge : {s.begin, s.end}) {
      for (double d = 1e-10; d < 0.01; d *= 3) {
        out.push_back(edge - d);
        out.push_back(edge + d);
      }
    }
  }
  return out;
}

TEST(SunSideCover, NeverClaimsASideTheSunDoesNotHave) {
  // ReducedJD 61030: late December 2025; 61210: late June 2026.
  const SunSite rows[] = {
      {"53 N, December, -10", 53.76, 122.85, 61030, -10},
      {"53 N, June, -12 (barely dark)", 53.76, 122.85, 61210, -12},
      {"the equator, -18", 0.3, -30, 61100, -18},
      {"70 N, December, -10 (polar night grazes it)", 70, -20, 61030, -10},
      {"34 S, December, 0", -33.9, -18.4, 61030, 0},
  };
  std::mt19937_64 random(11);
  for (const SunSite& row : rows) {
    SCOPED_TRACE(row.name);
    const ObservingSite site{row.latitude, row.longitude};
    const AltitudeOfTime sun = [&site](double t) { return SunAltitude(t, site); };
    const double rate = 24 * SunDegreesPerHour(row.latitude);
    const double last = row.first + 12;
    const SunSideCover cover(sun, row.maxSun, row.first, last, rate);
    ASSERT_GT(cover.StretchCount(), 0u);

    std::vector<double> instants =
        NearCrossings(SpansBeyondLevel(sun, row.first, last, row.maxSun, LevelSide::Below));
    std::uniform_real_distribution<double> within(row.first, last);
    for (int k = 0; k < 20000; ++k) instants.push_back(within(random));
    std::size_t unknown = 0, cursor = 0;
    for (const double t : instants) {
      const KnownStretch known = cover.Around(t, &cursor);
      if (known.side < 0) {
        ++unknown;
        continue;
      }
      ASSERT_TRUE(known.Holds(t));
      const bool below = known.side == 1;
      ASSERT_EQ(below, sun(t) < row.maxSun) << "t " << t;
      // Just inside its two ends too.
      for (const double inside : {known.begin + 1e-9, known.end - 1e-9}) {
        if (inside > known.begin && inside < known.end) {
          ASSERT_EQ(below, sun(inside) < row.maxSun) << "t " << inside;
        }
      }
    }
    // Proven almost everywhere: unknown only within a hair of a crossing.
    EXPECT_LT(unknown, instants.size() / 4);
  }
}

// The Sun's map made on threads, its looks and searches in parts, tells
// exactly what the one made on one thread tells: over stretches of every
// length, at the seams of its parts and its crossings, asked in and out of
// time order.
TEST(SunBelowMap, OnThreadsTellsWhatItTellsOnOne) {
  const SunSite rows[] = {
      {"53 N, December, -10", 53.76, 122.85, 61030, -10},
      {"70 N, December, -10 (polar night grazes it)", 70, -20, 61030, -10},
      {"34 S, June, -18", -33.9, -18.4, 61210, -18},
  };
  std::mt19937_64 random(17);
  for (const SunSite& row : rows) {
    SCOPED_TRACE(row.name);
    const ObservingSite site{row.latitude, row.longitude};
    const AltitudeOfTime sun = [&site](double t) { return SunAltitude(t, site); };
    const double rate = SunDegreesPerHour(row.latitude);
    const double last = row.first + 90;  // several parts of looks and of searches
    const SunBelowMap one(sun, row.maxSun, row.first, last, rate);
    const SunBelowMap four([&sun] { return sun; }, row.maxSun, row.first, last, rate, 4);
    std::vector<double> instants =
        NearCrossings(SpansBeyondLevel(sun, row.first, last, row.maxSun, LevelSide::Below));
    std::uniform_real_distribution<double> within(row.first - 1, last + 1);
    for (int k = 0; k < 4000; ++k) instants.push_back(within(random));
    std::uniform_real_distribution<double> length(0, 0.6);
    std::size_t cursorOne = 0, cursorFour = 0;
    for (const double a : instants) {
      const double b = a + length(random);
      const SunBelowMap::Over x = one.During(a, b, &cursorOne);
      const SunBelowMap::Over y = four.During(a, b, &cursorFour);
      ASSERT_EQ(x.below, y.below) << "[" << a << ", " << b << "]";
      ASSERT_EQ(x.someAbove, y.someAbove) << "[" << a << ", " << b << "]";
      // And what it tells holds of the Sun, a hair inside the stretch's
      // ends and across it.
      if (x.below == Throughout::Unknown || !(a >= row.first + 1e-5 && b <= last - 1e-5)) continue;
      for (int k = 0; k <= 8; ++k) {
        const double t = a + 2e-6 + (b - a - 4e-6) * k / 8;
        if (!(t >= a && t <= b)) continue;
        ASSERT_EQ(sun(t) < row.maxSun, x.below == Throughout::Everywhere) << "t " << t;
      }
    }
  }
}

// The map's answer near its cursor (looks in time order, a star's
// eclipses one after another, nights apart or within one) is what its
// walk from the first span tells without a cursor: stretches from a hair
// to past a night long, beginning at and beside every crossing.
TEST(SunBelowMap, NearTheCursorTellsWhatTheWalkTells) {
  const SunSite rows[] = {
      {"53 N, December, -10", 53.76, 122.85, 61030, -10},
      {"70 N, December, -10 (polar night grazes it)", 70, -20, 61030, -10},
      {"64 N, June, -6 (short nights)", 64, 20, 61210, -6},
  };
  std::mt19937_64 random(29);
  for (const SunSite& row : rows) {
    SCOPED_TRACE(row.name);
    const ObservingSite site{row.latitude, row.longitude};
    const AltitudeOfTime sun = [&site](double t) { return SunAltitude(t, site); };
    const double rate = SunDegreesPerHour(row.latitude);
    const double last = row.first + 40;
    const SunBelowMap map(sun, row.maxSun, row.first, last, rate);
    std::vector<double> starts =
        NearCrossings(SpansBeyondLevel(sun, row.first, last, row.maxSun, LevelSide::Below));
    std::uniform_real_distribution<double> within(row.first, last);
    for (int k = 0; k < 6000; ++k) starts.push_back(within(random));
    std::sort(starts.begin(), starts.end());
    for (const double most : {2e-6, 0.05, 0.45, 1.2}) {
      std::uniform_real_distribution<double> length(0, most);
      std::size_t cursor = 0;
      for (std::size_t k = 0; k < starts.size(); k += 1 + random() % 3) {
        const double a = starts[k], b = a + length(random);
        const SunBelowMap::Over near = map.During(a, b, &cursor);
        const SunBelowMap::Over walked = map.During(a, b);
        ASSERT_EQ(near.below, walked.below) << "[" << a << ", " << b << "]";
        ASSERT_EQ(near.someAbove, walked.someAbove) << "[" << a << ", " << b << "]";
      }
    }
  }
}

// A star, a site and a MinStar drawn at random: latitudes to 75 degrees,
// declinations uniform over the sphere, MinStar from -5 to 65 degrees.
struct RandomStar {
  double latitude, longitude, ra, dec, minStar;
};

RandomStar DrawStar(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomStar s{};
  s.latitude = -75 + 150 * unit(random);
  s.longitude = -180 + 360 * unit(random);
  s.ra = 360 * unit(random);
  s.dec = std::asin(2 * unit(random) - 1) * 180 / kPi;
  s.minStar = -5 + 70 * unit(random);
  return s;
}

TEST(StarSide, NeverClaimsASideTheStarDoesNotHave) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  std::size_t claims = 0;
  for (int round = 0; round < 60; ++round) {
    const RandomStar drawn = DrawStar(random);
    const double latitude = drawn.latitude, longitude = drawn.longitude, ra = drawn.ra, dec = drawn.dec,
                 minStar = drawn.minStar;
    const double mid = 61000 + 400 * unit(random);
    SCOPED_TRACE(testing::Message() << "lat " << latitude << " dec " << dec << " MinStar "
                                    << minStar);
    const ObservingSite site{latitude, longitude};
    const horizon::ObjectTerms terms = horizon::TermsOf(horizon::SiteTermsOf(latitude), dec);
    const horizon::CosineLimit limit = horizon::CosineLimitOf(minStar);
    sidereal::SiderealClock clock(longitude);
    const StarSide side(terms, limit, mid, horizon::HourAngleAndCosine(terms, clock.At(mid), ra).h);
    const AltitudeOfTime star = [&](double t) { return StarAltitude(t, site, ra, dec); };

    std::vector<double> instants =
        NearCrossings(SpansBeyondLevel(star, mid - 4, mid + 4, minStar, LevelSide::Above));
    for (int k = 0; k < 400; ++k) instants.push_back(mid - 4 + 8 * unit(random));
    for (const double t : instants) {
      const KnownStretch known = side.Around(t);
      if (known.side < 0) continue;
      ++claims;
      ASSERT_TRUE(known.Holds(t));
      for (const double at : {t, known.begin + 1e-9, known.end - 1e-9}) {
        if (at > known.begin && at < known.end) {
          ASSERT_EQ(known.side == 1, star(at) > minStar) << "t " << at;
        }
      }
    }
  }
  EXPECT_GT(claims, 10000u);
}

// The ends bounds of a whole eclipse (EndBoundsOf) claim an end low only
// where the search's own cosine there lies below MinStar's by the cosine
// margin, as the ends test asks it: at instants near and across the
// star's crossings, some of them hours from the instant whose hour angle
// they start from.
TEST(StarSide, EndBoundsClaimALowEndOnlyWhereTheSearchsCosineIsLow) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::size_t claims = 0;
  for (int round = 0; round < 60; ++round) {
    const RandomStar drawn = DrawStar(random);
    const double latitude = drawn.latitude, longitude = drawn.longitude, ra = drawn.ra, dec = drawn.dec,
                 minStar = drawn.minStar;
    SCOPED_TRACE(testing::Message() << "lat " << latitude << " dec " << dec << " MinStar "
                                    << minStar);
    const ObservingSite site{latitude, longitude};
    const horizon::ObjectTerms terms = horizon::TermsOf(horizon::SiteTermsOf(latitude), dec);
    const horizon::CosineLimit limit = horizon::CosineLimitOf(minStar);
    const StarSideBounds ends = EndBoundsOf(terms, limit);
    sidereal::SiderealClock clock(longitude);
    const AltitudeOfTime star = [&](double t) { return StarAltitude(t, site, ra, dec); };
    const double first = 61000 + 400 * unit(random);
    std::vector<double> instants =
        NearCrossings(SpansBeyondLevel(star, first, first + 3, minStar, LevelSide::Above));
    for (int k = 0; k < 300; ++k) instants.push_back(first + 3 * unit(random));
    for (const double end : instants) {
      // From an instant up to 0.45 day before or after the end.
      const double mid = end + (unit(random) - 0.5) * 0.9;
      const StarSide side(ends, mid, horizon::HourAngleAndCosine(terms, clock.At(mid), ra).h);
      if (side.Around(end).side != 0) continue;
      ++claims;
      ASSERT_LT(horizon::HourAngleAndCosine(terms, clock.At(end), ra).cosZenith,
                limit.cosine - horizon::kCosineMargin)
          << "end " << end << " mid " << mid;
    }
  }
  EXPECT_GT(claims, 2000u);
}

}  // namespace
}  // namespace dravo
