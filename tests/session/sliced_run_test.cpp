// The calculation in slices lists the whole calculation's minima with the
// same extras, local times and nights, in the same order (these stars have
// no minima of equal time), and stops at the star the whole one stops at.

#include "session/sliced_run.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/random_stars.h"

namespace dravo {
namespace {

ObservingInputs RandomInputs(std::size_t count, int nights) {
  std::mt19937_64 random(8128);
  ObservingInputs in;
  RunParameters& p = in.parameters;
  p.Year = 2026;
  p.Month = 3;
  p.Day = 20;
  p.Numdays = static_cast<int16_t>(nights);
  p.LongitudeDegrees = -14.42;
  p.LatitudeDegrees = 50.08;
  p.MaxSun = -10;
  p.MinStar = 20;
  for (std::size_t k = 0; k < count; ++k) in.stars.stars.push_back(testing::RandomSkyStar(random, k, 0.2, 100));
  in.moon = in.sky = in.nights = true;
  in.jobs = 3;
  return in;
}

// The listed minima of a run from its first in the window, with what the
// formats write of each.
struct Listed {
  MinimumEvent event;
  EventExtras extras;
  int offset = 0;
};

void AddListed(const ObservingRun& run, std::vector<Listed>& out) {
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    const MinimumEvent& e = run.table.Slot(k);
    if (!IsListedEvent(e, run.parameters.SecMin)) continue;
    out.push_back({e, run.extras[k - 1], run.offsetMinutes.empty() ? 0 : run.offsetMinutes[k - 1]});
    EXPECT_EQ(run.table.StarName(e), run.stars.stars[e.Star].Name);
  }
}

void ExpectSame(const Listed& a, const Listed& b) {
  EXPECT_EQ(a.event.JD, b.event.JD);
  EXPECT_EQ(a.event.Star, b.event.Star);
  EXPECT_EQ(a.event.Azim, b.event.Azim);
  EXPECT_EQ(a.event.Alt, b.event.Alt);
  EXPECT_EQ(a.event.LocalDay, b.event.LocalDay);
  EXPECT_EQ(a.event.LocalHour, b.event.LocalHour);
  EXPECT_EQ(a.event.LocalSecond, b.event.LocalSecond);
  EXPECT_EQ(a.offset, b.offset);
  ASSERT_EQ(a.extras.moon.has_value(), b.extras.moon.has_value());
  if (a.extras.moon) {
    EXPECT_EQ(a.extras.moon->altitude, b.extras.moon->altitude);
    EXPECT_EQ(a.extras.moon->distance, b.extras.moon->distance);
    EXPECT_EQ(a.extras.moon->illuminatedFraction, b.extras.moon->illuminatedFraction);
  }
  EXPECT_EQ(a.extras.hourAngle, b.extras.hourAngle);
  EXPECT_EQ(a.extras.airmass, b.extras.airmass);
}

TEST(SlicedRun, ListsTheWholeRunsMinimaInItsOrder) {
  struct Case {
    const char* zone;
    bool secondary, dropMoon;
  };
  for (const Case& c : {Case{"", false, false}, Case{"Europe/Prague", true, false}, Case{"", true, true}}) {
    SCOPED_TRACE(std::string(c.zone) + (c.secondary ? " secondary" : "") + (c.dropMoon ? " drop" : ""));
    ObservingInputs in = RandomInputs(400, 30);
    std::string error;
    in.zone = *c.zone != 0 ? *ZoneRule::Named(c.zone, error) : ZoneRule::WholeHours(-1);
    in.parameters.SecMin = c.secondary;
    in.dropMoonFlagged = c.dropMoon;
    const ObservingOutcome whole = RunObserving(in);
    ASSERT_TRUE(whole.ok);
    std::vector<Listed> expected, sliced;
    AddListed(whole.run, expected);
    ASSERT_GT(expected.size(), 1000u);

    SlicedRun run(in, 300);
    ASSERT_TRUE(run.Start());
    // The nights, the night in which the window ends among them.
    ASSERT_EQ(run.Run().nights.size(), whole.run.nights.size());
    EXPECT_EQ(run.Run().window.WindowEnd, whole.run.window.WindowEnd);
    while (run.Next()) AddListed(run.Run(), sliced);
    EXPECT_FALSE(run.Failed());
    EXPECT_GT(run.SlicesMade(), 8u);
    ASSERT_EQ(sliced.size(), expected.size());
    for (std::size_t k = 0; k < sliced.size(); ++k) {
      SCOPED_TRACE("minimum " + std::to_string(k));
      ExpectSame(sliced[k], expected[k]);
      if (HasFailure()) break;
    }
  }
}

// What a progress hears of the slices: the last night first (searched
// first for the headers), then nights in time order from the first, the
// last night again, and the minima counted from the window's start.
class HeardSlices final : public SearchProgress {
 public:
  struct Heard {
    std::size_t first, last, nights, before;
  };
  void Slice(std::size_t first, std::size_t last, std::size_t nights, std::size_t before) override {
    heard.push_back({first, last, nights, before});
  }
  void Update(std::size_t, std::size_t, std::size_t) override {}
  bool Cancelled() override { return false; }
  std::vector<Heard> heard;
};

TEST(SlicedRun, ItsProgressHearsEachSlicesNightsAndTheMinimaBefore) {
  ObservingInputs in = RandomInputs(200, 30);
  in.zone = ZoneRule::WholeHours(-1);
  HeardSlices progress;
  SlicedRun run(in, 300, &progress);
  ASSERT_TRUE(run.Start());
  while (run.Next()) {
  }
  ASSERT_FALSE(run.Failed());
  const std::vector<HeardSlices::Heard>& h = progress.heard;
  ASSERT_GT(h.size(), 4u);
  EXPECT_EQ(h.front().first, 30u);
  EXPECT_EQ(h.front().before, 0u);
  EXPECT_EQ(h[1].first, 1u);
  EXPECT_EQ(h.back().first, 30u);
  EXPECT_EQ(h.back().last, 30u);
  EXPECT_EQ(h[1].before, 0u);
  for (std::size_t k = 1; k < h.size(); ++k) {
    SCOPED_TRACE("slice " + std::to_string(k));
    EXPECT_EQ(h[k].nights, 30u);
    EXPECT_LE(h[k].first, h[k].last);
    if (k > 1) {
      EXPECT_GE(h[k].first, h[k - 1].last - 1);
      EXPECT_GT(h[k].before, h[k - 1].before);
    }
  }
}

TEST(SlicedRun, StopsAtTheStarTheWholeRunStopsAt) {
  ObservingInputs in = RandomInputs(50, 10);
  in.zone = ZoneRule::WholeHours(-1);
  in.stars.stars[17].Period = 0;
  in.stars.stars[30].Period = -2;
  SlicedRun run(in, 100);
  EXPECT_FALSE(run.Start());
  EXPECT_TRUE(run.Failed());
  EXPECT_EQ(run.Error().failure, SearchFailure::DivisionByZero);
  EXPECT_EQ(run.Error().record, 18u);
  EXPECT_FALSE(run.Next());
}

}  // namespace
}  // namespace dravo
