#pragma once

// A forgiving reader for star catalogues an observer downloads or exports:
// delimited text whose first row names its columns (CSV with commas,
// semicolons or tabs; a tab-separated export may carry a row of units and a
// row of dashes under the names, and comment lines starting with # above
// them), or a fixed-width table described by its byte-by-byte ReadMe. The
// legacy star file (ReadStarFile) keeps its own rules; this reader is
// separate.
//
// Columns are found by name, in any order; extra columns are ignored. A
// name is compared case-insensitively as words: every run of characters
// other than ASCII letters and digits splits words, so "RA (h)", "ra_h" and
// "RA h" are all the words "ra", "h". A column is a base name followed by
// words qualifying it (catalogue_columns.cpp holds the whole list):
//   name      name, star, star name, vsx name; else id, designation (joined
//             to a cons/constellation column: "bet" "Per" is "bet Per");
//             else tic id, tic, source id, kic, gaia id
//   ra        ra, raj2000, ra2000, right ascension, radeg (degrees);
//             qualified by j2000, icrs, h/hr/hrs/hour/hours/hms (hours) or
//             deg/degree/degrees/d/dms (degrees); or rah + ram (+ ras)
//   dec       dec, dej2000, decj2000, de2000, dec2000, de, declination,
//             dedeg; or decd/ded + decm/dem (+ decs/des), the sign on the
//             degrees ("-0" is south) or in a DE- column
//   epoch     epoch, t0, e0, min0, jd0, hjd0, bjd0, mjd0; qualified by jd,
//             rjd, hjd, bjd, mjd, hmjd, bmjd, tdb, tt, utc, d, days, or an
//             origin such as 2400000 or 2450000 ("t0 (BJD-2457000)", whose
//             values may be negative). An epoch column holding 1950 or 2000
//             on every row is the coordinates' equinox, not an epoch.
//   period    period, p, per, porb (days); or frequency, freq (1/d)
//   duration  duration, d, dur; in hours, minutes, days, phase or per cent
//             of the period by its name or units ("d (h)", "dur_days",
//             "D (%)", "duration [phase]"); a name that says no unit is read
//             by its values: in days or in hours, whichever alone makes
//             every eclipse last 1 to 50 per cent of its period, else the
//             file is refused. 0 or empty: no duration.
//   phase2    phase2, secondary phase, phase ii
//   duration2 duration2, dur2, d2, secondary duration; units as duration
//   component component, comp, type: ALL (or empty), PRI/P/I, SEC/S/II -
//             which minima a row's elements give; a "type" column whose
//             values are not these is some other type and not used
//   scale     time scale, timescale, time system, scale: the row's epoch
//             is JD, HJD, BJD or BJD_TDB
//   equinox   equinox, eq: rows for any equinox but 2000 are refused
//   e_t0      e_t0, t0_err, sigma_t0, e_epoch, epoch_err: the epoch's error;
//   e_p       e_P, p_err, sigma_p, e_period, period_err: the period's;
//   oc        oc, O-C: an offset added to every time; the three in days
//             unless the name says min or s ("O-C (min)", "e_P (s)");
//             empty or 0 is none, an error below 0 is refused
//   q         q, dP/dE (which is 2Q): the quadratic term of
//             T = T0 + P E + Q E^2, days; e_q, e_dP/dE its error. |Q| above
//             kMaxQuadraticPerPeriod of the period is refused (a mass ratio)
//   max       max, maxmag, mag max; vmax, gmax, ... (a band before it); else
//             mag, magnitude, Vmag, Gmag, Kpmag, Tmag (the brightness out of
//             eclipse): the magnitude at maximum light. A band after it too:
//             "max (V)", "mag (G)"; a value may end in its band ("10.38 V")
//             or in ":" (uncertain). -2 to 30 mag. A range "10.38 - 10.98 V"
//             gives the maximum and the minimum (then no min column).
//   min       min, minmag, mag min; vmin, ...: the magnitude at minimum, not
//             brighter than the maximum in the same band; in parentheses,
//             "(0.52)", the amplitude instead (as variable-star lists write it)
//   depth     depth, amp, ampl, amplitude, vamp: the primary eclipse's depth,
//             magnitudes (0 to 10) unless the name says frac/flux (0 to 1),
//             percent, ppt or ppm of the light; 0 or empty is unknown. Without
//             it, the minimum less the maximum where both are in one band.
//   vartype   vartype, var type, variable type, vtype, gcvs type, vsx type; or
//             a "type" column that holds no components: EA, EB/KE, EW, as written
//   priority  priority, prio: the observer's weight for the plan, 0 or more;
//             empty is 1
// A map given by the caller (ParseCatalogueColumnMap) overrides the names.
//
// Rows: blank lines and rows whose every field is blank are skipped (and
// not counted as rows); a UTF-8 byte order mark at the start is dropped;
// lines end with LF, CR LF or CR. Quoted fields may hold separators, doubled
// quotes and line ends. Surrounding blanks of a field are ignored.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_columns.h"
#include "files/catalogue_values.h"
#include "files/input_limits.h"
#include "files/star_traits.h"

