#pragma once

#include <cstddef>
#include <cstdint>

namespace dravo {

// An instant as Julian date minus 2400000, in days (2000 Jan 1, 0h UT is
// 51544.5). Not the modified Julian date: there is no extra half day.
using ReducedJD = double;

// CalendarToReducedJD: Gregorian date and clock time (UT) to a ReducedJD.
//   year   in/out: a year below 1000 becomes year + 1900, written back.
//   month, day, hour, minute: may lie outside their usual ranges; the result
//          counts on (hour 28 is 04:00 of the next day, day 0 the last day of
//          the previous month).
//   second single precision.
// Julian day number by the March-based integer formula of R. G. Tantzen,
// Algorithm 199 (Comm. ACM 6, 1963), then one rounding to double. The month-and-day term is
// formed in 32 bits, so a day or month far outside its range (day above
// about 32,400) keeps counting on instead of overflowing 16 bits.
ReducedJD CalendarToReducedJD(int16_t& year, int16_t month, int16_t day, int16_t hour,
                              int16_t minute, float second);

// Gregorian leap-year rule.
bool IsLeapYear(int16_t year);

// Local calendar date and clock time of an instant. All 16-bit integers;
// second is rounded, ties to even, and a rounded 60 is not carried.
struct LocalDateTime {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
};

// ReducedJDToLocal: a ReducedJD (UT) and the time zone (hours behind UT;
// local = UT - timeZone) to the local date and time. Correct for local dates
// from 1899 January 1 to 32767 December 31; defined (no overflow, no NaN) for
// every finite jd: a local instant before 1000 January 1, 0h or after
// 32767 December 31, 23:59:59 is taken as that end of the span (jd = 1e12
// gives 32767-12-31 23:59:59). Between 1000 and 1898 the date can be a year
// off near a year's end; the fields stay small (|hour| < 24 and so on).
LocalDateTime ReducedJDToLocal(ReducedJD jd, int16_t timeZone);

// The 0h instants of the last dates ReducedJDToLocal looked up, kept
// between calls. Converting many instants in time order (a listing) then
// mostly skips the date formula; every result is the same as without it.
class LocalDateCache {
 public:
  // CalendarToReducedJD(year, month, day, 0, 0, 0) for year >= 1000.
  ReducedJD DayStart(int16_t year, int16_t month, int16_t day);

 private:
  struct Entry {
    int16_t year = 0, month = 0, day = 0;  // year 0: empty
    ReducedJD start = 0;
  };
  // A conversion looks up a year start, a month start and a day start.
  static constexpr unsigned kEntries = 8;
  Entry entries_[kEntries];
  unsigned next_ = 0;  // the entry the next new date replaces

  // The local date of the last instant converted from 1899 on, where the
  // date found is the calendar's own: every instant of that day has it.
  Entry lastDay_;

  // The local date of the local instant d into `out` (year, month, day),
  // and the start of its day; the last day kept.
  ReducedJD DateOf(double d, LocalDateTime& out);
  friend LocalDateTime ReducedJDToLocal(ReducedJD, int16_t, LocalDateCache&);
  friend void ReducedJDsToLocal(const ReducedJD*, std::size_t, int16_t, LocalDateCache&,
                                LocalDateTime*);
};

// ReducedJDToLocal with the date lookups kept in `cache`.
LocalDateTime ReducedJDToLocal(ReducedJD jd, int16_t timeZone, LocalDateCache& cache);

// ReducedJDsToLocal: ReducedJDToLocal of jd[0..count) into out[0..count),
// the lookups kept in `cache`: the same fields, the times of day of every
// kLocalBatch instants split together, so that their chains of steps
// overlap.
inline constexpr std::size_t kLocalBatch = 16;
void ReducedJDsToLocal(const ReducedJD* jd, std::size_t count, int16_t timeZone,
                       LocalDateCache& cache, LocalDateTime* out);

}  // namespace dravo
