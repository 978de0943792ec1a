// The minimum search: window, cycle range, type rule, strict visibility
// limits, the stars it cannot search, and capacity.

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

// Limits that keep every candidate: no altitude is at or below -90 and no
// Sun at or above 90 here.
SearchInputs KeepEverything(SearchInputs in) {
  in.MinStar = -90;
  in.MaxSun = 90;
  return in;
}

// The hours are local evening plus the zone, counted from 0h UT of the given date, so they may
// pass 24: zone 7 gives hour 27 of 22 December, which is 03:00 UT on the 23rd. The inputs come in
// by value, so a year rewritten during the conversion does not reach the caller's copy.
double WindowStartOf(SearchInputs in) {
  return CalendarToReducedJD(in.Year, in.Month, in.Day, static_cast<int16_t>(in.TimeZone + 20),
                             0, 0.0f);
}

// The default position serves the tests that care about times alone. The coordinates of date are
// left unset here; the search fills them in from these sexagesimal values.
StarEntry Star(std::string name, double epoch, double period, double ra = 2.484515,
               double dec = 69.3803) {
  StarEntry star;
  star.Name = std::move(name);
  star.RaSexagesimal = ra;
  star.DecSexagesimal = dec;
  star.Epoch = epoch;
  star.Period = period;
  return star;
}

StarTable TableOf(std::vector<StarEntry> stars) {
  StarTable table;
  for (std::size_t k = 0; k < stars.size(); ++k) table.recordLines.push_back(k + 3);
  table.stars = std::move(stars);
  return table;
}

// Joins the types in slot order, for example "I,II,I", so that one comparison checks the number of
// minima, their kinds and their sequence.
std::string TypesOf(const EventTable& table) {
  std::string types;
  for (const MinimumEvent& e : table.events) {
    if (!types.empty()) types += ",";
    types += MinimumTypeText(e.Type);
  }
  return types;
}

TEST(PredictionWindow, StartsAt20LocalTimeAndCorrectsTheYear) {
  SearchInputs in = DefaultInputs();
  StarTable none;
  PredictionResult result = PredictMinima(in, none);
  ASSERT_TRUE(result.ok);
  // An empty star table is no failure: the search succeeds without events and still fills in the
  // window, which the rest of this test reads.
  EXPECT_EQ(result.table.EventCount(), 0u);
  // 2026-12-22 20:00 at 7 hours behind UT is 2026-12-23 03:00 UT.
  EXPECT_NEAR(result.window.WindowStart, 61397.625, 1e-9);  // 2026-12-23.0 UT is 61397.5
  EXPECT_EQ(result.window.WindowEnd, result.window.WindowStart + 7);
  int16_t year = 2026;
  const double janFirst = CalendarToReducedJD(year, 1, 1, 0, 0, 0.0f);
  // Exact equality holds only if the same steps are taken: the sum is formed in long double and
  // rounded to double once, at the end. With 1 January at 61041.5 the fraction is 356.125 /
  // 365.2421875, about 0.97504.
  EXPECT_EQ(result.window.DecimalYear,
            static_cast<double>(2026 + (static_cast<long double>(result.window.WindowStart) -
                                        janFirst) /
                                           365.2421875L));
  EXPECT_NEAR(result.window.DecimalYear, 2026.97504, 1e-5);  // 356.125 days into the year

  // A year below 1000 is read as a year of the 1900s, for the caller too.
  SearchInputs old = DefaultInputs();
  // The search writes the expanded year back into the inputs it was given, which is why this case
  // has its own copy and looks at it again after the call.
  old.Year = 99;
  PredictionResult oldResult = PredictMinima(old, none);
  EXPECT_EQ(old.Year, 1999);
  EXPECT_NEAR(oldResult.window.DecimalYear, 1999.97, 0.01);
}

TEST(PredictionWindow, TimeZone8StartsAt04UTOfTheNextDay) {
  SearchInputs in = DefaultInputs();
  in.TimeZone = 8;
  StarTable none;
  const PredictionResult result = PredictMinima(in, none);
  // Zone 0 turns the conversion to local time into a plain conversion to UT, so the date parts can
  // be compared with 20 + 8 = 28 hours, which is 04:00 on the next day.
  const LocalDateTime ut = ReducedJDToLocal(result.window.WindowStart, 0);
  EXPECT_EQ(ut.year, 2026);
  EXPECT_EQ(ut.month, 12);
  EXPECT_EQ(ut.day, 23);
  // 04:00:00, possibly held a hair below the hour (3:59:60).
  EXPECT_EQ(ut.hour * 3600 + ut.minute * 60 + ut.second, 4 * 3600);
  int16_t year = 2026;
  EXPECT_NEAR(result.window.WindowStart, CalendarToReducedJD(year, 12, 23, 4, 0, 0.0f), 1e-9);
}

