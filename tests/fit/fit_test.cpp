// Fitting elements to times of minimum: a case small enough to work by
// hand, synthetic timings from known elements whose recovery must agree
// with the stated errors as often as one sigma promises, a changing
// period, outliers, and the cycle counts the timings are given.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fit/ephemeris_fit.h"
#include "fit/timing_cycles.h"

namespace dravo {
namespace {

TEST(EphemerisFit, ThreeTimingsByHand) {
  // Cycles 0, 1, 2 at +0, +1.1, +1.9 days: slope 0.95, 1.0 at the middle
  // cycle; residuals -0.05, +0.1, -0.05, sum of squares 0.015 on one degree
  // of freedom: sigma(T0) = sqrt(0.015 / 3), sigma(P) = sqrt(0.015 / 2).
  const std::vector<CycleTiming> timings = {{0, 50000.0, {}, false, 0}, {1, 50001.1, {}, false, 1}, {2, 50001.9, {}, false, 2}};
  const EphemerisFit fit = FitEphemeris(timings, 50000.0, 1.0);
  ASSERT_TRUE(fit.ok());
  EXPECT_EQ(fit.referenceCycle, 1);
  EXPECT_NEAR(fit.epoch, 50001.0, 1e-9);
  EXPECT_NEAR(fit.period, 0.95, 1e-12);
  EXPECT_FALSE(fit.weighted);
  EXPECT_NEAR(*fit.sigmaEpoch, std::sqrt(0.005), 1e-9);
  EXPECT_NEAR(*fit.sigmaPeriod, std::sqrt(0.0075), 1e-9);
  EXPECT_NEAR(fit.rmsDays, std::sqrt(0.005), 1e-9);
  EXPECT_NEAR(fit.timings[1].residual, 0.1, 1e-9);
  EXPECT_NEAR(fit.timings[1].ocCurrent, 0.1, 1e-9);
  EXPECT_NEAR(fit.FittedOc(2, 50000.0, 1.0), -0.05, 1e-9);
  EXPECT_NEAR(fit.TimeOf(1), 50001.95, 1e-9);
}

TEST(EphemerisFit, TooFewTimingsOrCyclesAndTheExactFit) {
  EXPECT_EQ(FitEphemeris({{3, 50003.0, {}, false, 0}}, 50000, 1).failure, FitFailure::TooFewTimings);
  EXPECT_EQ(FitEphemeris({{3, 50003.0, {}, false, 0}, {3, 50003.001, {}, false, 1}}, 50000, 1).failure,
            FitFailure::OneCycle);
  FitOptions quadratic;
  quadratic.quadratic = true;
  EXPECT_EQ(FitEphemeris({{1, 50001.0, {}, false, 0}, {2, 50002.0, {}, false, 1}}, 50000, 1, quadratic).failure,
            FitFailure::TooFewTimings);
  const EphemerisFit exact = FitEphemeris({{0, 50000.01, {}, false, 0}, {10, 50010.03, {}, false, 1}}, 50000, 1);
  ASSERT_TRUE(exact.ok());
  EXPECT_NEAR(exact.period, 1.002, 1e-12);
  EXPECT_FALSE(exact.sigmaEpoch) << "no errors without a degree of freedom";
}

// Timings of known elements with Gaussian noise of their stated errors.
struct Truth {
  double epoch = 58000.1234;
  double period = 0.8765432;
  double quadratic = 0;
};

std::vector<CycleTiming> Synthetic(const Truth& truth, std::mt19937& random, int count, int lowCycle, int highCycle,
                                   bool withErrors) {
  std::uniform_int_distribution<int> cycles(lowCycle, highCycle);
  std::uniform_real_distribution<double> errors(0.0002, 0.0012);
  std::vector<CycleTiming> out;
  for (int k = 0; k < count; ++k) {
    const double secondary = k % 4 == 3 ? 0.5 : 0.0;
    const double e = cycles(random) + secondary;
    const double sigma = withErrors ? errors(random) : 0.0007;
    std::normal_distribution<double> noise(0, sigma);
    const double time = truth.epoch + truth.period * e + truth.quadratic * e * e + noise(random);
    out.push_back({e, time, withErrors ? std::optional<double>(sigma) : std::nullopt, secondary != 0,
                   static_cast<std::size_t>(k)});
  }
  return out;
}

// Over many synthetic sets the stated one-sigma errors must hold about 68 %
// of the true values' offsets (not far more: errors too large are no use)
// and never be off by five.
TEST(EphemerisFit, RecoversKnownElementsWithinTheirStatedErrors) {
  for (bool withErrors : {true, false}) {
    SCOPED_TRACE(withErrors ? "with errors" : "equal weights");
    std::mt19937 random(20261225);
    const Truth truth;
    int trials = 0, epochInside = 0, periodInside = 0;
    for (int trial = 0; trial < 300; ++trial) {
      const std::vector<CycleTiming> timings = Synthetic(truth, random, 25, -3000, 2000, withErrors);
      // Current elements 6 minutes and 0.3 s a cycle off.
      const EphemerisFit fit = FitEphemeris(timings, truth.epoch + 0.004, truth.period - 3.5e-6);
      ASSERT_TRUE(fit.ok());
      ASSERT_TRUE(fit.sigmaEpoch && fit.sigmaPeriod);
      const double n = static_cast<double>(fit.referenceCycle);
      const double epochPull = (fit.epoch - (truth.epoch + truth.period * n)) / *fit.sigmaEpoch;
      const double periodPull = (fit.period - truth.period) / *fit.sigmaPeriod;
      EXPECT_LT(std::fabs(epochPull), 5);
      EXPECT_LT(std::fabs(periodPull), 5);
      ++trials;
      epochInside += std::fabs(epochPull) < 1 ? 1 : 0;
      periodInside += std::fabs(periodPull) < 1 ? 1 : 0;
    }
    EXPECT_GT(epochInside, trials * 58 / 100);
    EXPECT_LT(epochInside, trials * 80 / 100);
    EXPECT_GT(periodInside, trials * 58 / 100);
    EXPECT_LT(periodInside, trials * 80 / 100);
  }
}

TEST(EphemerisFit, QuadraticTermOfAChangingPeriod) {
  std::mt19937 random(7);
  Truth truth;
  truth.quadratic = 3e-10;  // dP/dE = 6e-10 d: the period grows 0.5 s in 10,000 cycles
  const std::vector<CycleTiming> timings = Synthetic(truth, random, 60, -8000, 8000, true);
  FitOptions options;
  options.quadratic = true;
  const EphemerisFit fit = FitEphemeris(timings, truth.epoch, truth.period, options);
  ASSERT_TRUE(fit.ok());
  ASSERT_TRUE(fit.sigmaQuadratic);
  EXPECT_LT(std::fabs(fit.quadratic - truth.quadratic), 4 * *fit.sigmaQuadratic);
  EXPECT_GT(fit.quadratic / *fit.sigmaQuadratic, 10) << "the term is found, not noise";
  // T = T0 + P E + Q E^2 from the new epoch: the truth's times at every cycle.
  const double n = static_cast<double>(fit.referenceCycle);
  for (double e : {-8000.0, 0.0, 8000.0}) {
    const double truthTime = truth.epoch + truth.period * e + truth.quadratic * e * e;
    EXPECT_NEAR(fit.TimeOf(e - n), truthTime, 0.0005);
  }
  const EphemerisFit linear = FitEphemeris(timings, truth.epoch, truth.period);
  EXPECT_GT(linear.chiSquarePerDegree, 10 * fit.chiSquarePerDegree) << "a straight line does not do";
}

TEST(EphemerisFit, OutliersAreNamedAndLeftOut) {
  std::mt19937 random(99);
  const Truth truth;
  std::vector<CycleTiming> timings = Synthetic(truth, random, 30, 0, 4000, true);
  timings[11].time += 25.0 / 1440;  // 25 minutes late: a mistaken timing
  const EphemerisFit fit = FitEphemeris(timings, truth.epoch, truth.period);
  ASSERT_TRUE(fit.ok());
  for (std::size_t k = 0; k < fit.timings.size(); ++k) {
    EXPECT_EQ(fit.timings[k].outlier, k == 11) << k;
  }
  EXPECT_EQ(fit.kept, 29u);
  EXPECT_NEAR(fit.timings[11].residual * 1440, 25, 0.5);
  const double n = static_cast<double>(fit.referenceCycle);
  EXPECT_LT(std::fabs(fit.epoch - (truth.epoch + truth.period * n)), 4 * *fit.sigmaEpoch);

  FitOptions keepAll;
  keepAll.clip = 0;
  const EphemerisFit all = FitEphemeris(timings, truth.epoch, truth.period, keepAll);
  EXPECT_EQ(all.kept, 30u);
  EXPECT_GT(all.rmsDays, 3 * fit.rmsDays);
}

TEST(TimingCycles, CyclesFromTheCurrentElementsAndTheQuarterPeriodLimit) {
  CurrentElements star;
  star.name = "V471  Tau";
  star.epoch = 50000.0;
  star.period = 2.0;
  star.phase2 = 0.4;
  auto timing = [](const char* name, double time, bool secondary) {
    MinimumTiming t;
    t.star = name;
    t.time = time;
    t.secondary = secondary;
    return t;
  };
  const std::vector<MinimumTiming> timings = {
      timing("v471 tau", 50020.0 + 0.49, false),   // cycle 10, 0.49 d late: inside the quarter (0.5 d)
      timing("V471 Tau", 50020.0 + 0.51, false),   // 0.51 d: refused
      timing("V471 Tau", 50020.8 - 0.2, true),     // secondary of cycle 10 at phase 0.4
      timing("V471 Tau", 49990.8, true),           // cycle -5 + 0.4
      timing("XX Nowhere", 50020.0, false),
  };
  const AssignedCycles cycles = AssignCycles(timings, {star}, ElementsScale::GeocentricUtc);
  ASSERT_EQ(cycles.byStar[0].size(), 3u);
  EXPECT_DOUBLE_EQ(cycles.byStar[0][0].cycle, 10);
  EXPECT_DOUBLE_EQ(cycles.byStar[0][1].cycle, 10.4);
  EXPECT_DOUBLE_EQ(cycles.byStar[0][2].cycle, -4.6);
  EXPECT_EQ(cycles.byStar[0][2].source, 3u);
  ASSERT_EQ(cycles.refused.size(), 2u);
  EXPECT_EQ(cycles.refused[0].timing, 1u);
  EXPECT_EQ(cycles.refused[0].kind, CycleRefusalKind::FarFromMinimum);
  EXPECT_NEAR(cycles.refused[0].offsetDays, 0.51, 1e-9);
  EXPECT_EQ(cycles.refused[0].limitDays, 0.5);
  EXPECT_EQ(cycles.refused[1].kind, CycleRefusalKind::UnknownStar);
}

TEST(TimingCycles, TimingsOnOtherScalesAreBroughtToTheFitsScale) {
  // Algol in 2021: BJD_TDB - HJD is TDB - UTC (69.184 s) plus the Sun's
  // offset from the barycentre, a few seconds at most.
  const double ra = 3.136, dec = 40.956, hjd = 59300.5;
  const double bjd = OnScale(hjd, ElementsScale::HeliocentricUtc, ElementsScale::BarycentricTdb, ra, dec);
  EXPECT_NEAR((bjd - hjd) * 86400, 69.184, 5);
  EXPECT_NEAR(OnScale(bjd, ElementsScale::BarycentricTdb, ElementsScale::HeliocentricUtc, ra, dec), hjd, 1e-9);
  const double jd = OnScale(hjd, ElementsScale::HeliocentricUtc, ElementsScale::GeocentricUtc, ra, dec);
  EXPECT_LT(std::fabs(hjd - jd) * 86400, 507.5);
  EXPECT_GT(std::fabs(hjd - jd) * 86400, 1);

  CurrentElements algol;
  algol.name = "bet Per";
  algol.raHours = ra;
  algol.decDegrees = dec;
  algol.epoch = 59300.5;
  algol.period = 2.867328;
  MinimumTiming t;
  t.star = "bet Per";
  t.time = hjd;
  t.scale = TimingScale::Hjd;
  const AssignedCycles cycles = AssignCycles({t}, {algol}, ElementsScale::BarycentricTdb);
  ASSERT_EQ(cycles.byStar[0].size(), 1u);
  EXPECT_EQ(cycles.byStar[0][0].time, bjd);
}

}  // namespace
}  // namespace dravo
