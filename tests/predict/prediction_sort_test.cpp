// Event ordering: the fast sort against the plain selection sort, the
// FirstIndex search and the local times.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "predict/event_order.h"
#include "support/selection_sort.h"

namespace dravo {
namespace {

// An event of `table` for star `star` (its name added to the table).
MinimumEvent Event(EventTable& table, double jd, std::string star) {
  MinimumEvent event;
  event.JD = jd;
  event.Star = table.AddName(std::move(star));
  return event;
}

EventTable TableOf(const std::vector<std::pair<double, std::string>>& slots) {
  EventTable table;
  for (const auto& [jd, star] : slots) table.events.push_back(Event(table, jd, star));
  return table;
}

std::vector<std::string> StarsOf(const EventTable& table) {
  std::vector<std::string> stars;
  for (const MinimumEvent& event : table.events) stars.push_back(table.StarName(event));
  return stars;
}

// The two sorts must leave every moved field in the same slot.
void ExpectSameOrder(const EventTable& expected, const EventTable& actual) {
  ASSERT_EQ(expected.EventCount(), actual.EventCount());
  for (std::size_t k = 1; k <= expected.EventCount(); ++k) {
    const MinimumEvent& e = expected.Slot(k);
    const MinimumEvent& a = actual.Slot(k);
    ASSERT_EQ(expected.StarName(e), actual.StarName(a)) << "slot " << k;
    ASSERT_EQ(std::bit_cast<uint64_t>(e.JD), std::bit_cast<uint64_t>(a.JD)) << "slot " << k;  // NaN too
    ASSERT_EQ(e.Azim, a.Azim) << "slot " << k;
    ASSERT_EQ(e.Alt, a.Alt) << "slot " << k;
    ASSERT_EQ(e.Type, a.Type) << "slot " << k;
    ASSERT_EQ(e.LocalYear, a.LocalYear) << "slot " << k;
  }
}

TEST(PredictionSort, ExchangesDecideTheOrderOfEqualTimes) {
  struct Case {
    const char* why;
    std::vector<std::pair<double, std::string>> slots;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the lowest slot wins a tie: B, A, C", {{5, "A"}, {3, "B"}, {5, "C"}}, {"B", "A", "C"}},
      {"the first exchange moves A past C", {{5, "A"}, {5, "C"}, {3, "B"}}, {"B", "C", "A"}},
      {"no events", {}, {}},
      {"one event", {{7, "A"}}, {"A"}},
      {"times above 9999999999 sort last, by the same rule",
       {{1e10, "A"}, {1e10, "B"}, {3, "C"}},
       {"C", "B", "A"}},
      {"9999999999 itself is an ordinary time",
       {{9999999999.0, "A"}, {1e300, "B"}, {2, "C"}, {9999999999.0, "D"}},
       {"C", "A", "D", "B"}},
      {"negative times and zeros", {{0, "A"}, {-1, "B"}, {-0.0, "C"}, {-1, "D"}},
       {"B", "D", "C", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EventTable fast = TableOf(c.slots);
    EventTable plain = TableOf(c.slots);
    SortEventsByTime(fast);
    SelectionSortEventsByTime(plain);
    EXPECT_EQ(StarsOf(fast), c.expected);
    EXPECT_EQ(StarsOf(plain), c.expected);
  }
}

TEST(PredictionSort, AgreesWithTheSelectionSortOnRandomTablesFullOfTies) {
  std::mt19937_64 random(20261222);
  // Few distinct times, so that ties are everywhere; some beyond 9999999999.
  const double times[] = {51000.25, 51000.5, 51001, 51001, 61000.125, -3, 9999999999.0, 1e10, 1e300};
  const std::size_t sizes[] = {2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 100, 257, 1000, 3000};
  for (std::size_t size : sizes) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("size " + std::to_string(size) + ", round " + std::to_string(round));
      // Some rounds use only two or three of the times.
      const std::size_t distinct = 2 + static_cast<std::size_t>(round) % std::size(times);
      std::uniform_int_distribution<std::size_t> pick(0, std::min(distinct, std::size(times)) - 1);
      EventTable plain;
      for (std::size_t k = 1; k <= size; ++k) {
        MinimumEvent event = Event(plain, times[pick(random)], "S" + std::to_string(k));
        event.Azim = static_cast<double>(k);
        event.Alt = -static_cast<double>(k);
        event.Type = k % 2 ? MinimumType::Primary : MinimumType::Secondary;
        event.LocalYear = static_cast<int16_t>(k);  // belongs to the slot
        plain.events.push_back(event);
      }
      EventTable fast = plain;
      SelectionSortEventsByTime(plain);
      SortEventsByTime(fast);
      ExpectSameOrder(plain, fast);
      for (std::size_t k = 1; k <= size; ++k) ASSERT_EQ(static_cast<std::size_t>(fast.Slot(k).LocalYear), k);
    }
  }
}

// Tables shaped as the search leaves them: one run of increasing times per
// star, the runs of copies of a star sharing their times exactly, runs that
// touch, and now and then a time out of order, a +infinity or a NaN. The
// fast sort merges the runs; the order of every tie must still be the
// selection sort's.
TEST(PredictionSort, AgreesWithTheSelectionSortOnRunsPerStar) {
  std::mt19937_64 random(6221);
  std::uniform_int_distribution<int> step(0, 40);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EventTable plain;
    const int stars = 1 + round % 17;
    const int copies = 1 + round % 4;
    for (int s = 0; s < stars; ++s) {
      std::vector<double> times;
      double t = 61000 + step(random) * 0.125;
      const int length = step(random);
      for (int k = 0; k < length; ++k) {
        times.push_back(t);
        t += step(random) * 0.125;  // 0 now and then: equal times in one run
      }
      if (round % 5 == 0 && !times.empty()) times[times.size() / 2] = 60000;
      if (round % 7 == 0) times.push_back(inf);
      if (round % 11 == 0) times.insert(times.begin(), nan);
      for (int c = 0; c < copies; ++c) {
        for (const double time : times) {
          MinimumEvent event = Event(plain, time, "S" + std::to_string(s) + "." + std::to_string(c));
          event.Azim = static_cast<double>(plain.EventCount());
          event.LocalYear = static_cast<int16_t>(plain.EventCount());  // belongs to the slot
          plain.events.push_back(event);
        }
      }
    }
    EventTable fast = plain;
    SelectionSortEventsByTime(plain);
    SortEventsByTime(fast);
    ExpectSameOrder(plain, fast);
    for (std::size_t k = 1; k <= fast.EventCount(); ++k) {
      ASSERT_EQ(static_cast<std::size_t>(fast.Slot(k).LocalYear), k - 1);
    }
  }
}

// Distinct finite times (the common case: different stars) need no
// following of the passes; one tie, an infinity or a NaN among them brings
// the passes back. Each against the selection sort.
TEST(PredictionSort, AgreesWithTheSelectionSortOnDistinctTimes) {
  std::mt19937_64 random(365);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::size_t size : {2, 3, 10, 257, 2000}) {
    for (const double odd : {0.0, 1.0, inf, nan}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", odd " + std::to_string(odd));
      std::vector<double> times;
      for (std::size_t k = 0; k < size; ++k) times.push_back(61000 + 0.001 * static_cast<double>(k));
      std::shuffle(times.begin(), times.end(), random);
      if (odd == 1.0) times[size / 2] = times[0];  // one tie
      if (odd != 0.0 && odd != 1.0) times[size / 2] = odd;
      EventTable plain;
      for (std::size_t k = 0; k < size; ++k) {
        MinimumEvent event = Event(plain, times[k], "S" + std::to_string(k));
        event.Azim = static_cast<double>(k);
        event.LocalYear = static_cast<int16_t>(k);  // belongs to the slot
        plain.events.push_back(event);
      }
      EventTable fast = plain, threaded = plain;
      SelectionSortEventsByTime(plain);
      SortEventsByTime(fast);
      ExpectSameOrder(plain, fast);
      SortEventsByTime(threaded, 4);
      ExpectSameOrder(plain, threaded);
      for (std::size_t k = 1; k <= size; ++k) ASSERT_EQ(static_cast<std::size_t>(fast.Slot(k).LocalYear), k - 1);
    }
  }
}

