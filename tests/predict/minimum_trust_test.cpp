// How far a predicted minimum can be trusted: its uncertainty from the
// elements' errors against hand-computed values, the stale rule, and the
// search's corrections (an O - C offset, a quadratic term) and widened
// eclipses (a sigma window, a baseline) against the same search without them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "files/star_file.h"
#include "messages/describe_failure.h"
#include "predict/minimum_uncertainty.h"
#include "predict/observing_search.h"
#include "predict/predict_minima.h"
#include "prediction_fixture.h"

namespace dravo {
namespace {

constexpr double kMinutesPerDay = 1440;

TEST(MinimumTrust, UncertaintyByHand) {
  struct Case {
    std::optional<double> t0, p, q;
    double cycle;
    std::optional<double> minutes;
  };
  const Case cases[] = {
      // sqrt(0.001^2 + (10000 * 1e-6)^2) = 0.0100499 d = 14.47 min.
      {0.001, 1e-6, std::nullopt, 10000, 14.4718},
      {0.001, 1e-6, std::nullopt, -10000, 14.4718},
      {0.001, std::nullopt, std::nullopt, 10000, 1.44},
      {std::nullopt, 1e-6, std::nullopt, 10000, 14.4},
      {0.0, 0.0, 1e-12, 10000, 0.144},  // E^2 sigmaQ = 1e-4 d
      {0.001, 1e-6, std::nullopt, 0, 1.44},
      {std::nullopt, std::nullopt, 1e-12, 10000, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> sigma = MinimumSigmaDays(c.t0, c.p, c.q, c.cycle);
    ASSERT_EQ(sigma.has_value(), c.minutes.has_value()) << c.cycle;
    if (sigma) {
      EXPECT_NEAR(*sigma * kMinutesPerDay, *c.minutes, 5e-5) << c.cycle;
    }
  }
}

TEST(MinimumTrust, StaleElements) {
  const StaleLimits limits;  // 30 minutes, 20 years
  // P = 1 d from 1990 January 1 to 2027 January 1: 13,514 cycles, 37 years.
  const double epoch1990 = 47892.5, start2027 = 61406.5;
  const double years = YearsSinceEpoch(start2027, epoch1990);
  EXPECT_NEAR(years, 37.0, 0.01);
  EXPECT_TRUE(IsStale(std::nullopt, years, limits));
  EXPECT_FALSE(IsStale(std::nullopt, YearsSinceEpoch(start2027, 61000.5), limits));
  // With errors the uncertainty decides, however old the epoch.
  EXPECT_FALSE(IsStale(10.0 / kMinutesPerDay, years, limits));
  EXPECT_TRUE(IsStale(MinimumSigmaDays(0.001, 3e-6, std::nullopt, 13514), 0.5, limits));  // 58 min
  EXPECT_FALSE(IsStale(MinimumSigmaDays(0.001, 1e-6, std::nullopt, 13514), 37, limits));  // 19.5 min
  StaleLimits tight;
  tight.years = 0.5;
  EXPECT_TRUE(IsStale(std::nullopt, -1, tight)) << "an epoch after the window counts as well";
}

StarTable OneStar(double epoch, double period) {
  StarEntry star;
  star.Name = "TEST";
  star.RaSexagesimal = 3.0810;
  star.DecSexagesimal = 40.5720;
  star.Epoch = epoch;
  star.Period = period;
  StarTable stars;
  stars.stars.push_back(star);
  return stars;
}

// Every minimum kept: the site's limits wide open.
SearchInputs OpenInputs(int16_t nights) {
  SearchInputs in = prediction_test::DefaultInputs(nights);
  in.MinStar = -90;
  in.MaxSun = 90;
  return in;
}

TEST(MinimumTrust, OffsetAndQuadraticTermMoveEachTimeAsWritten) {
  SearchInputs probe = OpenInputs(20);
  StarTable none;
  const double start = PredictMinima(probe, none).window.WindowStart;
  // 20,000 cycles of 1.1 d before the window.
  const double epoch = start - 22000.3, period = 1.1, q = 2e-9, offset = 0.0123;
  StarTable plain = OneStar(epoch, period), corrected = OneStar(epoch, period);
  ObservingOptions linear;
  linear.stars = {ObservingStar{}};
  linear.stars[0].phase2 = 0.5;
  SearchInputs a = OpenInputs(20), b = OpenInputs(20);
  const ObservingResult base = PredictObservable(a, plain, linear);
  ObservingOptions options = linear;
  options.stars[0].offsetDays = offset;
  options.stars[0].quadratic = q;
  const ObservingResult moved = PredictObservable(b, corrected, options);
  ASSERT_TRUE(base.prediction.ok && moved.prediction.ok);
  ASSERT_EQ(base.extras.size(), moved.extras.size());
  ASSERT_GT(moved.extras.size(), 30u);
  for (const ObservingExtra& x : moved.extras) {
    // T = T0 + oc + P E + Q E^2, E from the epoch; Q E^2 is 0.8 d here.
    const long double e = x.cycle;
    const double expected = static_cast<double>(epoch + static_cast<long double>(offset) + e * period + q * e * e);
    EXPECT_EQ(x.elementsTime, expected);
    EXPECT_GT(x.cycle, 19990);
  }
  // The offset alone shifts every minimum by itself exactly, cycle for cycle.
  options.stars[0].quadratic = 0;
  StarTable shifted = OneStar(epoch, period);
  SearchInputs c = OpenInputs(20);
  const ObservingResult only = PredictObservable(c, shifted, options);
  ASSERT_EQ(only.extras.size(), base.extras.size());
  for (std::size_t k = 0; k < only.extras.size(); ++k) {
    EXPECT_EQ(only.extras[k].cycle, base.extras[k].cycle);
    EXPECT_NEAR(only.extras[k].elementsTime - base.extras[k].elementsTime, offset, 1e-9);
  }
}

TEST(MinimumTrust, EachMinimumCarriesItsCycleAndUncertainty) {
  SearchInputs probe = OpenInputs(5);
  StarTable none;
  const double start = PredictMinima(probe, none).window.WindowStart;
  StarTable stars = OneStar(start - 10000.0 + 0.25, 1.0);
  ObservingOptions options;
  options.stars = {ObservingStar{}};
  options.stars[0].sigmaEpochDays = 0.001;
  options.stars[0].sigmaPeriodDays = 1e-6;
  SearchInputs in = OpenInputs(5);
  const ObservingResult result = PredictObservable(in, stars, options);
  ASSERT_TRUE(result.prediction.ok);
  ASSERT_FALSE(result.extras.empty());
  // The search begins with the last candidate before the window: the
  // secondary of 9999.5 cycles, then the primary of 10,000.
  auto at = [](const ObservingResult& r, double cycle) {
    for (const ObservingExtra& x : r.extras) {
      if (x.cycle == cycle) return x;
    }
    ADD_FAILURE() << "no minimum at cycle " << cycle;
    return ObservingExtra{};
  };
  const ObservingExtra first = at(result, 10000);
  ASSERT_TRUE(first.sigmaDays);
  EXPECT_NEAR(*first.sigmaDays * kMinutesPerDay, 14.47, 0.005);
  // The options' errors serve a star without its own.
  ObservingOptions fallback;
  fallback.sigmaPeriodDays = 1e-6;
  SearchInputs again = OpenInputs(5);
  StarTable same = OneStar(start - 10000.0 + 0.25, 1.0);
  const ObservingResult other = PredictObservable(again, same, fallback);
  const ObservingExtra fromOptions = at(other, 10000);
  ASSERT_TRUE(fromOptions.sigmaDays);
  EXPECT_NEAR(*fromOptions.sigmaDays, 0.01, 1e-12);
}

StarTable ShippedList() {
  const char* source = std::getenv("DRAVO_SOURCE_DIR");
  StarFileResult file = ReadStarFile(std::string(source ? source : "../..") + "/data/DravoLst.csv", "x");
  EXPECT_TRUE(file.ok) << DescribeStarFileError(file.error);
  return file.table;
}

std::set<std::tuple<double, uint32_t, int>> Kept(const ObservingResult& r) {
  std::set<std::tuple<double, uint32_t, int>> kept;
  for (const MinimumEvent& e : r.prediction.table.events) kept.insert({e.JD, e.Star, static_cast<int>(e.Type)});
  return kept;
}

// A whole eclipse with a baseline B (and a sigma window K over a constant
// sigma) is a whole eclipse of D + 2 B (+ 2 K sigma): the coverage itself is
// checked against a brute force elsewhere.
TEST(MinimumTrust, PaddedEclipsesAreWiderEclipses) {
  for (const CoverageMode mode : {CoverageMode::Whole, CoverageMode::Any}) {
    ObservingOptions padded;
    padded.coverage = mode;
    padded.durationDays = 2.0 / 24;
    padded.baselineDays = 40.0 / kMinutesPerDay;
    padded.sigmaWindow = 2;
    padded.sigmaEpochDays = 10.0 / kMinutesPerDay;
    ObservingOptions wide;
    wide.coverage = mode;
    wide.durationDays = (2.0 * 60 + 2 * 40 + 2 * 2 * 10) / kMinutesPerDay;
    SearchInputs a = prediction_test::DefaultInputs(30), b = prediction_test::DefaultInputs(30);
    StarTable s1 = ShippedList(), s2 = ShippedList();
    const ObservingResult one = PredictObservable(a, s1, padded, 2);
    const ObservingResult two = PredictObservable(b, s2, wide, 2);
    ASSERT_TRUE(one.prediction.ok && two.prediction.ok);
    EXPECT_EQ(Kept(one), Kept(two));
    EXPECT_GT(Kept(one).size(), 20u);
    for (const ObservingExtra& x : one.extras) EXPECT_NEAR(x.padDays * kMinutesPerDay, 60, 1e-9);
  }
}

}  // namespace
}  // namespace dravo
