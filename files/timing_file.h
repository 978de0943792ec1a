#pragma once

// Times of minimum an observer has measured, in CSV whose first row names
// its columns. Columns are found by name as the catalogue reader finds them
// (case-insensitive words, any order, extra columns ignored):
//   star   star, name, id, object, star name
//   time   time, t, tmin, min, minimum, time of minimum, jd, hjd, bjd, mjd,
//          hmjd, bmjd, rjd; qualified by jd, hjd, bjd, mjd, rjd, tdb, tt,
//          utc, d, days or an origin such as 2450000 ("HJD-2450000")
//   type   type, min type, minimum type, kind: I or II (also 1/2, P/S,
//          pri/sec, primary/secondary)
//   scale  scale, time scale, timescale, frame: JD (geocentric UTC), HJD
//          (heliocentric UTC) or BJD (BJD_TDB); optional when the time
//          column's name says it ("HJD", "BJD_TDB", "time (JD)")
//   sigma  sigma, error, err, uncertainty, e time, time error: optional,
//          days unless qualified by min/minutes or s/seconds; empty or 0 is
//          no error given
// Times are full Julian dates or reduced ones as the catalogue's epochs
// are. Rows follow the catalogue reader's rules (blank rows skipped, UTF-8
// byte order mark dropped, RFC 4180 quoting). The words of every refusal
// are the message table's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_values.h"

namespace dravo {

// The time scale of a timing.
enum class TimingScale { Jd, Hjd, Bjd };

// One time of minimum.
struct MinimumTiming {
  std::string star;                // UTF-8, surrounding blanks removed
  double time = 0;                 // ReducedJD (JD - 2400000) on `scale`
  bool secondary = false;          // a type II minimum
  TimingScale scale = TimingScale::Jd;
  std::optional<double> sigmaDays; // the timing's error, days, > 0
  std::size_t row = 0;             // 1-based data row
  std::size_t line = 0;            // 1-based line on which the row begins
};

// Why a row was refused.
enum class TimingReason {
  None,
  Record,         // the row's quoting or field count: `detail` says which
  Value,          // a number or date that cannot be read: `detail` says why
  Empty,          // an empty field that must have a value
  NameNotText,    // a star name that is not UTF-8, or holds a control character
  NotAType,       // not I or II
  NotAScale,      // not JD, HJD or BJD_TDB
  NoScale,        // an empty scale, and the time column's name gives none
  ScaleDisagrees, // the scale column says another than the time column's name (`named`)
  NegativeSigma,  // an error below 0
};

// One row refused: where, which column (as the header writes it; empty for
// the whole row), the value (shortened, printable) and why.
struct TimingProblem {
  std::size_t row = 0;
  std::size_t line = 0;
  std::string column;
  std::string value;
  TimingReason kind = TimingReason::None;
  CatalogueReason detail = CatalogueReason::None;  // Record, Value
  TimingScale named = TimingScale::Jd;             // ScaleDisagrees
};

enum class TimingFailure {
  None,
  CannotOpen,       // systemReason says why
  TooLarge,         // beyond kTimingMaxBytes
  NoHeader,         // empty, or only blank lines
  BadHeader,        // the header row's quoting is broken (reason says how)
  NotRecognised,    // the first row names none of star, time, type
  MissingColumn,    // `column` is missing
  DuplicateColumn,  // `column` and `otherColumn` name the same value
  NoScale,          // no scale column and the time column's name gives none
  BadRow,           // strict: `problem` is the first refused row
};

struct TimingError {
  TimingFailure failure = TimingFailure::None;
  std::string column;
  std::string otherColumn;
  std::string systemReason;
  std::size_t line = 0;    // BadHeader, NotRecognised
  CatalogueReason fault = CatalogueReason::None;  // BadHeader
  TimingProblem problem;   // BadRow
};

// 64 MiB: far beyond any observer's list of timings.
inline constexpr std::size_t kTimingMaxBytes = std::size_t{64} << 20;

struct TimingResult {
  bool ok = false;  // false: `error` says why
  std::vector<MinimumTiming> timings;
  std::vector<TimingProblem> problems;  // the first 1000 refused rows
  std::size_t rowsRead = 0;
  std::size_t rowsSkipped = 0;
  TimingError error;
};

// Reads the timings held in `bytes`; with `strict` the first refused row
// fails the whole file.
TimingResult ReadTimingBytes(std::string_view bytes, bool strict = false);

// Reads the timings file at `path` (a regular file of at most
// kTimingMaxBytes).
TimingResult ReadTimingFile(const std::string& path, bool strict = false);

}  // namespace dravo
