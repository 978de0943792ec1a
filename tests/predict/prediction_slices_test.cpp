// Slices of the window searched alone keep between them exactly the
// minima of the whole window, each once and bit for bit: with cuts at
// random instants and at the very instants of minima (a minimum at a cut
// belongs to the slice that begins there), in one thread and in several.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "predict/predict_minima.h"
#include "support/random_stars.h"

namespace dravo {
namespace {

StarTable RandomStars(std::mt19937_64& random, std::size_t count) {
  StarTable stars;
  // 0.05 to 100 days: many minima a night, and some none in the window.
  for (std::size_t k = 0; k < count; ++k) stars.stars.push_back(testing::RandomSkyStar(random, k, 0.05, 2000));
  return stars;
}

using Key = std::tuple<uint32_t, double, int, double, double>;

std::vector<Key> KeysOf(const std::vector<MinimumEvent>& events) {
  std::vector<Key> keys;
  for (const MinimumEvent& e : events) keys.emplace_back(e.Star, e.JD, static_cast<int>(e.Type), e.Azim, e.Alt);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(PredictionSlices, SlicesKeepTheWholeWindowsMinimaEachOnce) {
  std::mt19937_64 random(5150);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SearchInputs in;
    in.Year = static_cast<int16_t>(2000 + random() % 50);
    in.Month = static_cast<int16_t>(1 + random() % 12);
    in.Day = static_cast<int16_t>(1 + random() % 28);
    in.TimeZone = static_cast<int16_t>(static_cast<int>(random() % 25) - 12);
    in.Numdays = static_cast<int16_t>(1 + random() % 40);
    in.LongitudeDegrees = -180 + 360 * unit(random);
    in.LatitudeDegrees = -70 + 140 * unit(random);
    in.MinStar = 20 * unit(random);
    in.MaxSun = -18 + 18 * unit(random);
    StarTable stars = RandomStars(random, 60);
    SearchInputs wholeIn = in;
    const PredictionResult whole = PredictMinima(wholeIn, stars);
    ASSERT_TRUE(whole.ok);
    ASSERT_GT(whole.table.EventCount(), 50u);

    // Cuts: random instants in the window and the instants of some minima.
    std::vector<double> cuts;
    for (int k = 0; k < 5; ++k) cuts.push_back(whole.window.WindowStart + unit(random) * in.Numdays);
    for (int k = 0; k < 5; ++k) cuts.push_back(whole.table.events[random() % whole.table.EventCount()].JD);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.insert(cuts.begin(), -std::numeric_limits<double>::infinity());
    cuts.push_back(std::numeric_limits<double>::infinity());

    for (const unsigned jobs : {1u, 3u}) {
      std::vector<MinimumEvent> joined;
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        SearchInputs slice = in;
        slice.KeepFrom = cuts[k];
        slice.KeepTo = cuts[k + 1];
        slice.LaterSlice = k > 0;
        const PredictionResult part = PredictMinimaInThreads(slice, stars, jobs);
        ASSERT_TRUE(part.ok);
        EXPECT_EQ(part.table.names.empty(), k > 0);
        for (const MinimumEvent& e : part.table.events) {
          EXPECT_GE(e.JD, cuts[k]);
          EXPECT_LT(e.JD, cuts[k + 1]);
          joined.push_back(e);
        }
      }
      EXPECT_EQ(KeysOf(joined), KeysOf(whole.table.events)) << jobs << " jobs";
    }
  }
}

}  // namespace
}  // namespace dravo
