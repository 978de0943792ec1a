/*
 * Turns the typed results of the catalogue reader into the single lines a user reads: the columns
 * taken, a skipped row, a refused file, an epoch far from the search, and the count of stars.
 * Nothing is kept between calls, and the file name is shown as the caller gives it.
 * CatalogueReasonText supplies bare predicates such as "is empty", which the row and header
 * messages set behind their subject, so a reason is worded once. Several lines end in a --columns
 * setting for the user to type, so those spellings have to stay what that option accepts.
 */
#include "messages/catalogue_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>


namespace dravo {
namespace {

// The names a missing value may be given by, for the message.
std::string AcceptedNames(CatalogueField field) {
  std::string names;
  for (const std::string_view name : CatalogueAcceptedNames(field)) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  // Coordinates may also come split over several columns, and a period may be given as a
  // frequency, so these three add the other way. The Period case calls this function again with
  // Frequency, which falls to the default, so the recursion is one step deep.
  switch (field) {
    case CatalogueField::Ra: return names + ", or rah + ram (+ ras)";
    case CatalogueField::Dec: return names + ", or decd + decm (+ decs)";
    case CatalogueField::Period: return names + ", or " + AcceptedNames(CatalogueField::Frequency);
    default: return names;
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What a column's meaning adds to its name: a unit, a time frame, an origin.
std::string UnitNote(const ChosenColumn& c) {
  std::string note;
  // Sets ", " before a word unless it is the first: "HJD" followed by "by its values" gives "HJD,
  // by its values".
  const auto add = [&note](const std::string& word) { note += (note.empty() ? "" : ", ") + word; };
  switch (c.field) {
    case CatalogueField::Ra:
      add(c.meaning.raUnit == RaDecimalUnit::Hours ? "decimals as hours" : "decimals as degrees");
      break;
    case CatalogueField::Epoch:
      if (c.meaning.frame == EpochTimeFrame::Heliocentric) add("HJD");
      if (c.meaning.frame == EpochTimeFrame::Barycentric) add("BJD");
      // A missing offset and an offset of 0 both leave the origin untold. The offset counts from
      // the reduced date's own origin, JD 2400000, so 50000 is shown as "JD - 2450000.0".
      if (c.meaning.epochOffset && *c.meaning.epochOffset != 0) {
        char origin[32];
        std::snprintf(origin, sizeof origin, "JD - %.1f", kReducedJdOrigin + *c.meaning.epochOffset);
        add(origin);
      }
      break;
    case CatalogueField::Frequency: add("1/d"); break;
    case CatalogueField::MagMax:
    case CatalogueField::MagMin:
      if (!c.meaning.band.empty()) add(c.meaning.band);
      break;
    case CatalogueField::Depth: {
      // The unit's place in its enum picks the word, so this list must keep the enum's order and
      // length. A unit added there without a word here would index past the end.
      static constexpr std::string_view kUnits[] = {"mag", "fraction of the light", "per cent of the light",
                                                    "ppt of the light", "ppm of the light"};
      add(std::string(kUnits[static_cast<std::size_t>(c.meaning.depthUnit)]));
      if (!c.meaning.band.empty()) add(c.meaning.band);
      break;
    }
    case CatalogueField::Duration:
    case CatalogueField::Duration2: {
      // Indexed by the enum in the same way. The first two units are both told as "hours"; the
      // repeated word holds a place, and removing it would shift the units behind it.
      static constexpr std::string_view kUnits[] = {"hours", "hours", "minutes", "days", "phase",
                                                    "per cent of the period"};
      add(std::string(kUnits[static_cast<std::size_t>(c.meaning.durationUnit)]));
      break;
    }
    default: break;
  }
  // How the column was chosen comes after the unit and for whatever field, so a column without a
  // unit can still get a note.
  if (c.choice == ColumnChoice::ByValues) add("by its values");
  if (c.choice == ColumnChoice::ByMap) add("as --columns says");
  // The leading space belongs to the note, so a caller can append the result directly and an empty
  // note leaves no gap.
  return note.empty() ? "" : " (" + note + ")";
}

// 1000000 as "1,000,000".
std::string CountText(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in where the digits still to come are a multiple of three. For 1000000 that is
    // at k = 1 (6 left) and k = 4 (3 left); k > 0 keeps 100 from becoming ",100".
    if (k > 0 && (digits.size() - k) % 3 == 0) grouped += ',';
    grouped += digits[k];
  }
  return grouped;
}

}  // namespace

// Walks the groups in their fixed order and gathers the chosen columns of each, so the line has
// the same order whatever the order of the file's columns. A group with no chosen column is passed
// over.
std::string DescribeCatalogueColumns(std::string_view fileName, const CatalogueResult& result) {
  using F = CatalogueField;
  // The meanings as the user names them, each with the fields that make it.
  struct Group {
    std::string_view key;
    std::vector<F> fields;
  };
  // The order here is the order on the line, and within a group the order of the joined parts. A
  // field that is in none of these groups is not shown, so a new field needs a place here to be
  // told.
  const Group groups[] = {
      {"name", {F::Name, F::Constellation}},
      {"ra", {F::Ra, F::RaHours, F::RaMinutes, F::RaSeconds}},
      {"dec", {F::Dec, F::DecSign, F::DecDegrees, F::DecMinutes, F::DecSeconds}},
      {"epoch", {F::Epoch}},         {"scale", {F::TimeScale}},
      {"period", {F::Period}},       {"frequency", {F::Frequency}},
      {"duration", {F::Duration}},   {"phase2", {F::Phase2}},
      {"duration2", {F::Duration2}}, {"component", {F::Component}},
      {"equinox", {F::Equinox}},
      {"max", {F::MagMax}},          {"min", {F::MagMin}},
      {"depth", {F::Depth}},         {"vartype", {F::VarType}},
      {"priority", {F::Priority}},
  };
  std::string text(fileName);
  text += ":";
  bool first = true;
  for (const Group& group : groups) {
    std::string parts;
    std::string note;
    for (F field : group.fields) {
      // Searching once per field puts the parts in the group's order: a file with "ram" before
      // "rah" is still told as "rah" + "ram".
      for (const ChosenColumn& c : result.chosen) {
        if (c.field != field) continue;
        parts += (parts.empty() ? "" : " + ") + Quoted(c.written);
        // The first note that is not empty speaks for the whole group and is written once, behind
        // the last part.
        if (note.empty()) note = UnitNote(c);
      }
    }
    if (parts.empty()) continue;
    text += (first ? " " : ", ") + std::string(group.key) + " " + parts + note;
    first = false;
  }
  // An epoch-named column read as the equinox is named above, unless the
  // file has an equinox column of its own.
  const bool named = std::any_of(result.chosen.begin(), result.chosen.end(), [&](const ChosenColumn& c) {
    // Field and name must both match. An equinox taken from a different column leaves this false,
    // and the remark below is then added.
    return c.field == F::Equinox && c.written == result.equinoxColumn;
  });
  if (!result.equinoxColumn.empty() && !named) {
    text += "; " + Quoted(result.equinoxColumn) + " holds the equinox, not epochs";
  }
  return text;
}

// far.star is used as an index without a check, so `far` must belong to this same `result`.
std::string DescribeFarEpoch(std::string_view fileName, const CatalogueResult& result,
                             const FarEpoch& far) {
  const CatalogueStar& star = result.stars[far.star];
  const auto yearOf = [](double reducedJd) {
    // 51544.5 is the start of the year 2000 as JD - 2400000, and 365.25 days are a mean year. An
    // epoch of 2501.8802 lies 49042.6 days earlier, 134.27 years, which gives 1865.73 and so 1865.
    return std::to_string(static_cast<long>(std::floor(2000 + (reducedJd - 51544.5) / 365.25)));
  };
  char epoch[40];
  // The star keeps its epoch reduced; the origin is added back so that the user sees a full Julian
  // date.
  std::snprintf(epoch, sizeof epoch, "%.4f", star.epoch + kReducedJdOrigin);
  std::string text(fileName);
  // The sign of far.years gives the direction and its size the distance. The cast drops the
  // fraction, so -161.7 is told as "161 years before the search".
  text += " row " + std::to_string(star.row) + " (line " + std::to_string(star.line) + "), star " +
          Quoted(star.name) + ": the epoch (column " + Quoted(result.epochColumn) + ", JD " + epoch +
          ") is in " + yearOf(star.epoch) + ", " +
          std::to_string(static_cast<long>(std::fabs(far.years))) +
          (far.years < 0 ? " years before the search" : " years after the search");
  if (far.likelyOffset) {
    // The suggested reading counts from a later origin, so the same offset moves both origin and
    // epoch. With 50000, JD - 2400000 becomes JD - 2450000, and the epoch 2501.8802 becomes
    // 52501.8802, which is in 2002.
    const double origin = kReducedJdOrigin + *far.likelyOffset;
    char originText[32];
    std::snprintf(originText, sizeof originText, "%.1f", origin);
    // A whole origin loses its ".0", "2450000.0" becoming "2450000", while 2400000.5 keeps its
    // half day. The end mark is written over the point, two places before the old end.
    if (std::string_view(originText).ends_with(".0")) originText[std::strlen(originText) - 2] = '\0';
    // The suggested setting repeats the frame the column was read in, so that following the advice
    // changes the origin and not the time scale.
    const std::string scale = result.epochFrame == EpochTimeFrame::Heliocentric   ? "hjd"
                              : result.epochFrame == EpochTimeFrame::Barycentric ? "bjd"
                                                                                 : "jd";
    text += "; read as JD - " + std::string(originText) + " it would be in " +
            yearOf(star.epoch + *far.likelyOffset) + " (--columns epoch=" + result.epochColumn + ":" +
            scale + "-" + originText + ")";
  }
  return text;
}

// Each text is a predicate without a subject, because callers put a value, a column or "the header
// row" before it. The views point at string literals and stay valid for the whole run. The limits
// are typed into the words, so a limit changed in the reader has to be changed here as well.
std::string_view CatalogueReasonText(CatalogueReason reason) {
  // The one table of the catalogue reader's reasons.
  switch (reason) {
    case CatalogueReason::None: return "is accepted";
    case CatalogueReason::Empty: return "is empty";
    case CatalogueReason::NotANumber: return "is not a number";
    case CatalogueReason::NotFinite: return "is not a finite number";
    case CatalogueReason::NumberOutOfRange: return "is too large or too small a number";
    case CatalogueReason::BadRightAscension:
      return "is not a right ascension (decimal, or hours as 03 08 10.1, 03:08:10.1, 3h08m10.1s)";
    case CatalogueReason::BadDeclination:
      return "is not a declination (decimal degrees, or +40 57 20, -05:21:13, +40d57m20s)";
    case CatalogueReason::MinutesTooLarge: return "has minutes of 60 or more";
    case CatalogueReason::SecondsTooLarge: return "has seconds of 60 or more";
    case CatalogueReason::RaHoursOutOfRange: return "is out of range (0 to 24 h)";
    case CatalogueReason::RaDegreesOutOfRange: return "is out of range (0 to 360 degrees)";
    case CatalogueReason::DecOutOfRange: return "is out of range (-90 to +90)";
    case CatalogueReason::EpochOutOfRange:
      return "is neither a full Julian date (2400000 to 2500000) nor a reduced one "
             "(JD - 2400000, 0 to 100000)";
    case CatalogueReason::PeriodNotPositive: return "is not a period (days, more than 0)";
    case CatalogueReason::DurationNotPositive: return "is not a duration (hours, more than 0)";
    case CatalogueReason::DurationNotBelowPeriod: return "is not shorter than the period";
    case CatalogueReason::Phase2OutOfRange: return "is out of range (more than 0, less than 1)";
    case CatalogueReason::NameNotUtf8: return "is not UTF-8 text";
    case CatalogueReason::NameHasControl: return "holds a control character";
    case CatalogueReason::TooFewFields: return "has fewer fields than the header";
    case CatalogueReason::TooManyFields: return "has more fields than the header";
    case CatalogueReason::UnclosedQuote: return "has a quoted field that is never closed";
    case CatalogueReason::TextAfterQuote: return "has text after the closing quote of a field";
    case CatalogueReason::FrequencyNotPositive:
      return "is not a frequency (cycles per day, more than 0)";
    case CatalogueReason::BadSign: return "is not a sign (+, - or nothing)";
    case CatalogueReason::BadComponent: return "is not a component (ALL, PRI, SEC, P, S, I or II)";
    case CatalogueReason::BadTimeScale: return "is not a time scale (JD, HJD, BJD or BJD_TDB)";
    case CatalogueReason::EquinoxNotJ2000:
      return "is not the equinox 2000 (coordinates are read for J2000 only)";
    case CatalogueReason::ErrorNegative: return "is not an error (0 or more)";
    case CatalogueReason::QuadraticTooLarge:
      return "is too large for the quadratic term Q of T = T0 + P E + Q E^2 (at most 5e-6 of the "
             "period; a mass ratio?)";
    case CatalogueReason::BadMagnitude:
      return "is not a magnitude (a number, optionally with its band: 10.38 V; an amplitude in "
             "parentheses only at minimum)";
    case CatalogueReason::MagnitudeOutOfRange: return "is out of range for a magnitude (-2 to 30)";
    case CatalogueReason::MinBrighterThanMax:
      return "is brighter than the maximum (at minimum the magnitude is the larger number)";
    case CatalogueReason::DepthOutOfRange:
      return "is not a depth (more than 0, at most 10 mag; a fraction of the light below 1)";
    case CatalogueReason::BandsDisagree: return "names another band than its column";
    case CatalogueReason::PriorityNegative: return "is not a priority (0 or more)";
    case CatalogueReason::RangeBesideMinimum:
      return "is a range of maximum and minimum, and the minimum has a column of its own";
  }
  // Reached only by a value outside the cases above. With no default label, a compiler can warn
  // when a new reason has no text.
  return "is not accepted";
}

std::string DescribeCatalogueProblem(std::string_view fileName, const CatalogueProblem& problem) {
  std::string text(fileName);
  text += " row " + std::to_string(problem.row) + " (line " + std::to_string(problem.line) + ")";
  std::string reason(CatalogueReasonText(problem.kind));
  // These two reasons concern the row as a whole, so the counts are what shows the user how far
  // the row is off.
  if (problem.kind == CatalogueReason::TooFewFields || problem.kind == CatalogueReason::TooManyFields) {
    reason += " (" + std::to_string(problem.fields) + " fields, the header has " +
              std::to_string(problem.headerFields) + ")";
  }
  // Without a column there is no value to quote, and the reason follows the row directly.
  if (problem.column.empty()) return text + ": " + reason;
  text += ", column \"" + problem.column + "\"";
  // An empty field has nothing to show, so the quoted value and its colon are left out: column
  // "period" is empty.
  if (problem.kind == CatalogueReason::Empty) return text + " " + reason;
  return text + ": \"" + problem.value + "\" " + reason;
}

// The failure decides which members of `error` are read: `problem` for a place in the file,
// `column` and `otherColumn` for names, `missing` for the field concerned.
std::string DescribeCatalogueError(std::string_view fileName, const CatalogueError& error) {
  const std::string file(fileName);
  const std::string line = std::to_string(error.problem.line);
  switch (error.failure) {
    case CatalogueFailure::None:
      return file + " was read";
    case CatalogueFailure::CannotOpen:
      // The reader's own reason wins over the system's text for the error number. The text from
      // strerror is copied into a string at once, since a later call may overwrite its buffer.
      return file + " cannot be opened: " +
             (error.systemReason.empty() ? std::string(std::strerror(error.systemError))
                                         : error.systemReason);
    case CatalogueFailure::TooLarge:
      return file + " is too large for a catalogue (more than " + SizeText(error.maxBytes) + ")";
    case CatalogueFailure::TooManyStars:
      return file + " row " + std::to_string(error.problem.row) + " (line " + std::to_string(error.problem.line) +
             "): more than " + CountText(error.maxStars) + " stars";
    case CatalogueFailure::NoHeader:
      return file + " is empty: the first row must name the columns";
    case CatalogueFailure::HeaderNotRecognised:
      return file + " line " + line +
             ": the first row does not name the columns (it needs name, ra, dec, epoch, period)";
    case CatalogueFailure::BadHeader:
      return file + " line " + line + ": the header row " +
             std::string(CatalogueReasonText(error.problem.kind));
    case CatalogueFailure::MissingColumn:
      return file + " has no \"" + std::string(CatalogueFieldKey(error.missing)) +
             "\" column (accepted names: " + AcceptedNames(error.missing) + "; or --columns " +
             std::string(CatalogueFieldKey(error.missing)) + "=COLUMN)";
    case CatalogueFailure::DuplicateColumn:
      // Here `missing` holds the field that two columns claim. The comparison relies on the enum's
      // order: fields from MagMax onwards get the --columns advice, earlier ones only the clash,
      // so a field's place in the enum chooses its message.
      if (error.missing >= CatalogueField::MagMax) {
        const std::string key(CatalogueFieldKey(error.missing));
        return file + ": columns \"" + error.column + "\" and \"" + error.otherColumn + "\" both give " + key +
               " (--columns " + key + "=" + error.column + " takes one)";
      }
      return file + ": columns \"" + error.column + "\" and \"" + error.otherColumn +
             "\" name the same value";
    case CatalogueFailure::BadRow:
      return DescribeCatalogueProblem(fileName, error.problem);
    case CatalogueFailure::EpochIsEquinox:
      return file + ": column \"" + error.column +
             "\" holds 1950 or 2000 on every row, the coordinates' equinox, and no other column "
             "gives the epoch of minimum (--columns epoch=COLUMN names it)";
    case CatalogueFailure::DurationUnitUnclear: {
      // The key comes from the field in question, so the advice names the right one of the two
      // durations. Both row counts are told because the values point both ways and the user has to
      // decide.
      const std::string key(CatalogueFieldKey(error.missing));
      return file + ": column \"" + error.column + "\" may hold hours or days (" +
             std::to_string(error.daysRows) + " rows fit only days, " +
             std::to_string(error.hoursRows) + " only hours): --columns " + key + "=" +
             error.column + ":hours or " + key + "=" + error.column + ":days settles it";
    }
    case CatalogueFailure::MapColumnMissing:
      return file + " has no column \"" + error.column + "\" as --columns names it";
    case CatalogueFailure::NoTableInReadMe:
      // `column` carries the name of what the ReadMe should describe, and the file name is not
      // used.
      return "the ReadMe has no byte-by-byte description of " + error.column;
  }
  return file + " cannot be read";
}

// rowsSkipped counts all skipped rows, while `problems` may hold fewer. With 250 skipped and 100
// kept the line ends in "250 skipped (the first 100 listed)"; when the numbers agree, nothing is
// added.
std::string DescribeCatalogueSummary(const CatalogueResult& result) {
  const std::size_t read = result.stars.size();
  std::string text = std::to_string(read) + (read == 1 ? " star read, " : " stars read, ") +
                     std::to_string(result.rowsSkipped) + " skipped";
  if (result.problems.size() < result.rowsSkipped) {
    text += " (the first " + std::to_string(result.problems.size()) + " listed)";
  }
  return text;
}

}  // namespace dravo
