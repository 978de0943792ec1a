// The star's test in double arithmetic must never contradict the exact
// test: random sites, stars, dates from 1900 to 2100 and altitude limits
// (many within a hair of the star's altitude, some at the limits' extremes),
// every verdict checked against the search's exact arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/numeric.h"
#include "astro/sidereal_time.h"
#include "predict/star_prefilter.h"

namespace dravo {
namespace {

struct Case {
  horizon::ObjectTerms terms;
  double longitude = 0;
  double ra = 0;
  double epoch = 0;
  double period = 0;
};

// Dates 1900 to 2100 as ReducedJD.
constexpr double kFirst = 15020, kLast = 88069;

// A star at a site of `latitude` drawn by `uniform(low, high)`: any
// declination, longitude and right ascension, an epoch within the dates,
// a period from 0.05 to 2000 days, even in its logarithm.
template <typename Uniform>
Case RandomCase(double latitude, Uniform& uniform) {
  Case c;
  c.terms = horizon::TermsOf(horizon::SiteTermsOf(latitude), uniform(-90, 90));
  c.longitude = uniform(-180, 180);
  c.ra = uniform(0, 360);
  c.epoch = uniform(kFirst, kLast);
  c.period = std::exp(uniform(std::log(0.05), std::log(2000.0)));
  return c;
}

// The time of the candidate of cycle number `cycle`, as the search forms it.
double TimeOf(const Case& c, float cycle) {
  return static_cast<double>(static_cast<long double>(c.epoch) +
                             static_cast<long double>(cycle) * c.period);
}

double CosineOf(const Case& c, float cycle) {
  sidereal::SiderealDay day;
  const double l = sidereal::LocalSiderealTime(TimeOf(c, cycle), c.longitude, day);
  return horizon::HourAngleAndCosine(c.terms, l, c.ra).cosZenith;
}

// The exact star test of the minimum search.
bool ExactHigh(const Case& c, float cycle, const horizon::CosineLimit& limit, double minStar) {
  const double cosine = CosineOf(c, cycle);
  if (limit.usable && cosine < limit.cosine - horizon::kCosineMargin) return false;
  if (limit.usable && cosine > limit.cosine + horizon::kCosineMargin) return true;
  return 90 - ArcCosDegrees(cosine) > minStar;
}

// Candidates in runs of kRun consecutive cycle numbers of one star.
constexpr std::size_t kRun = 16;
#ifdef __OPTIMIZE__
constexpr std::size_t kRuns = 1'250'000;  // 20 million candidates
#else
constexpr std::size_t kRuns = 100'000;  // unoptimised (sanitizer) builds
#endif

TEST(StarPrefilterTest, NeverContradictsTheExactTest) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
  // Limits at and near the ends of the cosine shortcut's range.
  const double extremes[] = {-89, 89, -88.999999, 88.999999, -90, 90, 0, std::nan("")};

