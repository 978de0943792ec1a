// The observing calculation's stages on small result records.

#include "session/observing_stages.h"

#include <gtest/gtest.h>

#include <string>

namespace dravo {
namespace {

// A record of four events at the given instants (slot k at k - 1), the
// first in the window at `firstIndex`, one star.
ObservingRun SmallRun(std::size_t firstIndex) {
  ObservingRun run;
  run.table.AddName("X Cas");
  for (const double jd : {61396.9, 61397.625, 61397.7, 61397.8}) {
    MinimumEvent e;
    e.JD = jd;
    run.table.events.push_back(e);
  }
  run.firstIndex = firstIndex;
  run.extras.assign(run.table.EventCount(), EventExtras{});
  return run;
}

TEST(ObservingStages, DropMoonFlaggedKeepsTheEventsBeforeTheWindowAndTheUnspoiled) {
  ObservingRun run = SmallRun(2);
  MoonAtMinimum flagged;
  flagged.flagged = true;
  run.extras[0].moon = flagged;  // before the window: kept
  run.extras[1].moon = flagged;  // dropped
  run.extras[2].moon = MoonAtMinimum{};
  DropMoonFlagged(run);
  ASSERT_EQ(run.table.EventCount(), 3u);
  ASSERT_EQ(run.extras.size(), 3u);
  EXPECT_EQ(run.table.Slot(1).JD, 61396.9);
  EXPECT_EQ(run.table.Slot(2).JD, 61397.7);  // the flagged 61397.625 went
  EXPECT_EQ(run.table.Slot(3).JD, 61397.8);
  EXPECT_EQ(run.firstIndex, 2u);
  EXPECT_TRUE(run.extras[0].moon->flagged);
}

TEST(ObservingStages, ZoneTimesFollowTheRuleOfTheZone) {
  // Whole hours: the dialogue's conversion, no offsets kept.
  ObservingRun whole = SmallRun(2);
  whole.zone = ZoneRule::WholeHours(7);
  whole.parameters.TimeZone = 7;
  FillZoneTimes(whole, 1);
  EXPECT_TRUE(whole.offsetMinutes.empty());
  EXPECT_EQ(whole.table.Slot(1).LocalHour, 0);  // before the window: untouched
  EXPECT_EQ(whole.table.Slot(2).LocalHour, 20);  // 03:00 UT is 20:00 at UT-7
  // A fractional offset: each event's offset kept, the report's zone the
  // whole hours at the window start.
  ObservingRun india = SmallRun(2);
  india.zone = *ZoneRule::Fixed(-5.5);
  india.window.WindowStart = 61397.5;
  FillZoneTimes(india, 1);
  ASSERT_EQ(india.offsetMinutes.size(), 4u);
  EXPECT_EQ(india.offsetMinutes[1], 330);
  EXPECT_EQ(india.table.Slot(2).LocalHour, 8);  // 03:00 UT is 08:30 at UT+5:30
  // 08:29:59.99...: the offset added as a fraction of a day, the seconds
  // rounded as the listing rounds them.
  EXPECT_EQ(india.table.Slot(2).LocalMinute * 60 + india.table.Slot(2).LocalSecond, 30 * 60);
  EXPECT_EQ(india.parameters.TimeZone, -6);
}

TEST(ObservingStages, ListedEventsArePrimariesAndTheSecondariesAskedFor) {
  MinimumEvent primary, secondary;
  secondary.Type = MinimumType::Secondary;
  EXPECT_TRUE(IsListedEvent(primary, false));
  EXPECT_FALSE(IsListedEvent(secondary, false));
  EXPECT_TRUE(IsListedEvent(secondary, true));
}

}  // namespace
}  // namespace dravo
