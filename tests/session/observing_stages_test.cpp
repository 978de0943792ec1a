// The observing calculation's stages on small result records.

#include "session/observing_stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

TEST(ObservingStages, FoundExtrasAreFoundByKeyInAnyOrder) {
  // The search's events in star order, an instant twice for one star and
  // type (the last extra stays, as a map assigned in turn keeps it), one
  // of no instant.
  struct Given {
    double jd;
    uint32_t star;
    MinimumType type;
  };
  const Given given[] = {{61397.7, 1, MinimumType::Primary},   {61397.9, 1, MinimumType::Secondary},
                         {61397.7, 0, MinimumType::Primary},   {61397.7, 0, MinimumType::Secondary},
                         {61397.7, 0, MinimumType::Primary},   {std::nan(""), 2, MinimumType::Primary},
                         {61396.1, 2, MinimumType::Secondary}};
  std::vector<MinimumEvent> events;
  std::vector<ObservingExtra> extras;
  for (const Given& g : given) {
    MinimumEvent e;
    e.JD = g.jd;
    e.Star = g.star;
    e.Type = g.type;
    events.push_back(e);
    ObservingExtra x;
    x.cycle = static_cast<double>(extras.size());  // which one was found
    extras.push_back(x);
  }
  const FoundExtras found(events, extras);
  ASSERT_FALSE(found.empty());
  struct Case {
    std::size_t event;  // asked by the key of given[event]
    double cycle;       // -1: none
  };
  // In time order, with a hint carried along, and then each on its own.
  const Case cases[] = {{6, 6}, {2, 4}, {4, 4}, {3, 3}, {0, 0}, {1, 1}, {5, -1}};
  std::size_t hint = 0;
  for (const bool hinted : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.event) + (hinted ? " hinted" : ""));
      const ObservingExtra* x = found.Find(KeyOf(events[c.event]), hinted ? &hint : nullptr);
      if (c.cycle < 0) {
        EXPECT_EQ(x, nullptr);
      } else {
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->cycle, c.cycle);
      }
    }
  }
  MinimumEvent absent;
  absent.JD = 61397.8;
  EXPECT_EQ(found.Find(KeyOf(absent), &hint), nullptr);
  EXPECT_TRUE(FoundExtras().empty());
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
