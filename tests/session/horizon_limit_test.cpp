// The horizon as the star's limit: the stretches above a jagged horizon
// against a brute force of one-second samples, and the stage that drops
// the minima it hides and cuts their eclipses.

#include "session/horizon_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "astro/horizon.h"

namespace dravo {
namespace {

// Trees every 10 degrees: 25 degrees on the tops, 15 between, and a 50
// degree building from 150 to 170 degrees azimuth.
HorizonProfile Jagged() {
  std::vector<HorizonPoint> points;
  for (int az = 0; az < 360; az += 10) {
    if (az == 150) {
      points.push_back({150, 15});
      points.push_back({150, 50});
      points.push_back({170, 50});
      points.push_back({170, 15});
      continue;
    }
    if (az == 160) continue;
    points.push_back({static_cast<double>(az), 15});
    points.push_back({az + 5.0, 25});
  }
  return HorizonProfile(std::move(points));
}

bool AboveByHand(const HorizonProfile& h, double minStar, const ObservingSite& site, double ra, double dec,
                 double t) {
  const Horizontal p =
      EquatorialToHorizontal(site.latitudeDegrees, LocalSiderealTime(t, site.longitudeDegreesWest), ra, dec);
  return 90 - p.zenithDistance > std::max(minStar, h.AltitudeAt(p.azimuth));
}

TEST(HorizonLimit, StretchesAboveAJaggedHorizonMatchABruteForce) {
  const HorizonProfile h = Jagged();
  const ObservingSite site{50.0, -14.25};
  // A star rising in the east and crossing south low, and one near the
  // pole that never goes behind the trees.
  struct Case {
    double ra, dec, minStar;
  };
  for (const Case c : {Case{80, 5, 10}, Case{200, -10, 20}, Case{30, 80, 10}}) {
    const double t0 = 61397.5, t1 = 61398.0;
    const std::vector<TimeSpan> spans = SpansAboveHorizon(h, c.minStar, site, c.ra, c.dec, t0, t1);
    double byHand = 0;
    const int seconds = static_cast<int>((t1 - t0) * 86400);
    for (int s = 0; s < seconds; ++s) {
      if (AboveByHand(h, c.minStar, site, c.ra, c.dec, t0 + (s + 0.5) / 86400.0)) byHand += 1;
    }
    EXPECT_NEAR(TotalDays(spans) * 86400, byHand, 2.0 * static_cast<double>(spans.size() + 1)) << c.ra;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      EXPECT_LT(spans[k].begin, spans[k].end);
      EXPECT_TRUE(AboveByHand(h, c.minStar, site, c.ra, c.dec, spans[k].begin));
      EXPECT_TRUE(AboveByHand(h, c.minStar, site, c.ra, c.dec, spans[k].end));
      if (k > 0) {
        EXPECT_LT(spans[k - 1].end, spans[k].begin);
      }
    }
  }
  // The circumpolar star is clear of everything: one stretch, the ends exact.
  const auto clear = SpansAboveHorizon(h, 10, site, 30, 80, 61397.5, 61398.0);
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].begin, 61397.5);
  EXPECT_EQ(clear[0].end, 61398.0);
}

// One event at `alt` and `az` with an eclipse observable throughout [t0, t1].
ObservingRun RunWithEvent(double jd, double az, double alt, CoverageMode mode) {
  ObservingRun run;
  run.parameters.MinStar = 20;
  run.parameters.LatitudeDegrees = 50;
  run.parameters.LongitudeDegrees = -14.25;
  run.coverage = mode;
  StarEntry star;
  star.RaDegreesOfDate = 200;
  star.DecDegreesOfDate = -10;
  run.stars.stars.push_back(star);
  run.table.AddName("X Vir");
  MinimumEvent e;
  e.JD = jd;
  e.Azim = az;
  e.Alt = alt;
  run.table.events.push_back(e);
  run.extras.assign(1, EventExtras{});
  return run;
}

TEST(HorizonLimit, TheStageDropsWhatTheHorizonHidesAndCutsTheEclipse) {
  // A roof of 35 degrees to the south: a minimum at 25 degrees there goes,
  // one in the east stays, under MinStar 20.
  const HorizonProfile roof({{0, 0}, {135, 0}, {135, 35}, {225, 35}, {225, 0}});
  ObservingRun south = RunWithEvent(61397.9, 175, 25, CoverageMode::Mid);
  ApplyHorizon(south, roof);
  EXPECT_EQ(south.table.EventCount(), 0u);
  ObservingRun east = RunWithEvent(61397.9, 100, 25, CoverageMode::Mid);
  ApplyHorizon(east, roof);
  EXPECT_EQ(east.table.EventCount(), 1u);

  // An eclipse observable throughout at MinStar, part of it behind the
  // trees: whole drops it, any keeps it with the smaller fraction.
  const HorizonProfile h = Jagged();
  const ObservingSite site{50.0, -14.25};
  const double t0 = 61397.80, t1 = 61397.95, mid = (t0 + t1) / 2;
  const Horizontal at =
      EquatorialToHorizontal(50, LocalSiderealTime(mid, site.longitudeDegreesWest), 200, -10);
  for (const CoverageMode mode : {CoverageMode::Whole, CoverageMode::Any}) {
    ObservingRun run = RunWithEvent(mid, at.azimuth, 90 - at.zenithDistance, mode);
    EclipseCoverage c;
    c.ok = c.kept = c.observableAtMid = true;
    c.start = t0;
    c.end = t1;
    c.fraction = 1;
    c.SetIntervals({{t0, t1}});
    run.extras[0].coverage = c;
    const std::vector<TimeSpan> up = SpansAboveHorizon(h, 20, site, 200, -10, t0, t1);
    ASSERT_FALSE(up.empty());
    ASSERT_LT(TotalDays(up), t1 - t0);
    ApplyHorizon(run, h);
    if (mode == CoverageMode::Whole) {
      EXPECT_EQ(run.table.EventCount(), 0u);
      continue;
    }
    ASSERT_EQ(run.table.EventCount(), 1u);
    const EclipseCoverage& cut = *run.extras[0].coverage;
    EXPECT_NEAR(cut.fraction, TotalDays(up) / (t1 - t0), 1e-12);
    EXPECT_EQ(cut.observableBegin, up.front().begin);
    EXPECT_EQ(cut.observableEnd, up.back().end);
  }
}

}  // namespace
}  // namespace dravo