  std::size_t decided = 0, contradicted = 0, uniformRuns = 0, uniformUnsure = 0;
  StarVerdict verdicts[kRun];
  for (std::size_t run = 0; run < kRuns; ++run) {
    const double pick = unit(random);
    const double latitude = pick < 0.01 ? (pick < 0.005 ? 90 : -90) : uniform(-90, 90);
    const Case c = RandomCase(latitude, uniform);
    const double at = uniform(kFirst, kLast);
    float first = static_cast<float>(std::floor(2 * (at - c.epoch) / c.period) * 0.5);
    if (std::fabs(first) > 0x1p22f) first = 0;

    // The limit: three runs in four within a hair of one candidate's
    // altitude (from 1e-12 to 1e-2 degrees either side), the others
    // uniform or at an extreme.
    double minStar = 0;
    const double kind = unit(random);
    bool uniformLimit = false;
    if (kind < 0.75) {
      const float near = first + 0.5f * static_cast<float>(random() % kRun);
      const double altitude = 90 - ArcCosDegrees(CosineOf(c, near));
      const double offset = std::pow(10.0, uniform(-12, -2)) * (random() % 2 == 0 ? 1 : -1);
      minStar = altitude + offset;
    } else if (kind < 0.95) {
      minStar = uniform(-89, 89);
      uniformLimit = true;
    } else {
      minStar = extremes[random() % std::size(extremes)];
    }
    const horizon::CosineLimit limit = horizon::CosineLimitOf(minStar);
    const double last = static_cast<double>(first) + 0.5 * (kRun - 1);
    const StarPrefilter star = PrefilterOf(c.terms, limit, c.longitude, c.ra, c.epoch, c.period,
                                           static_cast<double>(first), last);
    StarVerdicts block(star, static_cast<double>(first), kRun);
    for (std::size_t k = 0; k < kRun; ++k) verdicts[k] = block.Next();

    if (uniformLimit) ++uniformRuns;
    for (std::size_t k = 0; k < kRun; ++k) {
      if (verdicts[k] == StarVerdict::Unsure) {
        if (uniformLimit) ++uniformUnsure;
        continue;
      }
      const float cycle = first + 0.5f * static_cast<float>(k);
      ++decided;
      if ((verdicts[k] == StarVerdict::High) != ExactHigh(c, cycle, limit, minStar)) {
        if (++contradicted <= 5) {
          ADD_FAILURE() << "latitude " << latitude << " minStar " << minStar << " epoch "
                        << c.epoch << " period " << c.period << " cycle " << cycle;
        }
      }
    }
  }
  EXPECT_EQ(contradicted, 0u);
  // Most candidates are decided in double: the exact test is left only
  // near the limit (and for unusable limits, none here).
  EXPECT_GT(decided, kRuns * kRun / 2);
  EXPECT_LT(static_cast<double>(uniformUnsure), 1e-3 * static_cast<double>(uniformRuns * kRun));
}

// The exact star test at an instant of its own.
bool ExactHighAt(const Case& c, double t, const horizon::CosineLimit& limit, double minStar) {
  sidereal::SiderealDay day;
  const double l = sidereal::LocalSiderealTime(t, c.longitude, day);
  const double cosine = horizon::HourAngleAndCosine(c.terms, l, c.ra).cosZenith;
  if (limit.usable && cosine < limit.cosine - horizon::kCosineMargin) return false;
  if (limit.usable && cosine > limit.cosine + horizon::kCosineMargin) return true;
  return 90 - ArcCosDegrees(cosine) > minStar;
}

// A verdict over a window holds at every instant of it: each window's two
// ends (as the coverage forms them) and instants between, with the limit
// placed within a hair of the star's altitude at one end, where the
// window's highest or lowest altitude mostly lies.
TEST(StarPrefilterTest, OverAWindowNeverContradictsTheExactTestInside) {
  std::mt19937_64 random(20270104);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
  constexpr std::size_t kCandidates = 4, kInside = 14;
#ifdef __OPTIMIZE__
  constexpr std::size_t kStars = 200'000;
#else
  constexpr std::size_t kStars = 10'000;
#endif
  std::size_t decided = 0, contradicted = 0;
  for (std::size_t n = 0; n < kStars; ++n) {
    const Case c = RandomCase(uniform(-90, 90), uniform);
    const double window = unit(random) < 0.8 ? uniform(0, 0.5) : uniform(0.5, 10);
    const auto first = static_cast<float>(
        std::floor(2 * (uniform(kFirst, kLast) - c.epoch) / c.period) * 0.5);
    if (std::fabs(first) > 0x1p22f) continue;
    const auto endOf = [&](float cycle, int side) {
      return static_cast<double>(static_cast<long double>(TimeOf(c, cycle)) +
                                 side * static_cast<long double>(window) / 2);
    };
    const float near = first + 0.5f * static_cast<float>(random() % kCandidates);
    double minStar = 0;
    if (unit(random) < 0.8) {
      sidereal::SiderealDay day;
      const double l =
          sidereal::LocalSiderealTime(endOf(near, random() % 2 == 0 ? 1 : -1), c.longitude, day);
      const double altitude =
          90 - ArcCosDegrees(horizon::HourAngleAndCosine(c.terms, l, c.ra).cosZenith);
      minStar = altitude + std::pow(10.0, uniform(-12, -3)) * (random() % 2 == 0 ? 1 : -1);
    } else {
      minStar = uniform(-89, 89);
    }
    const horizon::CosineLimit limit = horizon::CosineLimitOf(minStar);
    const double last = static_cast<double>(first) + 0.5 * (kCandidates - 1);
    const StarPrefilter star = OverWindows(
        PrefilterOf(c.terms, limit, c.longitude, c.ra, c.epoch, c.period,
                    static_cast<double>(first), last),
        window);
    StarVerdicts block(star, static_cast<double>(first), kCandidates);
    for (std::size_t k = 0; k < kCandidates; ++k) {
      const StarVerdict verdict = block.Next();
      if (verdict == StarVerdict::Unsure) continue;
      ++decided;
      const float cycle = first + 0.5f * static_cast<float>(k);
      const double begin = endOf(cycle, -1), end = endOf(cycle, 1);
      for (std::size_t i = 0; i <= kInside + 1; ++i) {
        const double t = i == 0 ? begin : i == kInside + 1 ? end : uniform(begin, end);
        if ((verdict == StarVerdict::High) != ExactHighAt(c, t, limit, minStar) &&
            ++contradicted <= 5) {
          ADD_FAILURE() << "minStar " << minStar << " epoch " << c.epoch << " period "
                        << c.period << " cycle " << cycle << " window " << window;
        }
      }
    }
  }
  EXPECT_EQ(contradicted, 0u);
  EXPECT_GT(decided, kStars * kCandidates / 4);
  // A window beyond the longest eclipse decides nothing.
  EXPECT_FALSE(OverWindows(StarPrefilter{true, 50000, 1, 100, 1, 10, 20}, 11).usable);
}

// Where the bound is not derived, nothing is decided in double.
TEST(StarPrefilterTest, OutsideItsRangesEverythingIsUnsure) {
  const horizon::SiteTerms site = horizon::SiteTermsOf(45);
  const horizon::ObjectTerms terms = horizon::TermsOf(site, 20);
  const horizon::CosineLimit usable = horizon::CosineLimitOf(30);
  struct Row {
    horizon::CosineLimit limit;
    double longitude, ra, epoch, period;
  };
  const Row rows[] = {
      {horizon::CosineLimitOf(89.5), 10, 100, 50000, 1},  // no cosine shortcut
      {horizon::CosineLimitOf(std::nan("")), 10, 100, 50000, 1},
      {usable, 1e5, 100, 50000, 1},                    // absurd longitude
      {usable, 10, std::nan(""), 50000, 1},            // no position
      {usable, 10, 100, 5e7, 1},                       // absurd date
      {usable, 10, 100, 50000, 0},                     // no period
      {usable, 10, 100, std::numeric_limits<double>::infinity(), 1},
  };
  for (const Row& row : rows) {
    const StarPrefilter star =
        PrefilterOf(terms, row.limit, row.longitude, row.ra, row.epoch, row.period, 0, 100);
    EXPECT_FALSE(star.usable) << row.longitude << " " << row.ra << " " << row.epoch;
    StarVerdicts block(star, 0, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(block.Next(), StarVerdict::Unsure);
  }
}

}  // namespace
}  // namespace dravo
