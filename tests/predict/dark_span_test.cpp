// Observing windows: the crossings of a level and the dark part of a night,
// against the program's own altitudes sampled every second.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "predict/altitude_crossings.h"
#include "predict/dark_span.h"
#include "program_altitudes.h"

namespace dravo {
namespace {

using observing_test::December22;
using observing_test::kNaN;
using observing_test::kPi;
using observing_test::kSecond;
using observing_test::ProgramStar;
using observing_test::ProgramSun;

// ---------------------------------------------------------------------------
// Crossings of a level by an analytic curve with narrow excursions.

TEST(AltitudeCrossing, NarrowExcursionsBetweenSamplesAreFoundToATenthOfASecond) {
  // cos(2 pi (t - 0.31)) beyond +-cos(2 pi 0.001): excursions 0.002 day
  // (2.9 minutes) wide, centred 3.5 minutes from the nearest sample.
  const double width = 0.001;
  // About 0.99998: the curve lies beyond it only while t is within 0.001 day of a peak, so the
  // expected edges are exactly centre - width and centre + width.
  const double level = std::cos(2 * kPi * width);
  const AltitudeOfTime curve = [](double t) { return std::cos(2 * kPi * (t - 0.31)); };
  struct Row {
    const char* name;
    double level;
    LevelSide side;
    double centre;  // of the first excursion; one a day after it
  };
  // The curve is -1 half a day after each peak, at 0.31 + 0.5 = 0.81, so the same width fits the
  // dips once the level changes sign.
  const Row rows[] = {{"peaks above", level, LevelSide::Above, 0.31},
                      {"dips below", -level, LevelSide::Below, 0.81}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<TimeSpan> spans = SpansBeyondLevel(curve, 0, 3, row.level, row.side);
    // Peaks at 0.31, 1.31 and 2.31, or dips at 0.81, 1.81 and 2.81, lie inside 0 to 3. A missed
    // excursion stops the test here, before the loop pairs spans with centres by index.
    ASSERT_EQ(spans.size(), 3u);
    for (std::size_t k = 0; k < spans.size(); ++k) {
      const double centre = row.centre + static_cast<double>(k);
      EXPECT_NEAR(spans[k].begin, centre - width, 0.1 * kSecond);
      EXPECT_NEAR(spans[k].end, centre + width, 0.1 * kSecond);
    }
  }
}

TEST(AltitudeCrossing, UnusableIntervalsGiveNothingAndEndQuickly) {
  const AltitudeOfTime curve = [](double t) { return std::sin(t); };
  EXPECT_TRUE(SpansBeyondLevel(curve, kNaN, 1, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, kNaN, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 1, 0, 0, LevelSide::Above).empty());
  // The ends are finite and in order here; the length alone, 1e9 days, has to be turned down,
  // since sampling it would take far too long.
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, 1e9, 0, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(curve, 0, 1, kNaN, LevelSide::Above).empty());
  EXPECT_TRUE(SpansBeyondLevel(AltitudeOfTime{}, 0, 1, 0, LevelSide::Above).empty());
  // NaN compares false with every level, so it must not count as below. Asking for the Below side
  // catches a search that takes "not above" for below.
  EXPECT_TRUE(
      SpansBeyondLevel([](double) { return kNaN; }, 0, 1, 0, LevelSide::Below).empty());
  // A single instant: itself when the condition holds there.
  const std::vector<TimeSpan> instant = SpansBeyondLevel(curve, 1, 1, 0, LevelSide::Above);
  // sin(1) is about 0.84, above 0, so the instant qualifies and comes back as a span of zero
  // length with both ends exactly 1.
  ASSERT_EQ(instant.size(), 1u);
  EXPECT_EQ(instant[0].begin, 1);
  EXPECT_EQ(instant[0].end, 1);
}

// ---------------------------------------------------------------------------
// Dark span.

TEST(DarkSpan, CrossingsAgreeWithTheProgramsSunToASecond) {
  struct Row {
    const char* name;
    double latitude;
    // Hours added to local time to give UT, so zones east of Greenwich are negative: with -3,
    // local noon is 09 UT.
    int16_t month, day, timeZone;
    double level;
    DarkKind kind;
    // How many dark stretches the night holds. At 78 N with level -12 the Sun rises above the
    // level only around its culmination, near 11 UT. A night starting at 11 UT has that at its
    // ends and stays one stretch; one starting at 09 UT is cut in two.
    std::size_t stretches;
  };
  // Longitude 15 E throughout.
  const Row rows[] = {
      {"50 N, December, MaxSun -10", 50, 12, 22, -1, -10, DarkKind::Span, 1},
      {"50 N, December, sunset", 50, 12, 22, -1, 0, DarkKind::Span, 1},
      {"50 N, December, astronomical", 50, 12, 22, -1, -18, DarkKind::Span, 1},
      {"50 N, June, nautical", 50, 6, 21, -2, -12, DarkKind::Span, 1},
      {"50 N, June, astronomical twilight all night", 50, 6, 21, -2, -18, DarkKind::Never, 0},
      {"34 S, December, MaxSun -10", -33.9, 12, 22, -1, -10, DarkKind::Span, 1},
      {"78 N, December, polar night", 78, 12, 22, -1, 0, DarkKind::AllNight, 1},
      {"78 N, December, MaxSun -10", 78, 12, 22, -1, -10, DarkKind::AllNight, 1},
      {"78 N, December, Sun peaks at -11.4", 78, 12, 22, -1, -12, DarkKind::Span, 1},
      {"78 N, December, noon at 09 UT: dark at both ends", 78, 12, 22, -3, -12, DarkKind::Span,
       2},
      {"78 N, June, polar day", 78, 6, 21, -2, 0, DarkKind::Never, 0},
      {"78 N, June, MaxSun -10", 78, 6, 21, -2, -10, DarkKind::Never, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Longitudes count positive to the west, so 15 E is -15.
    const ObservingSite site{row.latitude, -15};
    const TimeSpan night = NightStartingOn(2026, row.month, row.day, row.timeZone);
    const auto sun = [&](double t) { return ProgramSun(t, site.latitudeDegrees, -15); };
    const DarkSpan span = FindDarkSpan(site, night, row.level);
    ASSERT_EQ(span.kind, row.kind);
    ASSERT_EQ(span.dark.size(), row.stretches);
    // With no dark stretch there is no begin or end to report, and both are NaN rather than a
    // bound of the night.
    if (row.kind == DarkKind::Never) {
      EXPECT_TRUE(std::isnan(span.below) && std::isnan(span.above));
    }
    if (row.kind == DarkKind::AllNight) {
      EXPECT_EQ(span.below, night.begin);
      EXPECT_EQ(span.above, night.end);
    }
    double longest = 0;
    for (const TimeSpan& dark : span.dark) {
      longest = std::max(longest, dark.Days());
      // On the dark side at both ends, on the bright side a second outside
      // (unless the night's bound ends the stretch).
      EXPECT_LT(sun(dark.begin), row.level);
      EXPECT_LT(sun(dark.end), row.level);
      // A stretch that starts with the night has no crossing there, and the Sun may well be below
      // the level a second earlier.
      if (dark.begin > night.begin) {
        EXPECT_GT(sun(dark.begin - kSecond), row.level);
      }
      if (dark.end < night.end) {
        EXPECT_GT(sun(dark.end + kSecond), row.level);
      }
    }
    // below and above describe the longest stretch, not the reach from the first to the last; the
    // two differ when the night has two stretches. Equality is exact because no rounding tolerance
    // is due between the same two ends.
    if (row.kind == DarkKind::Span) {
      EXPECT_EQ(span.above - span.below, longest);
    }
    // Nothing between the stretches is dark, nothing inside them bright:
    // the Sun sampled every minute of the night.
    std::size_t next = 0;
    // t only grows and the stretches are in time order, so next moves forward only and one pass
    // serves the whole night.
    for (double t = night.begin; t <= night.end; t += 60 * kSecond) {
      while (next < span.dark.size() && t > span.dark[next].end) ++next;
      // Both ends count as dark, matching the checks above that the Sun is below the level at the
      // ends themselves.
      const bool inDark = next < span.dark.size() && t >= span.dark[next].begin;
      EXPECT_EQ(sun(t) < row.level, inDark) << "at " << t;
    }
  }
}

TEST(DarkSpan, TheStretchesAreTheUnhintedSearchsBitForBit) {
  // The rate bound spares samples only: every night of a year at sites
  // from the equator to the poles, every level a night is asked for.
  const ObservingSite sites[] = {{0, 0},     {53.45, 122.5}, {-33.9, -18.4},
                                 {66.6, -25}, {-78, -166},    {89.9, 0}};
  const double levels[] = {-10, 0, -6, -12, -18, 5};
  for (const ObservingSite& site : sites) {
    // Every fifth night, 73 for each site; with six sites and six levels that makes 2628
    // comparisons.
    for (int day = 0; day < 365; day += 5) {
      const TimeSpan night = NightStartingOn(2026, 1, 1, 0);
      const TimeSpan shifted{night.begin + day, night.end + day};
      for (const double level : levels) {
        const DarkSpan found = FindDarkSpan(site, shifted, level);
        // No hints are passed, so this search runs without the rate bound and serves as the
        // reference.
        const std::vector<TimeSpan> plain = SpansBeyondLevel(
            [&site](ReducedJD t) { return SunAltitude(t, site); }, shifted.begin, shifted.end, level,
            LevelSide::Below);
        ASSERT_EQ(found.dark.size(), plain.size())
            << site.latitudeDegrees << " " << day << " " << level;
        for (std::size_t k = 0; k < plain.size(); ++k) {
          // Compared without a tolerance: a bound that moved an end even slightly would change
          // results, not just save samples.
          EXPECT_EQ(found.dark[k].begin, plain[k].begin);
          EXPECT_EQ(found.dark[k].end, plain[k].end);
        }
      }
    }
  }
}

TEST(DarkSpan, TwilightSpansNestInsideEachOther) {
  const ObservingSite site{50, -15};
  const std::array<DarkSpan, 4> spans = TwilightSpans(site, NightStartingOn(2026, 12, 22, -1));
  // Each level is compared with the one before it, so the spans must come from the highest level
  // to the lowest: the deeper darkness begins later and ends earlier. The first span's kind is not
  // asserted, but a NaN end in it would fail the comparisons.
  for (std::size_t k = 1; k < spans.size(); ++k) {
    SCOPED_TRACE(kTwilightLevels[k]);
    ASSERT_EQ(spans[k].kind, DarkKind::Span);
    EXPECT_GT(spans[k].below, spans[k - 1].below);
    EXPECT_LT(spans[k].above, spans[k - 1].above);
  }
}

TEST(DarkSpan, UnusableNightsAreRefused) {
  const ObservingSite site{50, -15};
  const TimeSpan night = NightStartingOn(2026, 12, 22, -1);
  struct Row {
    const char* name;
    ObservingSite site;
    TimeSpan night;
    double level;
  };
  // Each row spoils one input of an otherwise usable night at 50 N, so a refusal can come only
  // from that input.
  const Row rows[] = {
      {"NaN begin", site, {kNaN, night.end}, -10},
      {"end before begin", site, {night.end, night.begin}, -10},
      {"three days", site, {night.begin, night.begin + 3}, -10},
      {"NaN level", site, night, kNaN},
      {"NaN latitude", {kNaN, -15}, night, -10},
      {"infinite longitude", {50, std::numeric_limits<double>::infinity()}, night, -10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DarkSpan span = FindDarkSpan(row.site, row.night, row.level);
    // The kind is what tells a refused night from one that never gets dark: both have no stretches
    // and a NaN below.
    EXPECT_EQ(span.kind, DarkKind::Refused);
    EXPECT_TRUE(span.dark.empty());
    EXPECT_TRUE(std::isnan(span.below));
  }
}

}  // namespace
}  // namespace dravo