TEST(PredictionSearch, PeriodOneFromTheWindowStartAlternatesIAndII) {
  SearchInputs in = KeepEverything(DefaultInputs());
  // Three days hold six half periods, and both ends count, which makes seven candidates. Those on
  // whole cycles are primary minima, those on half cycles secondary ones.
  in.Numdays = 3;
  const double start = WindowStartOf(in);
  StarTable stars = TableOf({Star("Unit", start, 1)});
  const PredictionResult result = PredictMinima(in, stars);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(TypesOf(result.table), "I,II,I,II,I,II,I");
  for (std::size_t k = 1; k <= result.table.EventCount(); ++k) {
    EXPECT_EQ(result.table.Slot(k).JD, start + 0.5 * static_cast<double>(k - 1));
    EXPECT_EQ(result.table.StarName(result.table.Slot(k)), "Unit");
  }
  EXPECT_EQ(result.table.Slot(7).JD, result.window.WindowEnd);  // the bound itself is a candidate
}

TEST(PredictionSearch, NumdaysZeroTestsOneCandidateAtOrBeforeTheStart) {
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 0;
  const double start = WindowStartOf(in);
  // With a window of one instant the cycle number is taken down to the nearest half cycle.
  // "Before" is 0.3 cycles past its epoch and falls back to cycle 0; "Secondary" is 0.7 past and
  // falls back to 0.5, a secondary minimum 0.2 days before the start.
  StarTable stars = TableOf({Star("At", start, 1), Star("Before", start - 0.3, 1),
                             Star("Secondary", start - 0.7, 1)});
  PredictionResult result = PredictMinima(in, stars);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.table.EventCount(), 3u);
  // No sort has run, so the slots follow the order of the stars in the table and not time: slot 2
  // is earlier than slot 3 and also earlier than slot 1.
  EXPECT_EQ(result.table.Slot(1).JD, start);
  EXPECT_EQ(result.table.Slot(2).JD, start - 0.3);
  EXPECT_EQ(result.table.Slot(3).JD, start - 0.7 + 0.5);
  EXPECT_EQ(TypesOf(result.table), "I,I,II");
}

TEST(PredictionSearch, MinimumHalfAPeriodBeforeTheStartIsKeptAndSkippedByFirstIndex) {
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 1;
  const double start = WindowStartOf(in);
  // Epoch just after the start: the first candidate is the secondary minimum
  // half a period earlier, 0.49 days before the window.
  StarTable stars = TableOf({Star("Early", start + 0.01, 1)});
  PredictionResult result = PredictMinima(in, stars);
  ASSERT_TRUE(result.ok);
  ASSERT_GE(result.table.EventCount(), 2u);
  EXPECT_LT(result.table.Slot(1).JD, start);
  // The start lies at cycle -0.01, which goes down to -0.5: start + 0.01 - 0.5 = start - 0.49.
  EXPECT_NEAR(result.table.Slot(1).JD, start - 0.49, 1e-9);
  EXPECT_EQ(result.table.Slot(1).Type, MinimumType::Secondary);
  // The index search relies on time order, so the sort comes first. Slot 1 lies before the window,
  // and the first index therefore points to slot 2.
  SortEventsByTime(result.table);
  EXPECT_EQ(FindFirstIndex(result.table, result.window.WindowStart), 2u);
}

TEST(PredictionSearch, NegativeCycleNumbersAndNegativePeriods) {
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 1;
  const double start = WindowStartOf(in);
  // An epoch 3.2 periods after the start: cycles -3.5, -3, -2.5.
  StarTable later = TableOf({Star("Later", start + 3.2, 1)});
  // The window runs from cycle -3.2 to -2.2, and both ends go down to a half cycle, -3.5 and -2.5.
  // Rounding toward zero instead would test -3, -2.5 and -2 and give "I,II,I".
  EXPECT_EQ(TypesOf(PredictMinima(in, later).table), "II,I,II");
  // A negative period would put the end cycle below the start cycle and
  // give no minimum without a word: refused, naming the star, for a week and
  // for a window of one instant alike.
  StarTable negative = TableOf({Star("Later", start + 3.2, 1), Star("Negative", start, -1),
                                Star("Negative2", start + 0.3, -2)});
  for (const int16_t days : {int16_t{1}, int16_t{0}}) {
    in.Numdays = days;
    const PredictionResult result = PredictMinima(in, negative);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.failure, SearchFailure::NegativePeriod);
    EXPECT_EQ(result.error.star, "Negative");
    EXPECT_EQ(result.error.record, 2u);
    EXPECT_EQ(result.error.value, -1);
  }
}

