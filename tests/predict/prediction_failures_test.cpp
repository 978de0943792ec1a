// The minimum search's refusals: the stars it cannot search, each with a
// clear message, its capacity of events, and its progress and stop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "astro/calendar.h"
#include "astro/horizon.h"
#include "astro/sexagesimal.h"
#include "astro/sun.h"
#include "messages/describe_failure.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"
#include "prediction_fixture.h"

namespace dravo {
namespace {

using prediction_test::DefaultInputs;
using prediction_test::KeepEverything;
using prediction_test::Star;
using prediction_test::TableOf;
using prediction_test::WindowStartOf;

// Two heading lines stand before the records, so record n is on line n + 2; the messages below
// count on it.
std::string StarFileBytes(const std::string& records) {
  return "Variable stars\r\nName, RA, Dec, Epoch, Period\r\n" + records;
}

// Each case takes the whole path from file bytes through the reader and the search to the message,
// so record and line numbers are tested along with the kind of failure.
TEST(PredictionFailures, EachStopsTheCalculationWithAClearMessage) {
  struct Case {
    const char* why;
    std::string records;
    SearchFailure failure;
    std::string message;
  };
  const std::string good = "RZ Cas,2.484515,69.38030,52500.7779,1.1952499\r\n";
  // Where the numbers come from: in Fast, 7 days hold 7,000,000 periods, so 14,000,000 half
  // cycles, and one more as both ends count. In NoEpoch, some 61,400 days since an epoch of 0 make
  // over 12 million periods of 0.005 days. In Tiny, thousands of days divided by 1e-320 overflow
  // to infinity.
  const Case cases[] = {
      {"an empty period reads as 0: no division happens",
       good + "XX Cyg,20.0301,41.59,52500,\r\n" + good, SearchFailure::DivisionByZero,
       "Star \"XX Cyg\" (record 2, line 4 of DravoLst.csv): Division by zero - its period is 0."},
      {"a full Julian date as epoch with a short period: told before the cycle range",
       "\"Full JD\",1.0,10.0,2459000.5,0.1\r\n", SearchFailure::FullJulianDate,
       "Star \"Full JD\" (record 1, line 3 of DravoLst.csv): its epoch 2459000.5 is a full Julian "
       "date; write JD - 2400000: 59000.5."},
      {"a full Julian date whose cycle count could step: told all the same",
       good + "\"bet Per, Algol\",3.081013,40.57204,2455528.105,2.867326\r\n", SearchFailure::FullJulianDate,
       "Star \"bet Per, Algol\" (record 2, line 4 of DravoLst.csv): its epoch 2455528.105 is a full "
       "Julian date; write JD - 2400000: 55528.105."},
      {"exactly 2400000, written with an exponent", "Edge,1.0,10.0,2.4e6,1.5\r\n", SearchFailure::FullJulianDate,
       "Star \"Edge\" (record 1, line 3 of DravoLst.csv): its epoch 2400000 is a full Julian date; "
       "write JD - 2400000: 0."},
      {"a negative period would give no minimum at all", good + "Back,1.0,10.0,52500,-2.5\r\n",
       SearchFailure::NegativePeriod,
       "Star \"Back\" (record 2, line 4 of DravoLst.csv): Negative period - its period -2.5 must be "
       "greater than 0."},
      {"a missing epoch read as 0 with a period of 7 minutes", good + "NoEpoch,1.0,10.0,,0.005\r\n",
       SearchFailure::CycleOutOfRange,
       "Star \"NoEpoch\" (record 2, line 4 of DravoLst.csv): Cycle count out of range - its "
       "epoch is too many periods away."},
      {"a period of 0.000001 days: 14 million half cycles in a week",
       "Fast,1.0,10.0,61397.625,0.000001\r\n", SearchFailure::TooManyCandidates,
       "Star \"Fast\" (record 1, line 3 of DravoLst.csv): Too many minima to test - its period "
       "is too short (14000001, at most 10000000)."},
      {"a period so small that the cycle count is not finite",
       "Tiny,1.0,10.0,52500,1e-320\r\n", SearchFailure::CycleOutOfRange,
       "Star \"Tiny\" (record 1, line 3 of DravoLst.csv): Cycle count out of range - its "
       "epoch is too many periods away."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StarFileResult file = ReadStarBytes(StarFileBytes(c.records), "DravoLst.csv");
    // The reader has to accept these records; refusing them is the search's part.
    ASSERT_TRUE(file.ok);
    // Made anew for each case, since PredictMinima takes its inputs by non-const reference.
    SearchInputs in = DefaultInputs();
    const PredictionResult result = PredictMinima(in, file.table);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.failure, c.failure);
    const std::string message = DescribeSearchError(result.error, "DravoLst.csv");
    EXPECT_EQ(message, c.message);
    EXPECT_LE(message.size(), 160u);  // two screen rows
  }
}

// A long name and a long path together, with six-digit record and line numbers, so that cutting
// only one of them might not be enough.
TEST(PredictionFailures, LongNamesAreCutToKeepTheMessageOnTwoRows) {
  SearchError error;
  error.failure = SearchFailure::CycleOutOfRange;
  error.star = std::string(60, 'N');
  error.record = 123456;
  error.line = 123458;
  const std::string message =
      DescribeSearchError(error, "/home/observer/a/rather/long/folder/MYSTARS.csv");
  EXPECT_LE(message.size(), 160u);
  // The find would also match a longer run of N before the dots; the size limit above is what
  // bounds the whole.
  EXPECT_NE(message.find("NNNNNNNNNNNNNNNNNNNNN..."), std::string::npos);
  EXPECT_NE(message.find("record 123456, line 123458"), std::string::npos);

  error.line = 0;  // unknown line
  EXPECT_EQ(DescribeSearchError(SearchError{SearchFailure::DivisionByZero, "AB And", 3, 0, 0},
                                "DravoLst.csv"),
            "Star \"AB And\" (record 3 of DravoLst.csv): Division by zero - its period is 0.");
}

// Half cycles of 0.0005 days over 50 days give about 100,000 minima a star, so 21 stars give about
// 2.1 million.
TEST(PredictionCapacity, TwoMillionEvents) {
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 50;
  const double start = WindowStartOf(in);
  std::vector<StarEntry> list;
  for (int k = 0; k < 21; ++k) {
    // Epochs 0.0001 days apart interleave the stars' minima, so the table, filled star by star, is
    // out of time order until it is sorted.
    list.push_back(Star("S" + std::to_string(k), start + 0.0001 * k, 0.001, 1.0 + k, 10.0 + k));
  }
  StarTable stars = TableOf(list);
  PredictionResult result = PredictMinima(in, stars);
  ASSERT_TRUE(result.ok);
  EXPECT_GT(result.table.EventCount(), 2'000'000u);
  // The order matters: the first index is looked up in the sorted table, and the local times are
  // then filled from that index on.
  SortEventsByTime(result.table);
  const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
  FillLocalTimes(result.table, first, in.TimeZone);
  // Slots count from 1, so the loop starts at 2 to compare each event with the one before it and
  // ends on EventCount() itself.
  for (std::size_t k = 2; k <= result.table.EventCount(); ++k) {
    ASSERT_LE(result.table.Slot(k - 1).JD, result.table.Slot(k).JD);
  }
  // The latest event of the sorted table, so its date shows that the local times were filled right
  // to the end.
  const MinimumEvent& last = result.table.Slot(result.table.EventCount());
  EXPECT_EQ(last.LocalYear, 2027);
  EXPECT_EQ(last.LocalMonth, 2);
}

// The hook: called after each star and inside a long star, with counts that
// only grow; a search told to stop says so; one never told gives the same
// minima as a search without the hook.
TEST(PredictionProgress, ReportsCountsAndStopsWhenCancelled) {
  // Counts the calls and checks at each one that neither count has gone back. A stopAt of 0 never
  // cancels.
  struct Recorder final : SearchProgress {
    std::size_t calls = 0, lastStars = 0, lastMinima = 0, total = 0, stopAt = 0;
    void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) override {
      EXPECT_GE(starsDone, lastStars);
      EXPECT_GE(minimaFound, lastMinima);
      ++calls;
      lastStars = starsDone;
      lastMinima = minimaFound;
      total = starsTotal;
    }
    // Only Update moves calls on, so the answer turns true once the call numbered stopAt has been
    // made, and stays true.
    bool Cancelled() override { return stopAt != 0 && calls >= stopAt; }
  };
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 40;
  const double start = WindowStartOf(in);
  // Three stars, the middle one of 160,000 candidates (two calls inside it).
  const StarTable stars = TableOf({Star("A", start, 1.1), Star("B", start, 0.0005), Star("C", start, 2.3)});

