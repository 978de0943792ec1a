// The search holds per-star and per-site terms and skips unused work; it
// must give bit-identical events to the plain search (reference_search.h),
// which calls the astro routines directly for every candidate, exactly as
// the algorithm reads: the shipped list over a year, random stars and sites,
// single candidates at their exact altitudes, and runs in threads.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "astro/calendar.h"
#include "predict/predict_minima.h"
#include "predict/star_positions.h"
#include "prediction_fixture.h"
#include "reference_search.h"

namespace dravo {
namespace {

using prediction_test::DefaultInputs;
using prediction_test::ExpectIdentical;
using prediction_test::ReferenceCandidate;
using prediction_test::ReferenceCandidates;
using prediction_test::ReferenceSearch;
using prediction_test::ShippedList;

TEST(PredictionIdentity, ShippedListOverAYear) {
  StarTable stars = ShippedList();
  ASSERT_GT(stars.StarCount(), 50u);
  struct Limits {
    double minStar, maxSun;
  };
  // The defaults; every candidate; and limits that cut through the night.
  const Limits limits[] = {{30, -10}, {-90, 90}, {0, -18}, {60, 0}};
  for (const Limits& l : limits) {
    SCOPED_TRACE("MinStar " + std::to_string(l.minStar) + ", MaxSun " + std::to_string(l.maxSun));
    SearchInputs in = DefaultInputs(365);
    in.MinStar = l.minStar;
    in.MaxSun = l.maxSun;
    const PredictionResult result = PredictMinima(in, stars);
    ASSERT_TRUE(result.ok);
    EXPECT_GT(result.table.EventCount(), 100u);
    ExpectIdentical(ReferenceSearch(in, result.window, stars), result.table);
  }
}

// A random site, date and star, packed fields as the star file holds them.
struct RandomCase {
  SearchInputs in;
  StarEntry star;
};

RandomCase MakeRandomCase(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  RandomCase c;
  SearchInputs& in = c.in;
  in.Year = static_cast<int16_t>(1900 + random() % 1100);  // 1900..2999: both sidereal reductions
  in.Month = static_cast<int16_t>(1 + random() % 12);
  in.Day = static_cast<int16_t>(1 + random() % 28);
  in.TimeZone = static_cast<int16_t>(static_cast<int>(random() % 25) - 12);
  in.Numdays = static_cast<int16_t>(random() % 40);
  const int site = static_cast<int>(random() % 20);
  // Poles, the equator, and latitudes no place has (the formulas take them).
  const double sites[] = {90, -90, 0, 123.4, -200};
  in.LatitudeDegrees = site < 5 ? sites[site] : -89.999 + 179.998 * unit(random);
  // Now and then a longitude no place has, so large that the sidereal
  // time is rounded to whole hours and jumps.
  in.LongitudeDegrees = random() % 16 == 0 ? -3e17 * unit(random) : -180 + 360 * unit(random);
  in.MinStar = -10 + 70 * unit(random);
  in.MaxSun = -20 + 30 * unit(random);

  StarEntry& star = c.star;
  star.Name = "R";
  star.RaSexagesimal = 23.9999 * unit(random);
  star.DecSexagesimal = -89.99 + 179.98 * unit(random);
  int16_t year = in.Year;
  const double start =
      CalendarToReducedJD(year, in.Month, in.Day, static_cast<int16_t>(in.TimeZone + 20), 0, 0.0f);
  star.Epoch = start + (unit(random) - 0.5) * 4000;
  // 0.2 to 20 days; now and then up to 400, so that candidates fall well
  // before the window start.
  star.Period = 0.2 * std::pow(random() % 8 == 0 ? 2000.0 : 100.0, unit(random));
  return c;
}

TEST(PredictionIdentity, RandomStarsAndSites) {
  std::mt19937_64 random(4401);
  for (int round = 0; round < 400; ++round) {
    RandomCase c = MakeRandomCase(random);
    SCOPED_TRACE("round " + std::to_string(round));
    StarTable stars;
    for (int k = 0; k < 5; ++k) {
      StarEntry star = c.star;
      star.Name = "R" + std::to_string(k);
      star.RaSexagesimal = std::fmod(star.RaSexagesimal + 4.7 * k, 24.0);
      star.Period *= 1 + 0.37 * k;
      stars.stars.push_back(star);
    }
    const PredictionResult result = PredictMinima(c.in, stars);
    ASSERT_TRUE(result.ok);
    ExpectIdentical(ReferenceSearch(c.in, result.window, stars), result.table);
  }
}

// One candidate at a time, with the limits set to its exact altitudes: a
// difference of one unit in the last place in the star's or the Sun's
// altitude flips one of the four decisions.
TEST(PredictionIdentity, AltitudesOfRandomCandidatesToTheLastBit) {
  std::mt19937_64 random(977);
  for (int round = 0; round < 5000; ++round) {
    RandomCase c = MakeRandomCase(random);
    c.in.Numdays = 0;  // one candidate
    SCOPED_TRACE("round " + std::to_string(round));
    StarTable stars;
    stars.stars.push_back(c.star);
    SearchInputs probe = c.in;
    probe.MinStar = -90;
    probe.MaxSun = 90;
    const PredictionResult all = PredictMinima(probe, stars);
    ASSERT_TRUE(all.ok);
    const std::vector<ReferenceCandidate> ref = ReferenceCandidates(probe, all.window, stars.stars[0]);
    ASSERT_EQ(ref.size(), 1u);
    const ReferenceCandidate& r = ref[0];
    if (!(r.altitude > -90 && r.sunAltitude < 90)) continue;

    struct Probe {
      double minStar, maxSun;
      std::size_t events;
    };
    const Probe probes[] = {
        {r.altitude, 90, 0},
        {std::nextafter(r.altitude, -1000.0), 90, 1},
        {-90, r.sunAltitude, 0},
        {-90, std::nextafter(r.sunAltitude, 1000.0), 1},
    };
    for (const Probe& p : probes) {
      probe.MinStar = p.minStar;
      probe.MaxSun = p.maxSun;
      const PredictionResult one = PredictMinima(probe, stars);
      ASSERT_EQ(one.table.EventCount(), p.events)
          << "MinStar " << p.minStar << " MaxSun " << p.maxSun << " at t " << r.t;
      if (p.events == 1) {
        ASSERT_EQ(std::bit_cast<uint64_t>(one.table.Slot(1).Azim), std::bit_cast<uint64_t>(r.azimuth));
        ASSERT_EQ(std::bit_cast<uint64_t>(one.table.Slot(1).Alt), std::bit_cast<uint64_t>(r.altitude));
      }
    }
  }
}

// The search in threads joins the chunks in star order: the same events,
// bit for bit, and the same star positions, for any number of threads; a
// star that cannot be searched stops it with the same error and the same
// events before it.
TEST(PredictionInThreads, SameResultAsOneThread) {
  StarTable shipped = ShippedList();
  StarTable stars;
  for (int copy = 0; copy < 6; ++copy) {
    for (StarEntry star : shipped.stars) {
      star.Name += " " + std::to_string(copy);
      star.Period *= 1 + 0.01 * copy;
      stars.stars.push_back(star);
    }
  }
  const auto expectSame = [](const PredictionResult& one, const PredictionResult& many) {
    ASSERT_EQ(one.ok, many.ok);
    ASSERT_EQ(one.table.names, many.table.names);
    ExpectIdentical(one.table, many.table);
    EXPECT_EQ(one.error.failure, many.error.failure);
    EXPECT_EQ(one.error.star, many.error.star);
    EXPECT_EQ(one.error.record, many.error.record);
    EXPECT_EQ(one.error.line, many.error.line);
    EXPECT_EQ(one.error.candidates, many.error.candidates);
  };
  SearchInputs in = prediction_test::DefaultInputs(60);
  StarTable oneStars = stars;
  SearchInputs oneIn = in;
  const PredictionResult one = PredictMinima(oneIn, oneStars);
  ASSERT_TRUE(one.ok);
  for (const unsigned jobs : {1u, 2u, 3u, 8u, 0u}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    StarTable manyStars = stars;
    SearchInputs manyIn = in;
    expectSame(one, PredictMinimaInThreads(manyIn, manyStars, jobs));
    EXPECT_EQ(manyIn.Year, oneIn.Year);
    for (std::size_t k = 0; k < stars.StarCount(); ++k) {
      ASSERT_EQ(std::bit_cast<uint64_t>(manyStars.stars[k].RaDegreesOfDate),
                std::bit_cast<uint64_t>(oneStars.stars[k].RaDegreesOfDate));
      ASSERT_EQ(std::bit_cast<uint64_t>(manyStars.stars[k].DecDegreesOfDate),
                std::bit_cast<uint64_t>(oneStars.stars[k].DecDegreesOfDate));
    }
  }
  // Two stars that cannot be searched, in different chunks: the first one
  // is told.
  StarTable failing = stars;
  failing.stars[300].Period = 0;
  failing.stars[500].Period = 1e-9;
  StarTable oneFailing = failing;
  SearchInputs failIn = in;
  const PredictionResult oneFailed = PredictMinima(failIn, oneFailing);
  ASSERT_FALSE(oneFailed.ok);
  for (const unsigned jobs : {2u, 5u, 8u}) {
    SCOPED_TRACE("failing, jobs " + std::to_string(jobs));
    StarTable manyStars = failing;
    SearchInputs manyIn = in;
    expectSame(oneFailed, PredictMinimaInThreads(manyIn, manyStars, jobs));
  }
}

}  // namespace
}  // namespace dravo
