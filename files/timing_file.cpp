/*
 * Reads a table of minimum timings: works out from the header row which column holds what, then
 * checks and converts the rows against that. ReadTimingFile loads the bytes and passes them to
 * ReadTimingBytes, which takes the first record that is not blank as the header. ReadHeader fills
 * the Columns, and RowReader uses them for each later record, so the header must be settled first:
 * a time column's name can carry the scale and offset its values need. A file or header failure
 * ends the reading; a bad row is skipped and listed, or ends it too when strict.
 */
#include "files/timing_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "files/csv_records.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

constexpr std::size_t kShown = 40;  // characters of a value shown
// Limits the list only: with 1200 bad rows, problems holds 1000 while rowsSkipped says 1200.
constexpr std::size_t kMaxProblems = 1000;

// The values index Columns and kFieldKeys, and ReadHeader checks the first three by number as the
// required ones, so the order matters.
enum class Field { Star, Time, Type, Scale, Sigma };
constexpr std::size_t kFields = 5;
constexpr std::array<std::string_view, kFields> kFieldKeys = {"star", "time", "type", "scale", "sigma"};

// What a word of a column's name says.
enum class Effect { None, Geocentric, Heliocentric, Barycentric, Reduced, Modified, Minutes, Seconds };

struct Alias {
  std::string_view words;
  Field field;
  Effect effect;
};
// Matched as the leading words of a column's name. The count must fit the entries: too large a one
// compiles and leaves empty entries at the end.
constexpr std::array<Alias, 33> kAliases = {{
    {"star", Field::Star, Effect::None},       {"name", Field::Star, Effect::None},
    {"id", Field::Star, Effect::None},         {"object", Field::Star, Effect::None},
    {"star name", Field::Star, Effect::None},  {"min type", Field::Type, Effect::None},
    {"minimum type", Field::Type, Effect::None}, {"type", Field::Type, Effect::None},
    {"kind", Field::Type, Effect::None},       {"time scale", Field::Scale, Effect::None},
    {"timescale", Field::Scale, Effect::None}, {"scale", Field::Scale, Effect::None},
    {"frame", Field::Scale, Effect::None},     {"time error", Field::Sigma, Effect::None},
    {"time err", Field::Sigma, Effect::None},  {"e time", Field::Sigma, Effect::None},
    {"sigma", Field::Sigma, Effect::None},     {"error", Field::Sigma, Effect::None},
    {"err", Field::Sigma, Effect::None},       {"uncertainty", Field::Sigma, Effect::None},
    {"time of minimum", Field::Time, Effect::None}, {"time", Field::Time, Effect::None},
    {"t", Field::Time, Effect::None},          {"tmin", Field::Time, Effect::None},
    {"min", Field::Time, Effect::None},        {"minimum", Field::Time, Effect::None},
    {"jd", Field::Time, Effect::Geocentric},   {"hjd", Field::Time, Effect::Heliocentric},
    {"bjd", Field::Time, Effect::Barycentric}, {"mjd", Field::Time, Effect::Modified},
    {"rjd", Field::Time, Effect::Reduced},     {"hmjd", Field::Time, Effect::Heliocentric},
    {"bmjd", Field::Time, Effect::Barycentric},
}};

// Words allowed after an alias, each for one field: min after a sigma name means minutes, but it
// is refused after a time name. Effect::None accepts the word without drawing anything from it, so
// tdb alone states no scale.
struct Qualifier {
  std::string_view word;
  Field field;
  Effect effect;
};
constexpr std::array<Qualifier, 22> kQualifiers = {{
    {"jd", Field::Time, Effect::Geocentric},   {"hjd", Field::Time, Effect::Heliocentric},
    {"bjd", Field::Time, Effect::Barycentric}, {"rjd", Field::Time, Effect::Reduced},
    {"mjd", Field::Time, Effect::Modified},    {"tdb", Field::Time, Effect::None},
    {"tt", Field::Time, Effect::None},         {"utc", Field::Time, Effect::None},
    {"d", Field::Time, Effect::None},          {"days", Field::Time, Effect::None},
    {"d", Field::Sigma, Effect::None},         {"day", Field::Sigma, Effect::None},
    {"days", Field::Sigma, Effect::None},      {"min", Field::Sigma, Effect::Minutes},
    {"mins", Field::Sigma, Effect::Minutes},   {"minute", Field::Sigma, Effect::Minutes},
    {"minutes", Field::Sigma, Effect::Minutes}, {"s", Field::Sigma, Effect::Seconds},
    {"sec", Field::Sigma, Effect::Seconds},    {"secs", Field::Sigma, Effect::Seconds},
    {"second", Field::Sigma, Effect::Seconds}, {"seconds", Field::Sigma, Effect::Seconds},
}};