  // Each run gets its own copies of stars and inputs, because PredictMinima may change both and a
  // later run must not start from altered data.
  StarTable plain = stars;
  SearchInputs plainInputs = in;
  const PredictionResult without = PredictMinima(plainInputs, plain);
  ASSERT_TRUE(without.ok);

  Recorder watching;
  StarTable watched = stars;
  SearchInputs watchedInputs = in;
  const PredictionResult with = PredictMinima(watchedInputs, watched, &watching);
  ASSERT_TRUE(with.ok);
  ASSERT_EQ(with.table.EventCount(), without.table.EventCount());
  for (std::size_t k = 1; k <= with.table.EventCount(); ++k) {
    // Exact equality is meant: watching the search must not alter a single bit of a time.
    ASSERT_EQ(with.table.Slot(k).JD, without.table.Slot(k).JD);
  }
  // One call after each of the three stars, and one inside B for each full kProgressCandidates of
  // its candidates. A and C have fewer than 80 candidates each, too few to add a call.
  EXPECT_EQ(watching.calls, 3u + 160'000 / kProgressCandidates);
  EXPECT_EQ(watching.total, 3u);
  EXPECT_EQ(watching.lastStars, 3u);
  EXPECT_EQ(watching.lastMinima, with.table.EventCount());

  Recorder stopping;
  stopping.stopAt = 3;  // the second call inside star B (the first is after A)
  StarTable stopped = stars;
  SearchInputs stoppedInputs = in;
  const PredictionResult cancelled = PredictMinima(stoppedInputs, stopped, &stopping);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(cancelled.error.failure, SearchFailure::Cancelled);
  EXPECT_EQ(cancelled.error.star, "B");
  // Still 3, so no further report follows once the search has been told to stop.
  EXPECT_EQ(stopping.calls, 3u);
}

// More minima in all than the limit: refused, naming the star at which the
// limit was passed, before the table grows much further. The limit follows
// the machine's memory; here it is set to the fewest any machine allows.
TEST(PredictionCapacity, MoreMinimaThanTheLimitAreRefused) {
  // The limits depend on the machine running the test, so only their bounds can be checked.
  EXPECT_GE(MachineKeptMinima(), kFewestKeptMinima);
  EXPECT_LE(MachineKeptMinima(), kMostKeptMinima);
  // The observers' search keeps more bytes with each minimum, so fewer.
  EXPECT_GE(MachineObservingKeptMinima(), kFewestKeptMinima);
  EXPECT_LE(MachineObservingKeptMinima(), MachineKeptMinima());
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 100;
  // Set by hand so that the star at which the limit is passed is the same on every machine.
  in.MaxKeptMinima = kFewestKeptMinima;
  const double start = WindowStartOf(in);
  std::vector<StarEntry> list;
  // With 100 days and half cycles of 0.00025 days, 24 stars hold 9,600,024 minima, still under the
  // limit, and the 25th passes it. The 26th is there so that the failing star is not simply the
  // last one.
  for (int k = 0; k < 26; ++k) {
    list.push_back(Star("S" + std::to_string(k), start + 0.0001 * k, 0.0005, 1.0 + k, 10.0 + k));
  }
  StarTable stars = TableOf(list);
  const PredictionResult result = PredictMinima(in, stars);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.failure, SearchFailure::TooManyMinima);
  EXPECT_EQ(result.error.star, "S24");  // 25 stars of 400,001 minima pass 10,000,000
  EXPECT_EQ(result.error.limit, kFewestKeptMinima);
  // The table may run past the limit by up to kProgressCandidates events, so the search need not
  // test the limit at every single minimum.
  EXPECT_LE(result.table.EventCount(), kFewestKeptMinima + kProgressCandidates);
  EXPECT_EQ(DescribeSearchError(result.error, "DravoLst.csv"),
            "Star \"S24\" (record 25, line 27 of DravoLst.csv): Over 10,000,000 minima in all - "
            "ask for fewer nights or stars.");
}

}  // namespace
}  // namespace dravo