// The altitude of the star and of the Sun at one instant, as the search
// computes them.
struct Altitudes {
  double star = 0;
  double sun = 0;
};

// `prepared` must come from a table that has already been through PredictMinima, since its
// coordinates of date are read here. The steps have to match the search bit for bit: the results
// serve as limits and are compared for exact equality. Altitude is 90 degrees minus the zenith
// distance, and the Sun is taken at ecliptic latitude 0.
Altitudes AltitudesAt(const SearchInputs& in, const StarEntry& prepared, double t) {
  const double s = LocalSiderealTime(t, in.LongitudeDegrees);
  Altitudes a;
  a.star = 90 - EquatorialToHorizontal(in.LatitudeDegrees, s, prepared.RaDegreesOfDate,
                                       prepared.DecDegreesOfDate)
                    .zenithDistance;
  const EquatorialDegrees sun = EclipticToEquatorial(SunLongitude(t), 0);
  a.sun = 90 -
          EquatorialToHorizontal(in.LatitudeDegrees, s, sun.rightAscension, sun.declination)
              .zenithDistance;
  return a;
}

TEST(PredictionSearch, LimitsAreStrict) {
  SearchInputs in = KeepEverything(DefaultInputs());
  // One instant and an epoch right on it leave a single candidate at `start`, so the altitudes
  // computed for that moment are the ones the limits are tested against.
  in.Numdays = 0;
  const double start = WindowStartOf(in);
  StarTable stars = TableOf({Star("Edge", start, 1)});
  const PredictionResult all = PredictMinima(in, stars);
  ASSERT_EQ(all.table.EventCount(), 1u);
  const Altitudes at = AltitudesAt(in, stars.stars[0], start);
  EXPECT_EQ(all.table.Slot(1).Alt, at.star);

  struct Case {
    const char* why;
    double minStar;
    double maxSun;
    std::size_t events;
  };
  // Each pair moves one limit by a single representable double and leaves the other wide open, so
  // the event count changes through that limit alone. A comparison that let equality pass would
  // turn the 0 rows into 1.
  const Case cases[] = {
      {"star exactly at MinStar: rejected", at.star, 90, 0},
      {"star a hair above MinStar: kept", std::nextafter(at.star, -1000.0), 90, 1},
      {"Sun exactly at MaxSun: rejected", -90, at.sun, 0},
      {"Sun a hair below MaxSun: kept", -90, std::nextafter(at.sun, 1000.0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SearchInputs limited = in;
    limited.MinStar = c.minStar;
    limited.MaxSun = c.maxSun;
    EXPECT_EQ(PredictMinima(limited, stars).table.EventCount(), c.events);
  }
}

// Star file bytes: two headings, then the records.
std::string StarFileBytes(const std::string& records) {
  return "Variable stars\r\nName, RA, Dec, Epoch, Period\r\n" + records;
}

TEST(PredictionFailures, EachStopsTheCalculationWithAClearMessage) {
  struct Case {
    const char* why;
    std::string records;
    SearchFailure failure;
    std::string message;
  };
  const std::string good = "RZ Cas,2.484515,69.38030,52500.7779,1.1952499\r\n";
  // Some rows break more than one rule and thereby fix the order of the checks: the full Julian
  // date is reported ahead of the cycle range. The count 14000001 is 7 days / 0.000001 days, times
  // 2 for half cycles, plus 1 for the first candidate. A missing epoch puts the window about 12.3
  // million periods of 0.005 days away. With a period of 1e-320 the quotient, near 8.9e323,
  // exceeds the largest double and becomes infinite.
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
    // The reader accepts these records, an empty period or epoch included; refusing them is the
    // work of the search.
    ASSERT_TRUE(file.ok);
    // Fresh inputs for each case, because the search may write to the ones it receives.
    SearchInputs in = DefaultInputs();
    const PredictionResult result = PredictMinima(in, file.table);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.failure, c.failure);
    const std::string message = DescribeSearchError(result.error, "DravoLst.csv");
    EXPECT_EQ(message, c.message);
    EXPECT_LE(message.size(), 160u);  // two screen rows
  }
}