struct Meaning {
  Field field = Field::Star;
  std::optional<TimingScale> scale;  // stated by a time column's name
  std::optional<double> offset;      // days added to reduced times
  double daysPerUnit = 1;            // sigma

  // False when the effect contradicts what is already set, which is then left as it was. Stating
  // the same scale or offset again is fine.
  bool Apply(Effect effect) {
    auto scaleIs = [this](TimingScale s) {
      if (scale && *scale != s) return false;
      scale = s;
      return true;
    };
    auto offsetIs = [this](double days) {
      if (offset && *offset != days) return false;
      offset = days;
      return true;
    };
    switch (effect) {
      case Effect::None: return true;
      case Effect::Geocentric: return scaleIs(TimingScale::Jd);
      case Effect::Heliocentric: return scaleIs(TimingScale::Hjd);
      case Effect::Barycentric: return scaleIs(TimingScale::Bjd);
      case Effect::Reduced: return offsetIs(0.0);
      // A modified date counts from 2400000.5, so half a day brings it to the origin 2400000:
      // 59000.0 becomes 59000.5.
      case Effect::Modified: return offsetIs(0.5);
      case Effect::Minutes: daysPerUnit = 1.0 / 1440; return true;
      case Effect::Seconds: daysPerUnit = 1.0 / 86400; return true;
    }
    return false;
  }
};

// The words of `alias`'s base name, split once for the whole run.
const std::vector<std::string>& AliasWords(const Alias& alias) {
  static const std::vector<std::vector<std::string>> kWords = [] {
    std::vector<std::vector<std::string>> words;
    for (const Alias& a : kAliases) words.push_back(ColumnNameWords(a.words));
    return words;
  }();
  // The index comes from the address, so the argument must be an element of kAliases itself; a
  // copy would give a meaningless one.
  return kWords[static_cast<std::size_t>(&alias - &kAliases[0])];
}

// What a column's name says, or nothing for a column that is not one of
// ours. "mjd" names a modified date, "hmjd" and "bmjd" modified
// heliocentric and barycentric ones; a scale stated twice must agree
// ("HJD (BJD)" is not understood), but a "jd" after hjd or bjd only restates
// that the values are Julian dates.
std::optional<Meaning> MeaningOf(std::string_view name) {
  const std::vector<std::string> words = ColumnNameWords(name);
  for (const Alias& alias : kAliases) {
    const std::vector<std::string>& base = AliasWords(alias);
    // The length test comes first, as std::equal would otherwise read past the end of a shorter
    // name.
    if (words.size() < base.size() || !std::equal(base.begin(), base.end(), words.begin())) continue;
    Meaning meaning;
    meaning.field = alias.field;
    bool understood = meaning.Apply(alias.effect);
    // The table has room for one effect, the scale; the half day of these two is added here.
    if (alias.words == "hmjd" || alias.words == "bmjd") understood = understood && meaning.Apply(Effect::Modified);
    for (std::size_t i = base.size(); understood && i < words.size(); ++i) {
      if (alias.field == Field::Time) {
        if (const std::optional<double> offset = ReducedJdOriginOffset(words[i])) {
          // An origin may repeat the offset already set but not change it. On a mismatch the new
          // value is stored too, but this meaning is then dropped.
          understood = !meaning.offset || *meaning.offset == *offset;
          meaning.offset = offset;
          continue;
        }
        // "jd" after hjd/bjd ("HJD (JD-2400000)") restates the date, not the scale.
        if (words[i] == "jd" && meaning.scale) continue;
      }
      // Refused unless a qualifier for this field takes the word, so one unknown word rules the
      // alias out and the next is tried. For error min, the alias error is found and min sets
      // daysPerUnit to 1/1440.
      understood = false;
      for (const Qualifier& q : kQualifiers) {
        if (q.word == words[i] && q.field == alias.field) {
          understood = meaning.Apply(q.effect);
          break;
        }
      }
    }
    if (understood) return meaning;
  }
  return std::nullopt;
}

struct Column {
  bool present = false;
  std::size_t index = 0;
  std::string written;
  Meaning meaning;
};
using Columns = std::array<Column, kFields>;

// `text` upper-cased with everything but letters and digits left out:
// "bjd_tdb" is "BJDTDB".
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

// Judges a cell, not a column's name. Separators and case do not matter, but a cell with only
// signs, such as a dash, squeezes to nothing and is refused.
std::optional<TimingScale> ScaleOf(std::string_view text) {
  const std::string s = Squeezed(text);
  if (s == "JD" || s == "JDUTC" || s == "UTC" || s == "GJD") return TimingScale::Jd;
  if (s == "HJD" || s == "HJDUTC") return TimingScale::Hjd;
  if (s == "BJD" || s == "BJDTDB") return TimingScale::Bjd;
  return std::nullopt;
}

