// The result line's columns, the night number and the day names.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "predict/minimum_event.h"
#include "report/result_line.h"
#include "listing_fixture.h"

namespace dravo {
namespace {

using listing_test::MakeEvent;

TEST(BuildResultLine, ExampleNightColumnByColumn) {
  EventTable t;  // holds the events' names
  const MinimumEvent rz = MakeEvent(t, 51234.76543217812, "RZ Cas", 1999, 2, 24, 23, 22, 13, 47.81, 58.279);
  const MinimumEvent ai =
      MakeEvent(t, 51234.87857123, "AI Dra", 1999, 2, 25, 2, 5, 9, 301.46, 8.912, MinimumType::Secondary);
  const MinimumEvent tx = MakeEvent(t, 51234.90123456, "TX UMa", 1999, 2, 25, 2, 37, 47, 5.12, 31.93);
  EXPECT_EQ(BuildResultLine(t, rz, 3), " 51234.76543  RZ Cas      1999 Feb 24   23:22:13    47.8    58.2   I");
  EXPECT_EQ(BuildResultLine(t, ai, 3), " 51234.87857  AI Dra      1999 Feb 25    2: 5: 9   301.4    8.91   II");
  EXPECT_EQ(BuildResultLine(t, tx, 2), " 51234.90123  TX UMa      1999 Feb 25    2:37:47     5.1    31.9  I");
  // Columns as laid out: star at 15, year at 27, hour at 41, type at 68.
  const std::string line = BuildResultLine(t, rz, 3);
  EXPECT_EQ(line.substr(14, 6), "RZ Cas");
  EXPECT_EQ(line.substr(26, 4), "1999");
  EXPECT_EQ(line.substr(40, 2), "23");
  EXPECT_EQ(line.substr(67), "I");
}

TEST(BuildResultLine, AzimuthAndAltitudeAreCutNotRounded) {
  EventTable t;  // holds the events' names
  const struct {
    double azim;
    double alt;
    const char* tail;  // from column 49 to the end
    const char* why;
  } cases[] = {
      {47.81, 58.279, "    47.8    58.2   I", "two integer digits; altitude cut"},
      {301.46, 8.912, "   301.4    8.91   I", "three integer digits; one-digit altitude"},
      {5.12, -5.25, "     5.1   -5.25   I", "one integer digit; negative altitude"},
      {180, 45, "   180    45   I", "a whole azimuth gives six characters"},
      {0.5, 0.5, "     .5    .5   I", "no 0 before the point"},
      {-0.25, 89.99999, "    -.25    89.9   I", "negative azimuth takes the < 10 rule"},
      {99.99, 10, "    99.9    10   I", "just below 100: cut to five characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string line = BuildResultLine(t, MakeEvent(t, 51234.76543217812, "X", 1999, 2, 24, 1, 2, 3, c.azim, c.alt), 3);
    EXPECT_EQ(line.substr(48), c.tail);
  }
}

TEST(BuildResultLine, DateNumberCutToTwelveAndPaddedWithZeros) {
  EventTable t;  // holds the events' names
  const struct {
    double jd;
    const char* date;
    const char* why;
  } cases[] = {
      {51234.76543217812, " 51234.76543", "sixteen digits cut to twelve characters"},
      {51234.765438, " 51234.76543", "cut: 0.765438 does not round up"},
      {51234.7654, " 51234.76540", "11 characters: one zero"},
      {51234.765, " 51234.76500", "10 characters: two zeros"},
      {51234.76, " 51234.76000", "9 characters: three zeros"},
      {51234.7, " 51234.7", "8 characters: left alone"},
      {51234.5, " 51234.5", "8 characters: left alone"},
      {51234, " 51234", "whole day"},
      {-1234.5678901234, "-1234.567890", "negative date number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string line = BuildResultLine(t, MakeEvent(t, c.jd, "RZ Cas", 1999, 2, 24, 23, 22, 13, 47.81, 58.279), 3);
    EXPECT_EQ(line.substr(0, line.find("  RZ Cas")), c.date);
  }
}

TEST(BuildResultLine, NamesDatesAndClockFields) {
  EventTable t;  // holds the events' names
  // A name of 12 characters or more is neither padded nor cut.
  EXPECT_EQ(BuildResultLine(t, MakeEvent(t, 51234.5, "V1234 Sagittarii", 1999, 2, 24, 23, 22, 13, 47.81, 58.279), 3),
            " 51234.5  V1234 Sagittarii1999 Feb 24   23:22:13    47.8    58.2   I");
  EXPECT_EQ(BuildResultLine(t, MakeEvent(t, 51234.5, "ABCDEFGHIJKL", 1999, 2, 24, 23, 22, 13, 47.81, 58.279), 3)
                .substr(9, 18),
            " ABCDEFGHIJKL1999 ");
  // Blanks instead of leading zeros; second 60; a year of one digit keeps
  // its whole text; a month outside 1..12 cannot index past the table.
  EXPECT_EQ(BuildResultLine(t, MakeEvent(t, 51234.5, "X", 5, 13, 1, 0, 0, 60, 47.81, 58.279), 3),
            " 51234.5  X            5 ???  1    0: 0:60    47.8    58.2   I");
  EXPECT_EQ(BuildResultLine(t, MakeEvent(t, 51234.5, "X", 2024, 0, 31, 12, 59, 0, 47.81, 58.279), 3)
                .substr(21, 23),
            " 2024 ??? 31   12:59: 0");
  // 10000 and beyond: the last four characters of the year's text.
  EXPECT_EQ(BuildResultLine(t, MakeEvent(t, 51234.5, "X", 12345, 12, 1, 0, 0, 0, 1, 1), 3).substr(22, 8), "2345 Dec");
}

TEST(BuildResultLine, ControlBytesOfANameShowAsQuestionMarks) {
  const struct {
    std::string name;
    std::string column;  // the name column, padded to 12
    const char* why;
  } cases[] = {
      {"RZ Cas", "RZ Cas      ", "a plain name is unchanged"},
      {"\x82t\x82 \xE1", "\x82t\x82 \xE1       ", "code-page-437 letters stay"},
      {"AB\r\nCD", "AB??CD      ", "CR and LF"},
      {std::string("A\0B", 3), "A?B         ", "a zero byte"},
      {"\tX\x1b[2J\x7f", "?X?[2J?     ", "tab, escape and DEL"},
      {"\x1f\x20~", "? ~         ", "31 is a control byte; the blank and 126 are not"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EventTable table;
    const MinimumEvent event = MakeEvent(table, 51234.5, c.name, 1999, 2, 24, 23, 22, 13, 47.81, 58.279);
    EXPECT_EQ(BuildResultLine(table, event, 3),
              " 51234.5  " + c.column + "1999 Feb 24   23:22:13    47.8    58.2   I");
  }
}

TEST(NightNumber, LocalNoonToLocalNoon) {
  // Time zone 7: local noon is 19:00 UT, i.e. JD n + 7/24.
  EXPECT_EQ(NightNumber(51234.76543217812, 7), 51234);
  EXPECT_EQ(NightNumber(51234.90123456, 7), 51234);
  EXPECT_EQ(NightNumber(51235.2, 7), 51234);   // 09:48 local on Feb 25: still the night of the 24th
  EXPECT_EQ(NightNumber(51235.3, 7), 51235);   // 12:12 local: the next night has begun
  EXPECT_EQ(NightNumber(-0.5, 0), 0);          // trunc, toward zero
  EXPECT_EQ(NightNumber(1e300, 0), LLONG_MAX);  // no overflow
  EXPECT_EQ(NightNumber(-1e300, 0), LLONG_MIN + 1);
}

TEST(DayIndex, AlwaysZeroToSixAlsoForNegativeAndHugeJD) {
  EXPECT_EQ(DayIndex(0.0, 0), 0);     // 1858 Nov 16, a Tuesday
  EXPECT_EQ(DayIndex(-0.5, 0), 6);    // floor(-0.5) = -1: Monday
  EXPECT_EQ(DayIndex(-7.0, 0), 0);
  EXPECT_EQ(DayIndex(-8.25, 0), 5);
  for (double jd : {1e300, -1e300, 9.3e18, -9.3e18, 1e17 + 3}) {
    const int index = DayIndex(jd, 7);
    EXPECT_GE(index, 0) << jd;
    EXPECT_LE(index, 6) << jd;
  }
  EXPECT_EQ(DayIndex(std::numeric_limits<double>::quiet_NaN(), 0), 0);
  EXPECT_EQ(DayIndex(std::numeric_limits<double>::infinity(), 0), 0);
}

// Every night carries the weekday of the local date on which it begins,
// whatever the time zone and whenever in the night the events fall: the
// nights follow each other Tuesday, Wednesday, … without repeats.
TEST(NightLine, NamesFollowLocalDatesForEveryTimeZone) {
  for (int16_t timeZone : {int16_t{-10}, int16_t{0}, int16_t{8}}) {
    SCOPED_TRACE("time zone " + std::to_string(timeZone));
    // Night n begins at local noon of local date n, JD n + TimeZone / 24.
    // 51234 is 1999 Feb 24, a Wednesday.
    int previous = -1;
    for (int n = 51234; n < 51234 + 15; ++n) {
      const double localNoon = n + timeZone / 24.0;
      int nightIndex = -1;
      for (double hoursAfterNoon : {0.01, 6.0, 8.0, 11.9, 14.0, 18.0, 23.9}) {
        const double jd = localNoon + hoursAfterNoon / 24.0;
        EXPECT_EQ(NightNumber(jd, timeZone), n) << "hours after noon " << hoursAfterNoon;
        if (nightIndex < 0) nightIndex = DayIndex(jd, timeZone);
        EXPECT_EQ(DayIndex(jd, timeZone), nightIndex) << "one name per night";
      }
      EXPECT_EQ(nightIndex, n % 7);
      if (previous >= 0) {
        EXPECT_EQ(nightIndex, (previous + 1) % 7) << "consecutive nights";
      }
      previous = nightIndex;
    }
  }
  EXPECT_EQ(NightLine(51234.76543217812, 7), "Wednesday night --------------------------");
  EXPECT_EQ(NightLine(51234.76543217812 - 1, 7), "Tuesday night --------------------------");
  // East of Greenwich: 20:00 local at time zone -10 is 10:00 UT, before UT
  // noon, yet the night is that of the local date.
  EXPECT_EQ(NightLine(51234 - 10 / 24.0 + 8 / 24.0, -10), "Wednesday night --------------------------");
}

}  // namespace
}  // namespace dravo
