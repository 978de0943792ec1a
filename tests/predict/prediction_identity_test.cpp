// The search holds per-star and per-site terms and skips unused work; it
// must give bit-identical events to the plain search below, which calls the
// astro routines directly for every candidate, exactly as the algorithm
// reads.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sexagesimal.h"
#include "astro/sun.h"
#include "messages/describe_failure.h"
#include "files/star_file.h"
#include "predict/predict_minima.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "prediction_fixture.h"

namespace dravo {
namespace {

struct ReferenceCandidate {
  double t = 0;
  double azimuth = 0;
  double altitude = 0;
  double sunAltitude = 0;
  bool primary = false;
};

// Every candidate of one star, computed the plain way. `stars` must hold the
// positions of date (PredictMinima prepares them).
std::vector<ReferenceCandidate> ReferenceCandidates(const SearchInputs& in,
                                                    const SearchWindow& window,
                                                    const StarEntry& star) {
  std::vector<ReferenceCandidate> out;
  const long double e = star.Epoch;
  const long double p = star.Period;
  const float start = static_cast<float>(
      std::floor(2 * (window.WindowStart - e) / p + 0.000000001) * 0.5L);
  const float end =
      static_cast<float>(std::floor(2 * (window.WindowEnd - e) / p + 0.000000001) * 0.5L);
  for (float c = start; c <= end; c = c + 0.5f) {
    ReferenceCandidate r;
    r.t = static_cast<double>(e + static_cast<long double>(c) * p);
    const double s = LocalSiderealTime(r.t, in.LongitudeDegrees);
    const Horizontal h =
        EquatorialToHorizontal(in.LatitudeDegrees, s, star.RaDegreesOfDate, star.DecDegreesOfDate);
    r.azimuth = h.azimuth;
    r.altitude = 90 - h.zenithDistance;
    const double l = SunLongitude(r.t);
    const EquatorialDegrees sun = EclipticToEquatorial(l, 0);
    const Horizontal hs =
        EquatorialToHorizontal(in.LatitudeDegrees, s, sun.rightAscension, sun.declination);
    r.sunAltitude = 90 - hs.zenithDistance;
    r.primary = std::fabs(c - std::floor(c) + 0.000000001) < 0.1f;
    out.push_back(r);
  }
  return out;
}

EventTable ReferenceSearch(const SearchInputs& in, const SearchWindow& window,
                           const StarTable& stars) {
  EventTable table;
  std::vector<MinimumEvent>& events = table.events;
  for (const StarEntry& star : stars.stars) {
    const uint32_t name = table.AddName(star.Name);
    for (const ReferenceCandidate& r : ReferenceCandidates(in, window, star)) {
      if (r.altitude > in.MinStar && r.sunAltitude < in.MaxSun) {
        MinimumEvent& event = events.emplace_back();
        event.JD = r.t;
        event.Star = name;
        event.Azim = r.azimuth;
        event.Alt = r.altitude;
        event.Type = r.primary ? MinimumType::Primary : MinimumType::Secondary;
      }
    }
  }
  return table;
}

// Bit for bit, zeros' signs included.
void ExpectIdentical(const EventTable& expectedTable, const EventTable& actualTable) {
  const std::vector<MinimumEvent>& expected = expectedTable.events;
  const std::vector<MinimumEvent>& actual = actualTable.events;
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const MinimumEvent& e = expected[k];
    const MinimumEvent& a = actual[k];
    const std::string& name = expectedTable.StarName(e);
    ASSERT_EQ(std::bit_cast<uint64_t>(e.JD), std::bit_cast<uint64_t>(a.JD)) << "event " << k + 1;
    ASSERT_EQ(std::bit_cast<uint64_t>(e.Azim), std::bit_cast<uint64_t>(a.Azim))
        << "event " << k + 1 << " of " << name << " at " << e.JD;
    ASSERT_EQ(std::bit_cast<uint64_t>(e.Alt), std::bit_cast<uint64_t>(a.Alt))
        << "event " << k + 1 << " of " << name << " at " << e.JD;
    ASSERT_EQ(name, actualTable.StarName(a));
    ASSERT_EQ(e.Type, a.Type);
  }
}

using prediction_test::DefaultInputs;

StarTable ShippedList() {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  const std::string path = std::string(source ? source : "../..") + "/data/DravoLst.csv";
  StarFileResult file = ReadStarFile(path, "DravoLst.csv");
  EXPECT_TRUE(file.ok) << DescribeStarFileError(file.error);
  return file.table;
}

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

// Candidates every few minutes across the places where the Sun's computed
// position has a seam: the solstices (where the right ascension's arctangent
// turns over), the equinox (where the longitude is reduced by 360), the
// turn of the year (where the mean anomaly and the mean longitude are
// reduced) and the model's epoch itself, before and after 1975. The Sun
// grid decides candidates from a sample up to 11 minutes away; across a
// seam where the position jumped it would decide from the wrong side.
TEST(PredictionIdentity, AcrossTheSeamsOfTheSunsPosition) {
  struct Start { int16_t year, month, day; };
  const Start starts[] = {
      {1960, 12, 18}, {1960, 6, 18}, {1960, 3, 17}, {1960, 9, 20}, {1960, 12, 29},
      {1974, 12, 28}, {1900, 12, 19}, {2026, 3, 17}, {2026, 12, 19},
  };
  struct Site { double latitude, longitude; };
  const Site sites[] = {{50, 0}, {-33.9, -18.4}, {53.76, 122.84}, {0, 90}, {78, -15}};
  std::mt19937_64 random(1960);
  std::uniform_real_distribution<double> unit(0, 1);
  std::size_t kept = 0;
  for (const Start& s : starts) {
    for (const Site& site : sites) {
      SearchInputs in;
      in.Year = s.year;
      in.Month = s.month;
      in.Day = s.day;
      in.TimeZone = 0;
      in.Numdays = 6;
      in.LatitudeDegrees = site.latitude;
      in.LongitudeDegrees = site.longitude;
      in.MinStar = -90;
      in.MaxSun = -20 + 30 * unit(random);
      SCOPED_TRACE(std::to_string(s.year) + "-" + std::to_string(s.month) + "-" +
                   std::to_string(s.day) + " at " + std::to_string(site.latitude) + ", " +
                   std::to_string(site.longitude) + ", MaxSun " + std::to_string(in.MaxSun));
      StarTable stars;
      StarEntry star;
      star.Name = "S";
      star.RaSexagesimal = 12;
      star.DecSexagesimal = 45;
      int16_t year = s.year;
      star.Epoch = CalendarToReducedJD(year, s.month, s.day, 0, 0, 0.0f) + 0.123 * unit(random);
      star.Period = 0.00731 * (1 + 0.1 * unit(random));  // about 11 minutes
      stars.stars.push_back(star);
      const PredictionResult result = PredictMinima(in, stars);
      ASSERT_TRUE(result.ok);
      kept += result.table.EventCount();
      ExpectIdentical(ReferenceSearch(in, result.window, stars), result.table);
    }
  }
  EXPECT_GT(kept, 10000u);  // the Sun's limit cuts through most of these nights
}

// Degrees as the star file packs them, DD.MMSS (whole seconds).
double Packed(double degrees) {
  const double a = std::fabs(degrees);
  const double d = std::floor(a);
  const double m = std::floor((a - d) * 60);
  const double seconds = std::round(((a - d) * 60 - m) * 60);
  return std::copysign(d + m / 100 + seconds / 10000, degrees);
}

StarEntry StarAt(std::string name, double raHours, double decDegrees, double epoch,
                 double period) {
  StarEntry star;
  star.Name = std::move(name);
  star.RaSexagesimal = Packed(raHours);
  star.DecSexagesimal = Packed(decDegrees);
  star.Epoch = epoch;
  star.Period = period;
  return star;
}

// Stars whose culmination lies on either side of MinStar by a little, down
// to the last digits: a star that can never reach MinStar skips its
// candidates, one that only just does must keep exactly the candidates near
// its meridian that the plain search keeps. MinStar is set from the highest
// cosine the star's terms can give, so that it lies within the margin of
// the skip, on both sides of it, and well away from it. Sites in both
// hemispheres, at the equator and near the poles.
TEST(PredictionIdentity, StarsThatJustReachMinStarOrNever) {
  const double latitudes[] = {53.76, -33.9, 0, 89.99, -89.9};
  const double offsets[] = {-0.01, -1e-3, -1e-5, -1e-7, 0, 1e-7, 1e-5, 1e-3};
  std::size_t kept = 0;
  for (const double latitude : latitudes) {
    SearchInputs in = prediction_test::DefaultInputs(4);
    in.LatitudeDegrees = latitude;
    in.MaxSun = 90;  // the star's test alone
    SearchWindow window = FixWindow(in);
    StarTable base;
    // A period of about three minutes: candidates pass within a degree of
    // the meridian. Declinations on the far side of the zenith too.
    for (const double dec : {latitude - 50, latitude > 0 ? latitude - 80 : latitude + 80}) {
      if (std::fabs(dec) > 89.9) continue;
      base.stars.push_back(StarAt("D" + std::to_string(dec), 7.25, dec, window.WindowStart + 0.0007, 0.00213));
    }
    PrepareStarPositions(base, window.DecimalYear);
    const horizon::SiteTerms site = horizon::SiteTermsOf(latitude);
    for (std::size_t s = 0; s < base.StarCount(); ++s) {
      const horizon::ObjectTerms terms = horizon::TermsOf(site, base.stars[s].DecDegreesOfDate);
      const double highest = astro_detail::Store(terms.sinProduct + std::fabs(terms.cosProduct));
      const double culmination = 90 - ArcCosDegrees(highest);
      for (const double offset : offsets) {
        in.MinStar = culmination + offset;
        SCOPED_TRACE("latitude " + std::to_string(latitude) + ", star " + std::to_string(s) +
                     ", MinStar culmination " + std::to_string(offset));
        StarTable stars;
        stars.stars.push_back(base.stars[s]);
        SearchInputs run = in;
        const PredictionResult result = PredictMinima(run, stars);
        ASSERT_TRUE(result.ok);
        kept += result.table.EventCount();
        ExpectIdentical(ReferenceSearch(run, result.window, stars), result.table);
      }
    }
  }
  EXPECT_GT(kept, 0u);  // some candidates pass just above MinStar
}

// Sites where the Sun stays up or down for days (polar summer and winter,
// nights cut short near the Arctic circle) and the equator, with short
// periods: long runs of daytime candidates one after the other, and windows
// of several years.
TEST(PredictionIdentity, DaytimeRunsPolarAndEquatorialSitesLongWindows) {
  struct Case {
    double latitude, longitude;
    int16_t month, numdays;
    double period;
  };
  const Case cases[] = {
      {78.2, -15.6, 6, 20, 0.0131}, {78.2, -15.6, 12, 20, 0.0131}, {-77.8, -166.7, 6, 20, 0.0173},
      {66.0, 18.0, 5, 30, 0.0097},  {0, -78.5, 3, 30, 0.0119},     {-0.5, 36.8, 9, 30, 0.0211},
      {90, 0, 3, 40, 0.0311},       {-90, 0, 9, 40, 0.0311},       {53.76, 122.84, 1, 3650, 0.913},
      {-33.9, -18.4, 7, 3650, 2.71},
  };
  for (const Case& c : cases) {
    SearchInputs in = prediction_test::DefaultInputs(c.numdays);
    in.Month = c.month;
    in.Day = 1;
    in.TimeZone = 0;
    in.LatitudeDegrees = c.latitude;
    in.LongitudeDegrees = c.longitude;
    in.MinStar = 10;
    in.MaxSun = -6;
    SCOPED_TRACE("latitude " + std::to_string(c.latitude) + ", month " + std::to_string(c.month) +
                 ", " + std::to_string(c.numdays) + " days");
    StarTable stars;
    const double start = FixWindow(in).WindowStart;
    const double decs[] = {c.latitude > 0 ? 60.0 : -60.0, 10, -25};
    for (int k = 0; k < 3; ++k) {
      stars.stars.push_back(
          StarAt("P" + std::to_string(k), 3.1 + 7.3 * k, decs[k], start - 0.37 * k, c.period * (1 + 0.21 * k)));
    }
    SearchInputs run = in;
    const PredictionResult result = PredictMinima(run, stars);
    ASSERT_TRUE(result.ok);
    ExpectIdentical(ReferenceSearch(run, result.window, stars), result.table);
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
