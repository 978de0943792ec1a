// The Sun grid decides without computing the Sun only where its bound on
// the altitude's rate makes the answer sure: on random sites (all
// latitudes, the poles included), dates from 1900 to 2100 and limits near
// the Sun's altitude, each of its answers checked against the exact test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sun_terms.h"
#include "predict/minimum_event.h"
#include "predict/sun_grid.h"

namespace dravo {
namespace {

SunCheck CheckOf(double latitude, double maxSun) {
  return SunCheck{horizon::SiteTermsOf(latitude), sun_model::MakeSunTerms(),
                  horizon::CosineLimitOf(maxSun), maxSun};
}

TEST(SunGridTest, NeverContradictsTheExactTest) {
  std::mt19937_64 random(1225);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
  constexpr double kFirst = 15020, kLast = 88069;  // 1900 to 2100, ReducedJD
  constexpr int kSites = 4000, kQueries = 200;

  std::size_t decided = 0, contradicted = 0;
  for (int site = 0; site < kSites; ++site) {
    const double pick = unit(random);
    const double latitude = pick < 0.02 ? (pick < 0.01 ? 90 : -90) : uniform(-90, 90);
    const double longitude = uniform(-180, 180);
    SearchWindow window;
    window.WindowStart = uniform(kFirst, kLast);
    window.WindowEnd = window.WindowStart + 30;
    // The limit within a few degrees of the Sun's altitude at some instant
    // of the window, where the grid's reach decides.
    const double anchor = uniform(window.WindowStart, window.WindowEnd);
    const double anchorAltitude =
        CheckOf(latitude, 0).Altitude(anchor, LocalSiderealTime(anchor, longitude));
    const double maxSun = anchorAltitude + uniform(-4, 4);
    const SunCheck check = CheckOf(latitude, maxSun);
    SunGrid grid(check, window, longitude);
    for (int query = 0; query < kQueries; ++query) {
      const double t = query % 4 == 0 ? uniform(window.WindowStart - 2, window.WindowEnd + 2)
                                      : anchor + uniform(-0.25, 0.25);
      const SunSide side = grid.SideAt(t);
      if (side == SunSide::Unknown) continue;
      ++decided;
      const bool low = check.SunLowEnough(t, LocalSiderealTime(t, longitude));
      if (low != (side == SunSide::Low) && ++contradicted <= 5) {
        ADD_FAILURE() << "latitude " << latitude << " longitude " << longitude << " t " << t
                      << " maxSun " << maxSun;
      }
    }
  }
  EXPECT_EQ(contradicted, 0u);
  EXPECT_GT(decided, std::size_t{kSites} * kQueries / 4);
}

// What the grid says of a span (Over) and around an instant (HighAround)
// holds at every instant of it: checked at instants spread over each span.
TEST(SunGridTest, SpansAgreeWithTheExactTest) {
  std::mt19937_64 random(2512);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto uniform = [&](double low, double high) { return low + (high - low) * unit(random); };
  constexpr double kFirst = 15020, kLast = 88069;
  constexpr int kSites = 1500, kSpans = 40, kInstants = 24;

  std::size_t sure = 0, contradicted = 0;
  for (int site = 0; site < kSites; ++site) {
    const double latitude = uniform(-90, 90);
    const double longitude = uniform(-180, 180);
    SearchWindow window;
    window.WindowStart = uniform(kFirst, kLast);
    window.WindowEnd = window.WindowStart + 10;
    const double anchor = uniform(window.WindowStart, window.WindowEnd);
    const double maxSun = CheckOf(latitude, 0).Altitude(anchor, LocalSiderealTime(anchor, longitude)) +
                          uniform(-6, 6);
    const SunCheck check = CheckOf(latitude, maxSun);
    SunGrid grid(check, window, longitude);
    const auto low = [&](double t) { return check.SunLowEnough(t, LocalSiderealTime(t, longitude)); };
    for (int span = 0; span < kSpans; ++span) {
      const double a = anchor + uniform(-0.5, 0.5);
      const double length = uniform(0, 0.2);
      const SunGrid::Span over = grid.Over(a, a + length);
      const bool around = grid.HighAround(a, length);
      if (over.allLow || over.allHigh || around) ++sure;
      for (int k = 0; k <= kInstants; ++k) {
        const double t = a + length * k / kInstants;
        const bool wrong = (over.allLow && !low(t)) || (over.allHigh && low(t)) ||
                           (around && low(a + (2.0 * k / kInstants - 1) * length));
        if (wrong && ++contradicted <= 5) {
          ADD_FAILURE() << "latitude " << latitude << " longitude " << longitude << " a " << a
                        << " length " << length << " maxSun " << maxSun;
        }
      }
    }
  }
  EXPECT_EQ(contradicted, 0u);
  EXPECT_GT(sure, std::size_t{kSites} * kSpans / 4);
}

}  // namespace
}  // namespace dravo