// In threads the keys are sorted in shares and the events copied into a
// new table: on tables too large for the selection sort, the same slots as
// the one-thread sort (itself checked against the selection sort above),
// local fields included. Runs per star with tied copies, as the search
// leaves them, and a shuffled table; a few +infinity and NaN times.
TEST(PredictionSort, ThreadsGiveTheSameOrderAsOneThread) {
  std::mt19937_64 random(515);
  std::uniform_int_distribution<int> step(0, 30);
  EventTable runs;
  for (int s = 0; s < 3000; ++s) {
    double t = 61000 + step(random) * 0.25;
    for (int k = 0; k < 100; ++k, t += step(random) * 0.25) {
      MinimumEvent event = Event(runs, t, "S" + std::to_string(s));
      event.LocalYear = static_cast<int16_t>(k);
      runs.events.push_back(event);
    }
  }
  runs.events[777].JD = std::numeric_limits<double>::infinity();
  runs.events[123456].JD = std::numeric_limits<double>::quiet_NaN();
  EventTable shuffled = runs;
  std::shuffle(shuffled.events.begin(), shuffled.events.end(), random);
  for (const EventTable* original : {&runs, &shuffled}) {
    EventTable one = *original;
    SortEventsByTime(one);
    for (const unsigned jobs : {2u, 3u, 8u, 0u}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs));
      EventTable many = *original;
      SortEventsByTime(many, jobs);
      ExpectSameOrder(one, many);
      for (std::size_t k = 1; k <= one.EventCount(); ++k) {
        ASSERT_EQ(one.Slot(k).LocalYear, many.Slot(k).LocalYear) << "slot " << k;
      }
    }
  }
}