namespace dravo {

// Which minima a row's elements give: both, or only the primaries or the
// secondaries (a list with separate rows for each; a secondary row's epoch
// is a secondary minimum).
enum class ElementsComponent { All, Primary, Secondary };

// The time scale a row gives its own epoch.
enum class RowTimeScale { Unstated, Geocentric, Heliocentric, Barycentric };

// The largest quadratic term read, as a fraction of the period: the period
// changing by 1e-5 of itself a cycle is far beyond any binary's, while a
// column named q that holds mass ratios (0.1 to 1) is refused.
inline constexpr double kMaxQuadraticPerPeriod = 5e-6;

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
  ElementsComponent component = ElementsComponent::All;
  RowTimeScale scale = RowTimeScale::Unstated;  // the row's own, when a column gives it
  // The elements' one-sigma errors (days; none when absent or 0), the O - C
  // offset added to every time (days) and the quadratic term of
  // T = T0 + P E + Q E^2 (days; |Q| at most kMaxQuadraticPerPeriod P).
  std::optional<double> epochErrorDays, periodErrorDays, quadraticErrorDays;
  double offsetDays = 0;
  double quadratic = 0;
  StarTraits traits;                    // brightness, depth, type, priority where given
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
  TooManyStars,        // more stars than CatalogueOptions::maxStars (`maxStars` says how many)
  NoHeader,            // the file is empty or holds only blank lines
  HeaderNotRecognised, // the first row names none of the required columns
  BadHeader,           // the header row's quoting is broken (`problem` says how)
  MissingColumn,       // `missing` is the required value no column gives
                       // (and with DuplicateColumn, the value two columns give)
  DuplicateColumn,     // `column` and `otherColumn` (as written) give the same value
  BadRow,              // strict mode: `problem` is the first bad row
  EpochIsEquinox,      // `column`, the only epoch column, holds 1950 or 2000 on every row
  DurationUnitUnclear, // `column`'s values fit hours and days alike (`daysRows`, `hoursRows`)
  MapColumnMissing,    // the column map names `column`, which the header does not have
  NoTableInReadMe,     // the ReadMe describes no table (`column`: the data file's name)
};

struct CatalogueError {
  CatalogueFailure failure = CatalogueFailure::None;
  CatalogueField missing = CatalogueField::Name;
  std::string column;
  std::string otherColumn;
  int systemError = 0;
  std::string systemReason;
  std::size_t maxBytes = 0;  // TooLarge: the limit
  std::size_t maxStars = 0;  // TooManyStars: the limit
  std::size_t daysRows = 0;   // DurationUnitUnclear: rows that only days fit
  std::size_t hoursRows = 0;  // and rows that only hours fit
  CatalogueProblem problem;  // BadRow: the row; BadHeader, HeaderNotRecognised: line, kind
};

