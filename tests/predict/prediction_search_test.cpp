// The minimum search: window, cycle range, type rule, strict visibility
// limits, and the Sun before 1975.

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