TEST(PredictionFailures, LongNamesAreCutToKeepTheMessageOnTwoRows) {
  SearchError error;
  error.failure = SearchFailure::CycleOutOfRange;
  error.star = std::string(60, 'N');
  error.record = 123456;
  error.line = 123458;
  const std::string message =
      DescribeSearchError(error, "/home/observer/a/rather/long/folder/MYSTARS.csv");
  EXPECT_LE(message.size(), 160u);
  // The name is shortened and ends in dots, while the record and line numbers, which the user
  // needs to find the star, stay whole.
  EXPECT_NE(message.find("NNNNNNNNNNNNNNNNNNNNN..."), std::string::npos);
  EXPECT_NE(message.find("record 123456, line 123458"), std::string::npos);

  error.line = 0;  // unknown line
  EXPECT_EQ(DescribeSearchError(SearchError{SearchFailure::DivisionByZero, "AB And", 3, 0, 0},
                                "DravoLst.csv"),
            "Star \"AB And\" (record 3 of DravoLst.csv): Division by zero - its period is 0.");
}

TEST(PredictionCapacity, TwoMillionEvents) {
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 50;
  const double start = WindowStartOf(in);
  std::vector<StarEntry> list;
  for (int k = 0; k < 21; ++k) {
    // Each star gives 50 days / 0.0005 days = 100,000 half cycles and so about 100,001 minima; 21
    // stars make some 2.1 million. The shift of 0.0001 days per star interleaves their times,
    // which gives the sort real merging to do.
    list.push_back(Star("S" + std::to_string(k), start + 0.0001 * k, 0.001, 1.0 + k, 10.0 + k));
  }
  StarTable stars = TableOf(list);
  PredictionResult result = PredictMinima(in, stars);
  ASSERT_TRUE(result.ok);
  EXPECT_GT(result.table.EventCount(), 2'000'000u);
  SortEventsByTime(result.table);
  // The order of these calls matters: the first index needs sorted events, and the local times are
  // filled from that index on.
  const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
  FillLocalTimes(result.table, first, in.TimeZone);
  for (std::size_t k = 2; k <= result.table.EventCount(); ++k) {
    ASSERT_LE(result.table.Slot(k - 1).JD, result.table.Slot(k).JD);
  }
  // Fifty days after the evening of 22 December 2026 is 10 February 2027, so the last event must
  // have crossed the year, with its local fields filled up to the final slot.
  const MinimumEvent& last = result.table.Slot(result.table.EventCount());
  EXPECT_EQ(last.LocalYear, 2027);
  EXPECT_EQ(last.LocalMonth, 2);
}

// The hook: called after each star and inside a long star, with counts that
// only grow; a search told to stop says so; one never told gives the same
// minima as a search without the hook.
TEST(PredictionProgress, ReportsCountsAndStopsWhenCancelled) {
  // Keeps the latest counts and checks on each call that neither goes backwards; equal counts are
  // allowed, since a star may add no minima. `stopAt` is the number of updates after which it asks
  // to stop, and 0 means never.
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
    bool Cancelled() override { return stopAt != 0 && calls >= stopAt; }
  };
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 40;
  const double start = WindowStartOf(in);
  // Three stars, the middle one of 160,000 candidates (two calls inside it).
  const StarTable stars = TableOf({Star("A", start, 1.1), Star("B", start, 0.0005), Star("C", start, 2.3)});

  // Each of the three runs gets its own copies of the table and inputs, since the search writes to
  // both; no run can then influence the next.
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
    ASSERT_EQ(with.table.Slot(k).JD, without.table.Slot(k).JD);
  }
  // One call after each of the three stars, plus one for each full block of candidates inside star
  // B: 40 days / 0.0005 days gives 160,000 half cycles. Stars A and C have fewer than a hundred
  // candidates and add no calls of their own.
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
  // The star named is the one in progress when the stop was seen, and the count below shows that
  // no further update follows the cancellation.
  EXPECT_EQ(cancelled.error.star, "B");
  EXPECT_EQ(stopping.calls, 3u);
}