// How decimal right ascensions were read: as the header's name says, or as
// degrees because it said nothing (what catalogue exports use).
enum class RaUnitSource { StatedDegrees, StatedHours, AssumedDegrees };

// Which column gives a meaning, as the caller's map names it: `columns`
// are the header's names (parts joined by +: name=id+cons, ra=rah+ram+ras,
// dec=de-+ded+dem+des), `unitWords` qualify it as a column name's words
// would (duration=d:days, epoch=t0:bjd-2457000); `none` ignores the meaning.
struct ColumnMapEntry {
  CatalogueField field = CatalogueField::Name;  // Name, Ra, Dec, Epoch, Period, Frequency, ...
  std::vector<std::string> columns;
  std::vector<std::string> unitWords;
  bool none = false;
};
using CatalogueColumnMap = std::vector<ColumnMapEntry>;

// "name=id+cons,epoch=e0_hjd,duration=d:days": meanings name, ra, dec,
// epoch, period, frequency, duration, phase2, duration2, component, scale,
// equinox, max, min, depth, vartype, priority, each once; a column "none" ignores it. nullopt for a text not
// of this form.
std::optional<CatalogueColumnMap> ParseCatalogueColumnMap(std::string_view text);

// How a column came to be read for its meaning.
enum class ColumnChoice { ByName, ByValues, ByMap };

// One column taken, for the caller to tell the user.
struct ChosenColumn {
  CatalogueField field = CatalogueField::Name;
  std::string written;  // as the header writes it, printable
  ColumnMeaning meaning;
  ColumnChoice choice = ColumnChoice::ByName;
};

struct CatalogueOptions {
  bool strict = false;  // the first bad row fails the whole file (BadRow)
  const CatalogueColumnMap* columns = nullptr;  // overrides the names
  // A fixed-width table: the text of its byte-by-byte ReadMe, and the data
  // file's name, to find its description when the ReadMe has several.
  std::optional<std::string_view> readMe;
  std::string tableName;
  // The limits of every input (files/input_limits.h).
  std::size_t maxBytes = MachineInputLimits().bytes;
  std::size_t maxStars = MachineInputLimits().stars;  // TooManyStars at the first star beyond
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
  std::vector<ChosenColumn> chosen;  // every column taken, in the order of the fields
  std::string equinoxColumn;         // an epoch-named column read as the equinox
};

// A star whose epoch lies far from the search: more than kFarEpochYears
// from the window, as an epoch relative to JD 2450000 written in a column
// read as JD - 2400000 would be (5528.105 in a plain "hjd0" column is in
// 1874). `likelyOffset` is the origin (days after JD 2400000) that would
// put it within kNearEpochYears of the window, when one does.
struct FarEpoch {
  std::size_t star = 0;  // index into CatalogueResult::stars
  double years = 0;      // from the window, signed (negative: before it)
  std::optional<double> likelyOffset;
};
inline constexpr double kFarEpochYears = 120;
inline constexpr double kNearEpochYears = 60;

// The stars of `result` whose epochs are far from `windowStart` (ReducedJD).
std::vector<FarEpoch> FindFarEpochs(const CatalogueResult& result, double windowStart);

// Reads the catalogue held in `bytes` (a file's content, standard input).
// Linear in its size; the bytes are not copied, only the fields of one row
// at a time. Never fails on content except as CatalogueFailure says.
CatalogueResult ReadCatalogueBytes(std::string_view bytes, const CatalogueOptions& options = {});

// Reads the catalogue file at `path`: regular files only (a folder, FIFO,
// socket or device is refused as CannotOpen without waiting on it), at most
// options.maxBytes, read into memory once.
CatalogueResult ReadCatalogueFile(const std::string& path, const CatalogueOptions& options = {});

}  // namespace dravo