// True for a secondary minimum, false for a primary one, nothing for any other word; callers must
// test for a value before using the bool.
std::optional<bool> SecondaryOf(std::string_view text) {
  const std::string s = Squeezed(text);
  if (s == "I" || s == "1" || s == "P" || s == "PRI" || s == "PRIMARY") return false;
  if (s == "II" || s == "2" || s == "S" || s == "SEC" || s == "SECONDARY") return true;
  return std::nullopt;
}

class RowReader {
 public:
  RowReader(const Columns& columns, std::size_t headerFields) : columns_(columns), headerFields_(headerFields) {}

  // Checks in a fixed order and reports the first problem only. timing may be partly overwritten
  // by then, so it is to be used only when nothing is returned.
  std::optional<TimingProblem> Read(const CsvRecord& record, MinimumTiming& timing) const {
    if (record.fault != CatalogueReason::None) return Whole(record.fault);
    // Guarantees that every column index found in the header exists in the record, which Text
    // depends on. Extra fields are accepted.
    if (record.count < headerFields_) return Whole(CatalogueReason::TooFewFields);
    const std::string_view name = Text(record, Field::Star);
    if (name.empty()) return Problem(record, Field::Star, TimingReason::Empty);
    if (!IsValidUtf8(name) || HasControlCharacter(name)) return Problem(record, Field::Star, TimingReason::NameNotText);
    const Column& time = columns_[Index(Field::Time)];
    const CatalogueReason reason = ParseJulianEpoch(Text(record, Field::Time), time.meaning.offset.value_or(0.0), timing.time);
    if (reason != CatalogueReason::None) return Problem(record, Field::Time, TimingReason::Value, reason);
    const std::optional<bool> secondary = SecondaryOf(Text(record, Field::Type));
    if (!secondary) {
      return Problem(record, Field::Type, Text(record, Field::Type).empty() ? TimingReason::Empty : TimingReason::NotAType);
    }
    timing.secondary = *secondary;
    if (std::optional<TimingProblem> problem = ReadScale(record, timing)) return problem;
    if (std::optional<TimingProblem> problem = ReadSigma(record, timing)) return problem;
    timing.star.assign(name);
    return std::nullopt;
  }

 private:
  static std::size_t Index(Field f) { return static_cast<std::size_t>(f); }

  std::string_view Text(const CsvRecord& record, Field field) const {
    const Column& c = columns_[Index(field)];
    return c.present ? TrimBlanks(record.Field(c.index)) : std::string_view();
  }

  // The cell decides alone only where the name is silent; where both speak they must agree. HJD in
  // the header with BJD in the cell gives ScaleDisagrees, with named set to Hjd.
  std::optional<TimingProblem> ReadScale(const CsvRecord& record, MinimumTiming& timing) const {
    const std::optional<TimingScale> named = columns_[Index(Field::Time)].meaning.scale;
    const std::string_view text = Text(record, Field::Scale);
    if (text.empty()) {
      if (!named) return Problem(record, Field::Scale, TimingReason::NoScale);
      timing.scale = *named;
      return std::nullopt;
    }
    const std::optional<TimingScale> scale = ScaleOf(text);
    if (!scale) return Problem(record, Field::Scale, TimingReason::NotAScale);
    if (named && *named != *scale) {
      TimingProblem p = Problem(record, Field::Scale, TimingReason::ScaleDisagrees);
      p.named = *named;
      return p;
    }
    timing.scale = *scale;
    return std::nullopt;
  }

  std::optional<TimingProblem> ReadSigma(const CsvRecord& record, MinimumTiming& timing) const {
    // The caller uses one timing for all rows; without this a blank cell would keep the sigma of
    // an earlier row.
    timing.sigmaDays.reset();
    const std::string_view text = Text(record, Field::Sigma);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const CatalogueReason reason = ParseCatalogueNumber(text, value);
    if (reason != CatalogueReason::None) return Problem(record, Field::Sigma, TimingReason::Value, reason);
    if (value < 0) return Problem(record, Field::Sigma, TimingReason::NegativeSigma);
    // Zero is accepted but leaves sigmaDays unset. In a column in seconds, 30 becomes 30 / 86400,
    // about 0.000347 days.
    if (value > 0) timing.sigmaDays = value * columns_[Index(Field::Sigma)].meaning.daysPerUnit;
    return std::nullopt;
  }

  TimingProblem Whole(CatalogueReason detail) const {
    TimingProblem p;
    p.kind = TimingReason::Record;
    p.detail = detail;
    return p;
  }