TEST(PredictionSort, NotANumberIsNeverSelected) {
  // No search produces such a time; both sorts leave it behind every time
  // and agree on the rest.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EventTable plain = TableOf({{nan, "A"}, {4, "B"}, {inf, "C"}, {2, "D"}, {nan, "E"}, {1e10, "F"}});
  EventTable fast = plain;
  SelectionSortEventsByTime(plain);
  SortEventsByTime(fast);
  EXPECT_EQ(StarsOf(fast), StarsOf(plain));
  EXPECT_EQ(StarsOf(fast), (std::vector<std::string>{"D", "B", "F", "A", "E", "C"}));
}

TEST(PredictionSort, AMillionEventsComeOutInTimeOrder) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> day(0, 50000);  // many ties
  EventTable table;
  table.events.reserve(1'000'000);
  for (int k = 0; k < 1'000'000; ++k) {
    table.events.push_back(Event(table, 61000 + day(random) * 0.001, std::to_string(k)));
  }
  std::vector<std::string> before = StarsOf(table);
  SortEventsByTime(table);
  for (std::size_t k = 2; k <= table.EventCount(); ++k) {
    ASSERT_LE(table.Slot(k - 1).JD, table.Slot(k).JD) << "slot " << k;
  }
  std::vector<std::string> after = StarsOf(table);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
}

// A table of millions moves its events through a copy rather than in
// place: every event's moved fields together in their slot by time, the
// local fields left with their slots.
TEST(PredictionSort, MillionsOfEventsMoveWholeThroughTheCopy) {
  constexpr uint32_t kCount = 2'200'000;
  std::vector<uint32_t> rank(kCount);
  for (uint32_t k = 0; k < kCount; ++k) rank[k] = k;
  std::shuffle(rank.begin(), rank.end(), std::mt19937_64(11));
  EventTable table;
  table.events.resize(kCount);
  for (uint32_t k = 0; k < kCount; ++k) {
    MinimumEvent& e = table.events[k];
    e.JD = 61000 + rank[k] * 1e-5;  // distinct times: the order is the time order
    e.Star = rank[k];
    e.Azim = rank[k] * 0.5;
    e.Alt = -static_cast<double>(rank[k]);
    e.Type = rank[k] % 2 == 0 ? MinimumType::Primary : MinimumType::Secondary;
    e.LocalYear = static_cast<int16_t>(k % 30000);
  }
  SortEventsByTime(table);
  for (uint32_t k = 0; k < kCount; ++k) {
    const MinimumEvent& e = table.events[k];
    ASSERT_EQ(e.Star, k);
    ASSERT_EQ(e.JD, 61000 + k * 1e-5);
    ASSERT_EQ(e.Azim, k * 0.5);
    ASSERT_EQ(e.Alt, -static_cast<double>(k));
    ASSERT_EQ(e.Type, k % 2 == 0 ? MinimumType::Primary : MinimumType::Secondary);
    ASSERT_EQ(e.LocalYear, static_cast<int16_t>(k % 30000));
  }
}

