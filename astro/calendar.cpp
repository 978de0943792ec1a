// Gregorian calendar dates and the reduced Julian date scale.
// Julian day number: the March-based integer formula of R. G. Tantzen,
// Algorithm 199, Comm. ACM 6 (1963) 444, with truncating integer divisions.

#include "astro/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "astro/numeric.h"

namespace dravo {

namespace {

using astro_detail::Store;

// Lengths of January..December in a common year.
constexpr int16_t kMonthLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from the Julian day number N (the JD of the date's noon) to the
// reduced scale at the date's 0h: half a day back, minus 2400000.
constexpr long double kReducedJDOffset = -2400000.5L;  // days

// Local instants handled by ReducedJDToLocal: 1000 January 1, 0h to
// 32767 December 31, 23:59:59 (local). 32767 is the last year a 16-bit year
// holds; below 1000 CalendarToReducedJD would read the year as year + 1900.
// An instant outside (or NaN) is first moved to the nearer end of the span.
// Dates from 1899 on come out correct; between 1000 and 1898 the single
// correction of the first year estimate can leave a date one year off, but
// every field stays small and defined.
ReducedJD EarliestLocal() {
  int16_t year = 1000;
  return CalendarToReducedJD(year, 1, 1, 0, 0, 0.0f);
}
ReducedJD LatestLocal() {
  int16_t year = 32767;
  return CalendarToReducedJD(year, 12, 31, 23, 59, 59.0f);
}

// Adding and taking away this power of two rounds a long double of smaller
// magnitude to a whole number: the sum's last place is 1 (a 64-bit
// significand), so the x87's own rounding to nearest, halves to even, does
// it, without the change of rounding mode that a floor needs (which stalls
// the x87 each time, at every one of the millions of seconds listed).
constexpr long double kUnitLastPlace = 0x1p63L;

// Round to the nearest integer, halves to the even neighbour.
long double RoundHalfEven(long double x) {
  if (std::fabs(x) < kUnitLastPlace / 2) {
    if (x > 0) return (x + kUnitLastPlace) - kUnitLastPlace;
    if (x == 0) return x;  // -0 stays -0, as below
    // A negative x rounds to the negative of |x| rounded, and to +0 (as
    // below) when that is 0.
    const long double magnitude = (kUnitLastPlace - x) - kUnitLastPlace;
    return magnitude == 0 ? 0.0L : -magnitude;
  }
  const long double below = std::floor(x);
  const long double rest = x - below;
  if (rest > 0.5L) return below + 1;
  if (rest < 0.5L) return below;
  return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

// A whole number to 16 bits: through double and the SSE conversion inside
// the 16-bit range (exact, no change of the x87 rounding mode), as the x87
// conversion stores it outside.
int16_t WholeToInt16(long double whole) {
  if (whole >= -32768 && whole <= 32767) {
    return static_cast<int16_t>(static_cast<int32_t>(static_cast<double>(whole)));
  }
  return static_cast<int16_t>(whole);
}

// Hours, minutes and seconds of fractions of a day f[0..count) (|f| < 1,
// count at most kLocalBatch), each step taken for all of them in turn: the
// steps of one fraction form a long chain of x87 operations and stores, and
// the chains of different fractions overlap. Each value is formed by the
// same operations either way.
void SplitDays(const double* f, std::size_t count, LocalDateTime* out) {
  double hours[kLocalBatch], minutes[kLocalBatch], rest[kLocalBatch];
  for (std::size_t k = 0; k < count; ++k) hours[k] = Store(static_cast<long double>(f[k]) * 24);
  for (std::size_t k = 0; k < count; ++k) {
    out[k].hour = static_cast<int16_t>(std::trunc(hours[k]));
    rest[k] = Store(static_cast<long double>(hours[k]) - out[k].hour);
  }
  for (std::size_t k = 0; k < count; ++k) minutes[k] = Store(static_cast<long double>(rest[k]) * 60);
  for (std::size_t k = 0; k < count; ++k) {
    out[k].minute = static_cast<int16_t>(std::trunc(minutes[k]));
    rest[k] = Store(static_cast<long double>(minutes[k]) - out[k].minute);
  }
  // Rounded, not carried: 59.6 s gives second 60 of the same minute.
  for (std::size_t k = 0; k < count; ++k) {
    out[k].second = WholeToInt16(RoundHalfEven(static_cast<long double>(rest[k]) * 60));
  }
}

// 1899 January 1, 0h: from here on the date ReducedJDToLocal finds is the
// calendar's own.
ReducedJD FirstCalendarDay() {
  int16_t year = 1899;
  static const ReducedJD first = CalendarToReducedJD(year, 1, 1, 0, 0, 0.0f);
  return first;
}

}  // namespace

bool IsLeapYear(int16_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

ReducedJD CalendarToReducedJD(int16_t& year, int16_t month, int16_t day, int16_t hour,
                              int16_t minute, float second) {
  // A two- or three-digit year is a year of the 1900s; the caller sees the
  // corrected year. Below 1000 the sum stays inside 16 bits (-32768 + 1900).
  if (year < 1000) year = static_cast<int16_t>(year + 1900);

  // The year counted from March: January and February belong to the year
  // before. Both results fit 16 bits for every 16-bit month and year >= -30868.
  int16_t mPrime, yPrime;
  if (month > 2) {
    mPrime = static_cast<int16_t>(month - 3);
    yPrime = year;
  } else {
    mPrime = static_cast<int16_t>(month + 9);
    yPrime = static_cast<int16_t>(year - 1);
  }

  // Hours of the day, one rounding to double.
  const double t = Store((static_cast<long double>(hour) + static_cast<long double>(minute) / 60) +
                         static_cast<long double>(second) / 3600);

  // Truncating division, remainder with the sign of y'.
  const int16_t c = static_cast<int16_t>(yPrime / 100);
  const int16_t r = static_cast<int16_t>(yPrime % 100);

  // The two products and their quarters in 32 bits. The month-and-day term
  // is a 16-bit quantity for every real date (at most 1685 / 5 + 31); it is
  // formed here in 32 bits so that a month or day far outside its range
  // (|month| above about 200, day above about 32,400) keeps counting on
  // instead of overflowing. Wherever 16 bits suffice the value is the same.
  const int32_t monthDay = (153 * int32_t{mPrime} + 2) / 5 + int32_t{day};
  const int32_t n = (146097 * int32_t{c}) / 4 + (1461 * int32_t{r}) / 4 + monthDay + 1721119;

  // t / 24 first, then the offset, then the day number; rounded once.
  return Store(static_cast<long double>(n) + (static_cast<long double>(t) / 24 + kReducedJDOffset));
}

ReducedJD LocalDateCache::DayStart(int16_t year, int16_t month, int16_t day) {
  for (const Entry& entry : entries_) {
    if (entry.year == year && entry.month == month && entry.day == day) return entry.start;
  }
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % kEntries;
  int16_t y = year;
  entry.start = CalendarToReducedJD(y, month, day, 0, 0, 0.0f);
  entry.year = year;  // year >= 1000: never the empty mark 0
  entry.month = month;
  entry.day = day;
  return entry.start;
}

LocalDateTime ReducedJDToLocal(ReducedJD jd, int16_t timeZone) {
  LocalDateCache cache;
  return ReducedJDToLocal(jd, timeZone, cache);
}

namespace {

// The year of the local instant `d` (reduced JD, inside the span of
// EarliestLocal .. LatestLocal), with the start of its January 1 in `jan1`.
int16_t YearOf(double d, LocalDateCache& cache, ReducedJD& jan1) {
  // First estimate of the year; inside the span it lies in 1000..32767.
  // (The limits below never act inside the span; they only keep the
  // conversion to 16 bits defined whatever happens to the arithmetic.)
  long double estimate = std::trunc((static_cast<long double>(d) - 15020.5L) / 365.25L) + 1900;
  if (estimate < 1000) estimate = 1000;
  if (estimate > 32767) estimate = 32767;
  int16_t year = static_cast<int16_t>(estimate);

  // One correction each way. The estimate is never below 1000 when d is at
  // or after 1000 January 1 (so year - 1 >= 1000), and never more than one
  // year low, so year + 1 <= 32767.
  jan1 = cache.DayStart(year, 1, 1);
  if (d < jan1) {
    year = static_cast<int16_t>(year - 1);
    jan1 = cache.DayStart(year, 1, 1);
  }
  const bool leap = IsLeapYear(year);
  if (static_cast<long double>(d) - jan1 >= (leap ? 366 : 365)) {
    year = static_cast<int16_t>(year + 1);
    jan1 = cache.DayStart(year, 1, 1);
  }
  return year;
}

// The month (1..12) of the local instant `d` in `year`, whose January 1
// starts at `jan1`: the first month whose end, summed on from `jan1` in
// stored days, lies after d.
int16_t MonthOf(double d, int16_t year, ReducedJD jan1) {
  const bool leapYear = IsLeapYear(year);
  double s = jan1;
  for (int16_t i = 2; i <= 12; ++i) {
    const int16_t length = (i - 1 == 2 && leapYear) ? 29 : kMonthLength[i - 1];
    s = Store(static_cast<long double>(s) + length);
    if (s > d) return static_cast<int16_t>(i - 1);
  }
  return 12;
}

// The local instant of jd (UT) on the same scale, moved into the span.
double LocalInstant(ReducedJD jd, int16_t timeZone) {
  double d = Store(static_cast<long double>(jd) - static_cast<long double>(timeZone) / 24);
  static const ReducedJD earliest = EarliestLocal();
  static const ReducedJD latest = LatestLocal();
  if (!(d >= earliest)) d = earliest;  // also NaN
  if (d > latest) d = latest;
  return d;
}

}  // namespace

ReducedJD LocalDateCache::DateOf(double d, LocalDateTime& out) {
  // The same local day as the last conversion: the same date.
  if (lastDay_.year != 0 && d >= lastDay_.start && d < lastDay_.start + 1) {
    out.year = lastDay_.year;
    out.month = lastDay_.month;
    out.day = lastDay_.day;
    return lastDay_.start;
  }

  ReducedJD j1 = 0;
  const int16_t year = YearOf(d, *this, j1);
  const int16_t month = MonthOf(d, year, j1);
  out.year = year;
  out.month = month;

  const ReducedJD j2 = DayStart(year, month, 1);
  // |d - j2| is below 400 days for every d in the span.
  out.day = static_cast<int16_t>(std::trunc(static_cast<long double>(d) - j2) + 1);

  const ReducedJD j3 = DayStart(year, month, out.day);
  if (j3 >= FirstCalendarDay() && d >= j3 && d < j3 + 1) {
    lastDay_ = {out.year, out.month, out.day, j3};
  }
  return j3;
}

LocalDateTime ReducedJDToLocal(ReducedJD jd, int16_t timeZone, LocalDateCache& cache) {
  const double d = LocalInstant(jd, timeZone);
  LocalDateTime out;
  const ReducedJD dayStart = cache.DateOf(d, out);
  const double f = Store(static_cast<long double>(d) - dayStart);  // fraction of the day, |f| < 1
  SplitDays(&f, 1, &out);
  return out;
}

void ReducedJDsToLocal(const ReducedJD* jd, std::size_t count, int16_t timeZone,
                       LocalDateCache& cache, LocalDateTime* out) {
  double f[kLocalBatch];
  for (std::size_t done = 0; done < count; done += kLocalBatch) {
    const std::size_t n = std::min(count - done, kLocalBatch);
    for (std::size_t k = 0; k < n; ++k) {
      const double d = LocalInstant(jd[done + k], timeZone);
      out[done + k] = LocalDateTime{};
      const ReducedJD dayStart = cache.DateOf(d, out[done + k]);
      f[k] = Store(static_cast<long double>(d) - dayStart);
    }
    SplitDays(f, n, out + done);
  }
}

}  // namespace dravo
