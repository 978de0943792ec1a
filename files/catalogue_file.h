#pragma once

// A forgiving reader for star catalogues an observer exports from elsewhere:
// CSV (RFC 4180 quoting, comma separator) whose first row names its
// columns. The legacy star file (ReadStarFile) keeps its own rules; this
// reader is separate.
//
// Columns are found by name, in any order; extra columns are ignored. A
// name is compared case-insensitively as words: every run of characters
// other than ASCII letters and digits splits words, so "RA (h)", "ra_h" and
// "RA h" are all the words "ra", "h". A column is a base name followed by
// words qualifying it:
//   name      name, star, id, star name
//   ra        ra, raj2000, right ascension, radeg (degrees);
//             qualified by j2000, h/hr/hrs/hour/hours/hms (hours) or
//             deg/degree/degrees/d/dms (degrees)
//   dec       dec, dej2000, decj2000, de, declination, dedeg;
//             qualified by j2000, deg/degree/degrees/d/dms
//   epoch     epoch, t0, min0, jd0, hjd0, bjd0, mjd0; qualified by jd,
//             rjd, hjd, bjd, mjd, hmjd, bmjd, tdb, tt, utc, d, days, or an
//             origin such as 2400000 or 2450000 ("Epoch (HJD-2450000)")
//   period    period, p; qualified by d/day/days
//   duration  duration, d, dur; hours unless qualified by min (minutes) or
//             d/day/days (days)
//   phase2    phase2, secondary phase, phase ii
//   duration2 duration2, dur2, d2, secondary duration; units as duration
// Single words such as "RAh" are not taken for hours: split-column exports
// use RAh/RAm/RAs for the parts of one right ascension.
//
// Rows: blank lines and rows whose every field is blank are skipped (and
// not counted as rows); a UTF-8 byte order mark at the start is dropped;
// lines end with LF, CR LF or CR. Quoted fields may hold commas, doubled
// quotes and line ends. Surrounding blanks of a field are ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_columns.h"
#include "files/catalogue_values.h"

namespace dravo {

// One star read from a catalogue.
struct CatalogueStar {
  std::string name;                     // UTF-8, surrounding blanks removed
  double raHours = 0;                   // decimal hours, 0 <= raHours < 24, as written (J2000 for the usual exports)
  double decDegrees = 0;                // decimal degrees, -90..+90
  double epoch = 0;                     // ReducedJD (JD - 2400000) of a primary minimum
  double period = 0;                    // days, > 0
  std::optional<double> durationHours;  // of the primary eclipse, 0 < d < period
  double phase2 = 0.5;                  // phase of the secondary minimum, 0 < phase2 < 1
  std::optional<double> duration2Hours; // of the secondary eclipse, 0 < d < period
  std::size_t row = 0;                  // 1-based data row (the header and blank rows not counted)
  std::size_t line = 0;                 // 1-based line of the file on which the row begins
};

// One row skipped: where, which column (as the header writes it; empty for
// a fault of the whole row), the value (shortened to at most 40 characters,
// made printable) and why. The words a user reads are made from these facts
// by the program's message table.
struct CatalogueProblem {
  std::size_t row = 0;
  std::size_t line = 0;
  std::string column;
  std::string value;
  CatalogueReason kind = CatalogueReason::None;
  std::size_t fields = 0;        // TooFewFields, TooManyFields: the row's fields
  std::size_t headerFields = 0;  // and the header's
};

// Why a catalogue could not be read at all.
enum class CatalogueFailure {
  None,
  CannotOpen,          // systemError / systemReason say why (or "Not a regular file")
  TooLarge,            // larger than CatalogueOptions::maxBytes
  NoHeader,            // the file is empty or holds only blank lines
  HeaderNotRecognised, // the first row names none of the required columns
  BadHeader,           // the header row's quoting is broken (`problem` says how)
  MissingColumn,       // `missing` is the required value no column gives
  DuplicateColumn,     // `column` and `otherColumn` (as written) give the same value
  BadRow,              // strict mode: `problem` is the first bad row
};

struct CatalogueError {
  CatalogueFailure failure = CatalogueFailure::None;
  CatalogueField missing = CatalogueField::Name;
  std::string column;
  std::string otherColumn;
  int systemError = 0;
  std::string systemReason;
  std::size_t maxBytes = 0;  // TooLarge: the limit
  CatalogueProblem problem;  // BadRow: the row; BadHeader, HeaderNotRecognised: line, kind
};

// How decimal right ascensions were read: as the header's name says, or as
// degrees because it said nothing (what catalogue exports use).
enum class RaUnitSource { StatedDegrees, StatedHours, AssumedDegrees };

// 256 MiB: far beyond any list of stars, small enough to hold in memory.
inline constexpr std::size_t kCatalogueMaxBytes = std::size_t{256} << 20;

struct CatalogueOptions {
  bool strict = false;  // the first bad row fails the whole file (BadRow)
  std::size_t maxBytes = kCatalogueMaxBytes;
  std::size_t maxProblems = 1000;  // problems kept; every skipped row is still counted
};

struct CatalogueResult {
  bool ok = false;  // false: `error` says why, `stars` and `problems` are empty
  std::vector<CatalogueStar> stars;
  std::vector<CatalogueProblem> problems;  // the first maxProblems skipped rows, in file order
  CatalogueError error;
  std::size_t rowsRead = 0;     // data rows seen
  std::size_t rowsSkipped = 0;  // of which refused
  std::string epochColumn;      // the epoch column's name as written
  EpochTimeFrame epochFrame = EpochTimeFrame::Unstated;
  RaUnitSource raUnit = RaUnitSource::AssumedDegrees;
};

// Reads the catalogue held in `bytes` (a file's content, standard input).
// Linear in its size; the bytes are not copied, only the fields of one row
// at a time. Never fails on content except as CatalogueFailure says.
CatalogueResult ReadCatalogueBytes(std::string_view bytes, const CatalogueOptions& options = {});

// Reads the catalogue file at `path`: regular files only (a folder, FIFO,
// socket or device is refused as CannotOpen without waiting on it), at most
// options.maxBytes, read into memory once.
CatalogueResult ReadCatalogueFile(const std::string& path, const CatalogueOptions& options = {});

}  // namespace dravo