// More minima in all than the limit: refused, naming the star at which the
// limit was passed, before the table grows much further. The limit follows
// the machine's memory; here it is set to the fewest any machine allows.
TEST(PredictionCapacity, MoreMinimaThanTheLimitAreRefused) {
  EXPECT_GE(MachineKeptMinima(), kFewestKeptMinima);
  EXPECT_LE(MachineKeptMinima(), kMostKeptMinima);
  SearchInputs in = KeepEverything(DefaultInputs());
  in.Numdays = 100;
  // Set by hand so that the star at which the search stops does not depend on the memory of the
  // machine running the test.
  in.MaxKeptMinima = kFewestKeptMinima;
  const double start = WindowStartOf(in);
  std::vector<StarEntry> list;
  for (int k = 0; k < 26; ++k) {
    list.push_back(Star("S" + std::to_string(k), start + 0.0001 * k, 0.0005, 1.0 + k, 10.0 + k));
  }
  StarTable stars = TableOf(list);
  const PredictionResult result = PredictMinima(in, stars);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.failure, SearchFailure::TooManyMinima);
  // After S23, 24 stars have given 9,600,024 minima, still under the limit; S24 brings the total
  // to 10,000,025. S25 is in the list to show that the search stops before its end.
  EXPECT_EQ(result.error.star, "S24");  // 25 stars of 400,001 minima pass 10,000,000
  EXPECT_EQ(result.error.limit, kFewestKeptMinima);
  // The table may run past the limit, but by no more than one progress block, so a star with very
  // many minima cannot fill the memory before it is refused.
  EXPECT_LE(result.table.EventCount(), kFewestKeptMinima + kProgressCandidates);
  EXPECT_EQ(DescribeSearchError(result.error, "DravoLst.csv"),
            "Star \"S24\" (record 25, line 27 of DravoLst.csv): Over 10,000,000 minima in all - "
            "ask for fewer nights or stars.");
}

// Before 1975 the Sun stands where it really is (it once stood 180 degrees
// away for half of every year): site 0 W, 50 N, zone 0, MaxSun -12,
// MinStar 20, one night, one candidate per star. Each star transits near
// its minimum, about 85 degrees up.
TEST(PredictionSearch, BeforeNineteenSeventyFiveTheSunIsOnTheRightSide) {
  // Hours count from 0h UT on the date of the evening and may exceed 23: 24 is the following
  // midnight and 36 the following noon, both inside the night's window from 20:00 to 20:00.
  struct Row {
    const char* why;
    int16_t year, month, day;            // the evening
    int16_t hour, minute; float second;  // UT of the minimum
    double ra;                           // HH.MMSS
    std::size_t listed;
  };
  const Row rows[] = {
      {"1960 Dec 22, midnight: the Sun 63 deg down, listed", 1960, 12, 21, 24, 0, 0, 6.0, 1},
      {"1960 Dec 22, noon: the Sun 16 deg up, not listed", 1960, 12, 21, 36, 0, 0, 18.0, 0},
      {"1967 Sep 2, 12:17:47: the Sun 48 deg up, not listed", 1967, 9, 1, 36, 17, 47, 12.0137,
       0},
      {"1967 Sep 2, 0:17:47: the Sun 40 deg down, listed", 1967, 9, 1, 24, 17, 47, 0.0137, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    SearchInputs in;
    in.Year = r.year;
    in.Month = r.month;
    in.Day = r.day;
    in.TimeZone = 0;
    in.Numdays = 1;
    in.LongitudeDegrees = 0;
    in.LatitudeDegrees = 50;
    in.MaxSun = -12;
    in.MinStar = 20;
    // A copy, because the conversion may change the year passed to it and the row is const.
    int16_t year = r.year;
    const double t = CalendarToReducedJD(year, r.month, r.day, r.hour, r.minute, r.second);
    // At latitude 50 a star of declination 45 transits at 90 - (50 - 45) = 85 degrees, far above
    // MinStar, so the Sun alone decides whether the minimum is listed.
    StarTable stars = TableOf({Star("S", t, 10, r.ra, 45)});
    const PredictionResult result = PredictMinima(in, stars);
    ASSERT_TRUE(result.ok);
    // The search also tests the secondary minimum half a period earlier.
    std::size_t atT = 0;
    // Cycle 0 reproduces the epoch exactly, so comparing with == is sound here. It leaves out the
    // secondary minimum at t - 5 days, whose visibility says nothing about this row.
    for (const MinimumEvent& e : result.table.events) atT += e.JD == t ? 1 : 0;
    EXPECT_EQ(atT, r.listed);
  }
}

}  // namespace
}  // namespace dravo
