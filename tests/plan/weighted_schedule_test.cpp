// The weighted interval schedule against a brute force over every subset
// of small random nights, and the few shapes where a greedy rule fails.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "plan/weighted_schedule.h"

namespace dravo {
namespace {

bool Overlap(const ScheduleWindow& a, const ScheduleWindow& b) { return a.start < b.end && b.start < a.end; }

// The best total over every subset without two overlapping windows.
double BruteForceBest(const std::vector<ScheduleWindow>& w) {
  const std::size_t n = w.size();
  double best = 0;
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    double total = 0;
    bool fits = true;
    for (std::size_t i = 0; i < n && fits; ++i) {
      if (!(mask >> i & 1u)) continue;
      if (w[i].weight <= 0) fits = false;
      for (std::size_t j = i + 1; j < n && fits; ++j) {
        if ((mask >> j & 1u) && Overlap(w[i], w[j])) fits = false;
      }
      total += w[i].weight;
    }
    if (fits && total > best) best = total;
  }
  return best;
}

// The chosen windows: none overlapping, none worthless, summing to total.
void ExpectSound(const std::vector<ScheduleWindow>& w, const Schedule& s) {
  double sum = 0;
  for (std::size_t a = 0; a < s.chosen.size(); ++a) {
    EXPECT_GT(w[s.chosen[a]].weight, 0);
    sum += w[s.chosen[a]].weight;
    for (std::size_t b = a + 1; b < s.chosen.size(); ++b) EXPECT_FALSE(Overlap(w[s.chosen[a]], w[s.chosen[b]]));
  }
  EXPECT_NEAR(sum, s.total, 1e-12);
}

TEST(WeightedSchedule, EqualsTheBruteForceOnSmallRandomNights) {
  struct Sweep {
    std::size_t windows;
    double longest;    // hours
    bool zeroWeights;  // some windows worth nothing
    bool grid;         // starts and ends on whole hours: many touch and tie
  };
  const Sweep sweeps[] = {{1, 3, false, false},  {4, 2, false, false}, {8, 3, false, false},
                          {12, 4, false, false}, {12, 1, true, false}, {10, 3, false, true},
                          {14, 6, true, true}};
  std::mt19937 random(20261225);
  for (const Sweep& sweep : sweeps) {
    std::uniform_real_distribution<double> start(0, 12), length(0.05, sweep.longest), weight(0, 1);
    for (int night = 0; night < 200; ++night) {
      std::vector<ScheduleWindow> w;
      for (std::size_t k = 0; k < sweep.windows; ++k) {
        double s = start(random), e = s + length(random);
        if (sweep.grid) {
          s = static_cast<int>(s);
          e = s + 1 + static_cast<int>(e - s);
        }
        double v = sweep.grid ? static_cast<int>(weight(random) * 4) / 4.0 : weight(random);
        if (sweep.zeroWeights && k % 3 == 0) v = 0;
        w.push_back({s, e, v});
      }
      const Schedule s = BestSchedule(w);
      SCOPED_TRACE(::testing::Message() << sweep.windows << " windows, night " << night);
      ExpectSound(w, s);
      EXPECT_NEAR(s.total, BruteForceBest(w), 1e-12);
    }
  }
}

TEST(WeightedSchedule, BeatsTheGreedyRulesAndLetsTouchingWindowsBoth) {
  // The heaviest window loses to two that overlap it; the earliest end to a later heavy one.
  const std::vector<ScheduleWindow> heavy = {{0, 4, 1.0}, {0, 2, 0.6}, {2, 4, 0.6}};
  EXPECT_EQ(BestSchedule(heavy).chosen, (std::vector<std::size_t>{1, 2}));
  const std::vector<ScheduleWindow> early = {{0, 1, 0.2}, {0.5, 3, 0.9}};
  EXPECT_EQ(BestSchedule(early).chosen, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(BestSchedule({}).chosen.empty());
  EXPECT_TRUE(BestSchedule({{0, 1, 0}}).chosen.empty());
}

}  // namespace
}  // namespace dravo