TEST(PredictionFirstIndex, FirstEventAtOrAfterTheWindowStart) {
  struct Case {
    const char* why;
    std::vector<std::pair<double, std::string>> slots;
    std::size_t expected;
  };
  const double start = 61396.625;
  const Case cases[] = {
      {"no events: EventCount + 1", {}, 1},
      {"one event before the start", {{start - 0.4, "A"}}, 2},
      {"an event exactly at the start is the first",
       {{start - 0.5, "A"}, {start, "B"}, {start + 1, "C"}},
       2},
      {"every event before", {{start - 2, "A"}, {start - 1, "B"}}, 3},
      {"every event after", {{start + 0.001, "A"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FindFirstIndex(TableOf(c.slots), start), c.expected);
  }
}

TEST(PredictionLocalTimes, FilledFromFirstIndexOn) {
  EventTable table = TableOf({{51544.0, "before"}, {51545.0, "A"}, {51545.0, "B"}});
  FillLocalTimes(table, 2, 8);
  // Slot 1 lies before FirstIndex and gets nothing.
  EXPECT_EQ(table.Slot(1).LocalYear, 0);
  EXPECT_EQ(table.Slot(1).LocalSecond, 0.0f);
  // Noon UT at time zone 8 is held a hair below 04:00: 3:59:60, not carried.
  for (std::size_t k = 2; k <= 3; ++k) {
    const MinimumEvent& e = table.Slot(k);
    EXPECT_EQ(e.LocalYear, 2000);
    EXPECT_EQ(e.LocalMonth, 1);
    EXPECT_EQ(e.LocalDay, 1);
    EXPECT_EQ(e.LocalHour, 3);
    EXPECT_EQ(e.LocalMinute, 59);
    EXPECT_EQ(e.LocalSecond, 60.0f);
  }
  EventTable none;
  FillLocalTimes(none, FindFirstIndex(none, 0), 7);  // EventCount 0: nothing to do
  EXPECT_EQ(none.EventCount(), 0u);
}

// Each slot's local time on its own: in threads, slot ranges split anywhere,
// the same fields as in one thread.
TEST(PredictionLocalTimes, ThreadsFillTheSameFields) {
  std::mt19937_64 random(88);
  std::uniform_real_distribution<double> unit(0, 1);
  EventTable one;
  for (int k = 0; k < 40000; ++k) one.events.push_back(Event(one, 51000 + 4000 * unit(random), "S"));
  for (const unsigned jobs : {2u, 3u, 8u, 0u}) {
    for (const std::size_t first : {std::size_t{1}, std::size_t{7}, std::size_t{39999}, std::size_t{40001}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", first " + std::to_string(first));
      EventTable expected = one;
      EventTable actual = one;
      FillLocalTimes(expected, first, -5);
      FillLocalTimes(actual, first, -5, jobs);
      for (std::size_t k = 1; k <= one.EventCount(); ++k) {
        const MinimumEvent& e = expected.Slot(k);
        const MinimumEvent& a = actual.Slot(k);
        ASSERT_TRUE(e.LocalYear == a.LocalYear && e.LocalMonth == a.LocalMonth &&
                    e.LocalDay == a.LocalDay && e.LocalHour == a.LocalHour &&
                    e.LocalMinute == a.LocalMinute && e.LocalSecond == a.LocalSecond)
            << "slot " << k;
      }
    }
  }
}

}  // namespace
}  // namespace dravo