  TimingProblem Problem(const CsvRecord& record, Field field, TimingReason kind,
                        CatalogueReason detail = CatalogueReason::None) const {
    TimingProblem p;
    p.column = columns_[Index(field)].written;
    // A field without a column is named by its key, as scale when neither the header nor the row
    // gives one.
    if (p.column.empty()) p.column = kFieldKeys[Index(field)];
    p.value = PrintableText(Text(record, field), kShown);
    p.kind = kind;
    p.detail = detail;
    return p;
  }

  const Columns& columns_;
  std::size_t headerFields_;
};

TimingResult Failed(TimingFailure failure) {
  TimingResult result;
  result.error.failure = failure;
  return result;
}

// The columns of the header row, or the failure.
TimingFailure ReadHeader(const CsvRecord& header, Columns& columns, TimingError& error) {
  for (std::size_t i = 0; i < header.count; ++i) {
    const std::string_view written = TrimBlanks(header.fields[i]);
    const std::optional<Meaning> meaning = MeaningOf(written);
    if (!meaning) continue;
    Column& column = columns[static_cast<std::size_t>(meaning->field)];
    // HJD and BJD side by side both mean the time, so the file is refused rather than one of them
    // chosen.
    if (column.present) {
      error.column = column.written;
      error.otherColumn = PrintableText(written, kShown);
      return TimingFailure::DuplicateColumn;
    }
    column = Column{true, i, PrintableText(written, kShown), *meaning};
  }
  if (!columns[0].present && !columns[1].present && !columns[2].present) {
    error.line = header.line;
    return TimingFailure::NotRecognised;
  }
  for (std::size_t f = 0; f < 3; ++f) {
    if (!columns[f].present) {
      error.column = kFieldKeys[f];
      return TimingFailure::MissingColumn;
    }
  }
  // A scale column is enough here even if its cells are blank; ReadScale catches those row by row.
  if (!columns[static_cast<std::size_t>(Field::Scale)].present &&
      !columns[static_cast<std::size_t>(Field::Time)].meaning.scale) {
    error.column = columns[static_cast<std::size_t>(Field::Time)].written;
    return TimingFailure::NoScale;
  }
  return TimingFailure::None;
}

}  // namespace

TimingResult ReadTimingBytes(std::string_view bytes, bool strict) {
  if (bytes.size() > kTimingMaxBytes) return Failed(TimingFailure::TooLarge);
  CsvCursor cursor(bytes);
  CsvRecord record;
  bool any = false;
  while ((any = cursor.Next(record)) && record.Blank()) {
  }
  if (!any) return Failed(TimingFailure::NoHeader);
  if (record.fault != CatalogueReason::None) {
    TimingResult result = Failed(TimingFailure::BadHeader);
    result.error.line = record.line;
    result.error.fault = record.fault;
    return result;
  }
  Columns columns;
  TimingResult result;
  result.error.failure = ReadHeader(record, columns, result.error);
  if (result.error.failure != TimingFailure::None) return result;
  result.ok = true;
  // Keeps a reference to columns, but its own copy of the field count, because record is
  // overwritten by the loop.
  const RowReader rows(columns, record.count);
  MinimumTiming timing;
  while (cursor.Next(record)) {
    if (record.Blank()) continue;
    // Counts data rows from 1, blank ones and the header left out. At the end rowsRead equals the
    // timings plus rowsSkipped.
    timing.row = ++result.rowsRead;
    timing.line = record.line;
    std::optional<TimingProblem> problem = rows.Read(record, timing);
    if (!problem) {
      result.timings.push_back(timing);
      continue;
    }
    problem->row = timing.row;
    problem->line = record.line;
    if (strict) {
      TimingResult failed = Failed(TimingFailure::BadRow);
      failed.error.problem = std::move(*problem);
      return failed;
    }
    ++result.rowsSkipped;
    if (result.problems.size() < kMaxProblems) result.problems.push_back(std::move(*problem));
  }
  return result;
}

TimingResult ReadTimingFile(const std::string& path, bool strict) {
  FileReadError readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError, kTimingMaxBytes);
  if (!bytes) {
    // The same limit was given to ReadWholeFile, so a file over it is reported as it would be by
    // ReadTimingBytes; other failures, a read error among them, become CannotOpen.
    if (readError.systemError == EFBIG) return Failed(TimingFailure::TooLarge);
    TimingResult result = Failed(TimingFailure::CannotOpen);
    result.error.systemReason = readError.systemReason.empty() ? std::strerror(readError.systemError)
                                                               : readError.systemReason;
    return result;
  }
  return ReadTimingBytes(*bytes, strict);
}

}  // namespace dravo
