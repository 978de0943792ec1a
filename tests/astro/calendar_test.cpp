// Calendar dates, the reduced Julian date scale and local date and time.

#include "astro/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dravo {
namespace {

ReducedJD Jd(int y, int mo, int d, int h = 0, int mi = 0, float s = 0) {
  int16_t year = static_cast<int16_t>(y);
  return CalendarToReducedJD(year, static_cast<int16_t>(mo), static_cast<int16_t>(d),
                             static_cast<int16_t>(h), static_cast<int16_t>(mi), s);
}

std::string Text(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

int DaysIn(int year, int month) {
  static const int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(static_cast<int16_t>(year)) ? 29 : kLength[month - 1];
}

TEST(CalendarToReducedJD, FixedPoints) {
  struct Row { const char* why; int y, mo, d, h; ReducedJD expected; };
  const Row rows[] = {
      {"2000 January 1, 0h", 2000, 1, 1, 0, 51544.5},
      {"1900 January 1, 0h", 1900, 1, 1, 0, 15020.5},
      {"1975 January 0 = 1974 December 31", 1975, 1, 0, 0, 42412.5},
      {"2000 January 1, noon", 2000, 1, 1, 12, 51545.0},
      {"day number 0, 1858 November 16, noon", 1858, 11, 16, 12, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(Jd(r.y, r.mo, r.d, r.h), r.expected);
  }
}

TEST(CalendarToReducedJD, YearBelowThousandIsWrittenBack) {
  struct Row { int16_t given, seen; };
  const Row rows[] = {{99, 1999}, {0, 1900}, {999, 2899}, {-5, 1895}, {1000, 1000}, {2024, 2024}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    int16_t year = r.given;
    const ReducedJD jd = CalendarToReducedJD(year, 6, 1, 0, 0, 0.0f);
    EXPECT_EQ(year, r.seen);
    EXPECT_EQ(jd, Jd(r.seen, 6, 1));
  }
}

TEST(CalendarToReducedJD, FieldsOutsideTheirRangeCountOn) {
  struct Row { const char* why; ReducedJD got, expected; };
  const Row rows[] = {
      {"day 0 of March in a leap year is February 29", Jd(2000, 3, 0), Jd(2000, 2, 29)},
      {"day 0 of March in a common year is February 28", Jd(2001, 3, 0), Jd(2001, 2, 28)},
      {"day 32 of January is February 1", Jd(2000, 1, 32), Jd(2000, 2, 1)},
      {"hour 28 is 04:00 of the next day", Jd(2000, 12, 31, 28), Jd(2001, 1, 1, 4)},
      {"minute 90 is 01:30", Jd(2010, 5, 5, 0, 90), Jd(2010, 5, 5, 1, 30)},
      {"month 13 is January of the next year", Jd(1999, 13, 1), Jd(2000, 1, 1)},
      {"month 0 is December of the previous year", Jd(2000, 0, 1), Jd(1999, 12, 1)},
      {"month 14 is February of the next year", Jd(1999, 14, 1), Jd(2000, 2, 1)},
      // Beyond 16 bits the month-and-day term is formed in 32 bits: the day
      // keeps counting on.
      {"day 32767 counts on", Jd(2000, 1, 32767), 51544.5 + 32766},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(r.got, r.expected);
  }
  // Seconds in single precision: 30 s is exactly representable.
  EXPECT_NEAR(Jd(2000, 1, 1, 0, 0, 30.0f), 51544.5 + 30.0 / 86400, 1e-11);  // one double rounding
}

TEST(IsLeapYear, GregorianRule) {
  struct Row { int16_t year; bool leap; };
  const Row rows[] = {{1900, false}, {2000, true}, {2004, true}, {2100, false}, {2023, false},
                      {1600, true},  {0, true},    {-4, true},   {-100, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.year);
    EXPECT_EQ(IsLeapYear(r.year), r.leap);
  }
}

TEST(ReducedJDToLocal, TruncatedHoursAndRoundedSeconds) {
  struct Row { const char* why; ReducedJD jd; int16_t zone; const char* expected; };
  const Row rows[] = {
      // Noon UT minus eight hours is held a hair below 04:00; hours and
      // minutes are cut, the seconds rounded, and 60 is not carried.
      {"zone 8 at noon UT", 51545.0, 8, "2000-01-01 03:59:60"},
      {"zone 13 at noon UT", 51545.0, 13, "1999-12-31 23:00:00"},
      {"Greenwich midnight", 51544.5, 0, "2000-01-01 00:00:00"},
      {"zone -10 at noon UT: 22:00 is held a hair below too", 51545.0, -10,
       "2000-01-01 21:59:60"},
      {"59.6 s past a minute gives second 60 of that minute", Jd(2001, 5, 6, 11, 59, 59.6f), 0,
       "2001-05-06 11:59:60"},
      {"leap day", Jd(2024, 2, 29, 18, 30, 15.0f), 0, "2024-02-29 18:30:15"},
      {"last day of a leap year", Jd(2000, 12, 31, 6, 0, 0), 0, "2000-12-31 06:00:00"},
      {"first local day that is handled correctly", Jd(1899, 1, 1, 0, 0, 0), 0,
       "1899-01-01 00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    EXPECT_EQ(Text(ReducedJDToLocal(r.jd, r.zone)), r.expected);
  }
}

// Every day from 1899 to 4000: the day numbers follow each other without a
// gap and each date comes back at four times of day; at 00:00:00 the time
// comes back as 0, 0, 0.
TEST(ReducedJDToLocal, RoundTripEveryDay1899To4000) {
  struct Time { int h, mi, s; };
  const Time times[] = {{0, 0, 0}, {6, 30, 15}, {12, 0, 0}, {23, 59, 59}};
  ReducedJD expectedMidnight = Jd(1899, 1, 1);
  int failures = 0;
  for (int y = 1899; y <= 4000 && failures < 10; ++y) {
    for (int mo = 1; mo <= 12; ++mo) {
      for (int d = 1; d <= DaysIn(y, mo); ++d) {
        const ReducedJD midnight = Jd(y, mo, d);
        if (midnight != expectedMidnight) {
          ADD_FAILURE() << y << "-" << mo << "-" << d << " gives " << midnight << ", not "
                        << expectedMidnight;
          ++failures;
        }
        expectedMidnight = midnight + 1;
        for (const Time& t : times) {
          const ReducedJD jd = Jd(y, mo, d, t.h, t.mi, static_cast<float>(t.s));
          const LocalDateTime got = ReducedJDToLocal(jd, 0);
          if (got.year != y || got.month != mo || got.day != d || got.hour != t.h ||
              got.minute != t.mi || got.second != t.s) {
            char want[64];
            std::snprintf(want, sizeof want, "%d-%02d-%02d %02d:%02d:%02d", y, mo, d, t.h, t.mi,
                          t.s);
            ADD_FAILURE() << "jd " << jd << ": " << Text(got) << " instead of " << want;
            ++failures;
          }
        }
      }
    }
  }
}

// The time zone moves UT, not the local date: a local 12:34:56 given as UT
// hour 12 + zone comes back as the same local date and time.
TEST(ReducedJDToLocal, RoundTripWithTimeZones) {
  const int16_t zones[] = {-12, -10, 1, 8, 13};
  int failures = 0;
  for (int y = 1899; y <= 2200 && failures < 10; y += 3) {
    for (int mo = 1; mo <= 12; ++mo) {
      for (int d = 1; d <= DaysIn(y, mo); d += 4) {
        for (int16_t zone : zones) {
          const ReducedJD jd = Jd(y, mo, d, 12 + zone, 34, 56.0f);
          const LocalDateTime got = ReducedJDToLocal(jd, zone);
          if (got.year != y || got.month != mo || got.day != d || got.hour != 12 ||
              got.minute != 34 || got.second != 56) {
            ADD_FAILURE() << y << "-" << mo << "-" << d << " zone " << zone << ": " << Text(got);
            ++failures;
          }
        }
      }
    }
  }
}

// Converting through one kept cache, as a listing does, gives exactly what a
// fresh conversion gives: instants in time order and out of order, on both
// sides of midnight and of 1899 January 1 (before which the cache keeps no
// day), and the clamped ends.
TEST(ReducedJDToLocal, KeptCacheAndBatchesChangeNoResult) {
  std::vector<ReducedJD> instants;
  for (ReducedJD jd = Jd(1898, 11, 1); jd < Jd(1899, 3, 1); jd += 0.173) instants.push_back(jd);
  for (ReducedJD jd = Jd(2026, 12, 20); jd < Jd(2027, 1, 20); jd += 0.0417) instants.push_back(jd);
  for (int y : {1900, 2000, 2024, 2100, 9999, 32767}) {
    const ReducedJD midnight = Jd(y, 3, 1);
    instants.push_back(std::nextafter(midnight, -DBL_MAX));
    instants.push_back(midnight);
    instants.push_back(std::nextafter(midnight, DBL_MAX));
    instants.push_back(Jd(y, 2, 28, 23, 59, 59.7f));
    instants.push_back(Jd(y, 12, 31, 23, 59, 59.5f));
  }
  instants.push_back(1e12);
  instants.push_back(-1e12);
  std::mt19937 random(11);
  std::vector<ReducedJD> shuffled = instants;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  instants.insert(instants.end(), shuffled.begin(), shuffled.end());

  instants.push_back(std::nan(""));

  // One at a time with the cache, and in batches (the times of day split
  // together): both as without the cache.
  for (int16_t zone : {int16_t{-10}, int16_t{0}, int16_t{7}}) {
    LocalDateCache cache, batchCache;
    std::vector<LocalDateTime> batched(instants.size());
    ReducedJDsToLocal(instants.data(), instants.size(), zone, batchCache, batched.data());
    int failures = 0;
    for (std::size_t k = 0; k < instants.size(); ++k) {
      const ReducedJD jd = instants[k];
      const std::string kept = Text(ReducedJDToLocal(jd, zone, cache));
      const std::string fresh = Text(ReducedJDToLocal(jd, zone));
      if ((kept != fresh || Text(batched[k]) != fresh) && ++failures < 10) {
        ADD_FAILURE() << "jd " << jd << " zone " << zone << ": " << kept << ", batched "
                      << Text(batched[k]) << " vs " << fresh;
      }
    }
  }
}

// Beyond 4000 the dates stay correct up to the last year a 16-bit year holds.
TEST(ReducedJDToLocal, SparseRoundTripTo32767) {
  int failures = 0;
  for (int y = 4000; y <= 32767 && failures < 10; y += 7) {
    for (int mo = 1; mo <= 12; ++mo) {
      const int d = (y + 5 * mo) % DaysIn(y, mo) + 1;
      const LocalDateTime t = ReducedJDToLocal(Jd(y, mo, d, 7, 8, 9.0f), 0);
      if (t.year != y || t.month != mo || t.day != d || t.hour != 7 || t.minute != 8 ||
          t.second != 9) {
        ADD_FAILURE() << y << "-" << mo << "-" << d << ": " << Text(t);
        ++failures;
      }
    }
  }
  EXPECT_EQ(Text(ReducedJDToLocal(Jd(32767, 12, 31, 12, 0, 0), 0)), "32767-12-31 12:00:00");
  EXPECT_EQ(Text(ReducedJDToLocal(Jd(32767, 2, 29, 1, 0, 30.0f), 0)),
            "32767-03-01 01:00:30");  // 32767 is a common year
}

// Instants outside 1000 January 1 .. 32767 December 31 23:59:59 (local) are
// taken as the nearer end of that span: no overflow, no undefined
// conversion, whatever the double.
TEST(ReducedJDToLocal, OutOfRangeInstantsSaturate) {
  struct Row { ReducedJD jd; int16_t zone; const char* expected; };
  const Row rows[] = {
      {1e12, 0, "32767-12-31 23:59:59"},       {-1e12, 0, "1000-01-01 00:00:00"},
      {1e300, -32768, "32767-12-31 23:59:59"}, {-1e300, 32767, "1000-01-01 00:00:00"},
      {DBL_MAX, 0, "32767-12-31 23:59:59"},    {-DBL_MAX, 0, "1000-01-01 00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.jd);
    EXPECT_EQ(Text(ReducedJDToLocal(r.jd, r.zone)), r.expected);
  }
}

// Before 1899 the single correction of the year estimate is not always
// enough; the fields still stay small and defined.
TEST(ReducedJDToLocal, BeforeEighteenNinetyNineFieldsStayBounded) {
  for (ReducedJD jd = Jd(1000, 1, 1); jd < Jd(1899, 1, 1); jd += 0.73) {
    const LocalDateTime t = ReducedJDToLocal(jd, 0);
    ASSERT_GE(t.year, 1000) << jd;
    ASSERT_LE(t.year, 1899) << jd;
    ASSERT_TRUE(t.month >= 1 && t.month <= 12) << jd;
    ASSERT_TRUE(t.day >= -400 && t.day <= 31) << jd;
    ASSERT_TRUE(t.hour > -24 && t.hour < 24) << jd;
    ASSERT_TRUE(t.minute > -60 && t.minute < 60) << jd;
    ASSERT_TRUE(t.second >= -60 && t.second <= 60) << jd;
  }
}

}  // namespace
}  // namespace dravo
