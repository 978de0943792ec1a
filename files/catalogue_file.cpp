#include "files/catalogue_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "files/csv_records.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

// The CSV reader's helpers under the names this file uses.
using Record = CsvRecord;
std::string_view Trim(std::string_view text) { return TrimBlanks(text); }
std::string Printable(std::string_view text, std::size_t limit) { return PrintableText(text, limit); }
std::vector<std::string> WordsOf(std::string_view name) { return ColumnNameWords(name); }
std::optional<double> OriginOffset(const std::string& word) { return ReducedJdOriginOffset(word); }

// Longest value, in characters, a problem keeps to show.
constexpr std::size_t kShownValueCharacters = 40;

// ---------------------------------------------------------------------------
// Column names.

enum class Field { Name, Ra, Dec, Epoch, Period, Duration, Phase2, Duration2 };
constexpr std::size_t kFieldCount = 8;
constexpr std::size_t kRequiredFields = 5;  // Name .. Period

constexpr std::array<std::string_view, kFieldCount> kFieldKeys = {
    "name", "ra", "dec", "epoch", "period", "duration", "phase2", "duration2"};

constexpr unsigned Bit(Field f) { return 1u << static_cast<unsigned>(f); }

// What a word of a column's name says about its values.
enum class Effect {
  None,
  Hours,         // right ascension in hours
  Degrees,       // right ascension in degrees
  Heliocentric,  // epochs are HJD
  Barycentric,   // epochs are BJD
  Reduced,       // epochs below 100000 are JD - 2400000
  Modified,      // epochs below 100000 are JD - 2400000.5
  HelioModified,
  BaryModified,
  Minutes,       // durations in minutes
  Days,          // durations in days
};

// A base name, as words split by spaces, and the field it names.
struct Alias {
  std::string_view words;
  Field field;
  Effect effect;
};
constexpr std::array<Alias, 34> kAliases = {{
    {"name", Field::Name, Effect::None},
    {"star", Field::Name, Effect::None},
    {"id", Field::Name, Effect::None},
    {"star name", Field::Name, Effect::None},
    {"ra", Field::Ra, Effect::None},
    {"raj2000", Field::Ra, Effect::None},
    {"right ascension", Field::Ra, Effect::None},
    {"radeg", Field::Ra, Effect::Degrees},
    {"dec", Field::Dec, Effect::None},
    {"dej2000", Field::Dec, Effect::None},
    {"decj2000", Field::Dec, Effect::None},
    {"de", Field::Dec, Effect::None},
    {"declination", Field::Dec, Effect::None},
    {"dedeg", Field::Dec, Effect::None},
    {"epoch", Field::Epoch, Effect::None},
    {"t0", Field::Epoch, Effect::None},
    {"min0", Field::Epoch, Effect::None},
    {"jd0", Field::Epoch, Effect::None},
    {"hjd0", Field::Epoch, Effect::Heliocentric},
    {"bjd0", Field::Epoch, Effect::Barycentric},
    {"mjd0", Field::Epoch, Effect::Modified},
    {"period", Field::Period, Effect::None},
    {"p", Field::Period, Effect::None},
    {"duration", Field::Duration, Effect::None},
    {"d", Field::Duration, Effect::None},
    {"dur", Field::Duration, Effect::None},
    {"phase2", Field::Phase2, Effect::None},
    {"secondary phase", Field::Phase2, Effect::None},
    {"phase ii", Field::Phase2, Effect::None},
    {"phase 2", Field::Phase2, Effect::None},
    {"duration2", Field::Duration2, Effect::None},
    {"dur2", Field::Duration2, Effect::None},
    {"d2", Field::Duration2, Effect::None},
    {"secondary duration", Field::Duration2, Effect::None},
}};

// A word that may follow a base name, for the fields in `fields`.
struct Qualifier {
  std::string_view word;
  unsigned fields;
  Effect effect;
};
constexpr unsigned kCoordinates = Bit(Field::Ra) | Bit(Field::Dec);
constexpr unsigned kDurations = Bit(Field::Duration) | Bit(Field::Duration2);
constexpr unsigned kDays = Bit(Field::Epoch) | Bit(Field::Period);
constexpr std::array<Qualifier, 38> kQualifiers = {{
    {"j2000", kCoordinates, Effect::None},
    {"h", Bit(Field::Ra), Effect::Hours},
    {"hr", Bit(Field::Ra), Effect::Hours},
    {"hrs", Bit(Field::Ra), Effect::Hours},
    {"hour", Bit(Field::Ra), Effect::Hours},
    {"hours", Bit(Field::Ra), Effect::Hours},
    {"hms", Bit(Field::Ra), Effect::Hours},
    {"deg", kCoordinates, Effect::Degrees},
    {"degree", kCoordinates, Effect::Degrees},
    {"degrees", kCoordinates, Effect::Degrees},
    {"d", kCoordinates, Effect::Degrees},
    {"dms", kCoordinates, Effect::Degrees},
    {"jd", Bit(Field::Epoch), Effect::None},
    {"rjd", Bit(Field::Epoch), Effect::Reduced},
    {"hjd", Bit(Field::Epoch), Effect::Heliocentric},
    {"bjd", Bit(Field::Epoch), Effect::Barycentric},
    {"mjd", Bit(Field::Epoch), Effect::Modified},
    {"hmjd", Bit(Field::Epoch), Effect::HelioModified},
    {"bmjd", Bit(Field::Epoch), Effect::BaryModified},
    {"tdb", Bit(Field::Epoch), Effect::None},
    {"tt", Bit(Field::Epoch), Effect::None},
    {"utc", Bit(Field::Epoch), Effect::None},
    {"d", kDays, Effect::None},
    {"day", kDays, Effect::None},
    {"days", kDays, Effect::None},
    {"h", kDurations, Effect::None},
    {"hr", kDurations, Effect::None},
    {"hrs", kDurations, Effect::None},
    {"hour", kDurations, Effect::None},
    {"hours", kDurations, Effect::None},
    {"min", kDurations, Effect::Minutes},
    {"mins", kDurations, Effect::Minutes},
    {"minute", kDurations, Effect::Minutes},
    {"minutes", kDurations, Effect::Minutes},
    {"d", kDurations, Effect::Days},
    {"day", kDurations, Effect::Days},
    {"days", kDurations, Effect::Days},
    {"phase", Bit(Field::Phase2), Effect::None},
}};

// What a column's name says of its values; a contradiction ("bjd0 (HJD)")
// leaves the name unrecognised.
struct ColumnMeaning {
  Field field = Field::Name;
  std::optional<RaDecimalUnit> raUnit;
  EpochTimeFrame frame = EpochTimeFrame::Unstated;
  std::optional<double> epochOffset;   // days added to epochs below 100000
  std::optional<double> hoursPerUnit;  // durations

  bool Apply(Effect effect) {
    auto set = [](auto& slot, auto value) {
      if (slot && *slot != value) return false;
      slot = value;
      return true;
    };
    auto frameIs = [this](EpochTimeFrame f) {
      if (frame != EpochTimeFrame::Unstated && frame != f) return false;
      frame = f;
      return true;
    };
    switch (effect) {
      case Effect::None: return true;
      case Effect::Hours: return set(raUnit, RaDecimalUnit::Hours);
      case Effect::Degrees: return set(raUnit, RaDecimalUnit::Degrees);
      case Effect::Heliocentric: return frameIs(EpochTimeFrame::Heliocentric);
      case Effect::Barycentric: return frameIs(EpochTimeFrame::Barycentric);
      case Effect::Reduced: return set(epochOffset, 0.0);
      case Effect::Modified: return set(epochOffset, 0.5);
      case Effect::HelioModified:
        return frameIs(EpochTimeFrame::Heliocentric) && set(epochOffset, 0.5);
      case Effect::BaryModified:
        return frameIs(EpochTimeFrame::Barycentric) && set(epochOffset, 0.5);
      case Effect::Minutes: return set(hoursPerUnit, 1.0 / 60.0);
      case Effect::Days: return set(hoursPerUnit, 24.0);
    }
    return false;
  }
};

std::optional<ColumnMeaning> MeaningOf(std::string_view name) {
  const std::vector<std::string> words = WordsOf(name);
  for (const Alias& alias : kAliases) {
    const std::vector<std::string> base = WordsOf(alias.words);
    if (words.size() < base.size() || !std::equal(base.begin(), base.end(), words.begin())) {
      continue;
    }
    ColumnMeaning meaning;
    meaning.field = alias.field;
    bool understood = meaning.Apply(alias.effect);
    for (std::size_t i = base.size(); understood && i < words.size(); ++i) {
      const std::string& word = words[i];
      if (alias.field == Field::Epoch) {
        if (const std::optional<double> offset = OriginOffset(word)) {
          understood = !meaning.epochOffset || *meaning.epochOffset == *offset;
          meaning.epochOffset = offset;
          continue;
        }
      }
      understood = false;
      for (const Qualifier& q : kQualifiers) {
        if (q.word == word && (q.fields & Bit(alias.field)) != 0) {
          understood = meaning.Apply(q.effect);
          break;
        }
      }
    }
    if (understood) return meaning;
  }
  return std::nullopt;
}

// "dec, dej2000, decj2000, ..." for a message.
std::string AcceptedNames(Field field) {
  std::string names;
  for (const Alias& alias : kAliases) {
    if (alias.field != field) continue;
    if (!names.empty()) names += ", ";
    names += alias.words;
  }
  return names;
}

struct Column {
  bool present = false;
  std::size_t index = 0;
  std::string written;  // the header's name, printable
  ColumnMeaning meaning;
};

// ---------------------------------------------------------------------------
// Rows.

class RowReader {
 public:
  explicit RowReader(const std::array<Column, kFieldCount>& columns, std::size_t headerFields)
      : columns_(columns), headerFields_(headerFields) {}

  // Reads one non-blank record into `star`, or says why it is refused.
  std::optional<CatalogueProblem> Read(const Record& record, CatalogueStar& star) const {
    if (record.fault != CatalogueReason::None) return RowProblem(record.fault);
    if (record.count < headerFields_) return RowProblem(CatalogueReason::TooFewFields, record.count);
    for (std::size_t i = headerFields_; i < record.count; ++i) {
      // Spreadsheets pad rows with empty fields: only text is too much.
      if (!Trim(record.fields[i]).empty()) {
        return RowProblem(CatalogueReason::TooManyFields, record.count);
      }
    }
    std::optional<CatalogueProblem> problem;
    auto check = [&](Field field, CatalogueReason reason) {
      if (reason == CatalogueReason::None || problem) return reason == CatalogueReason::None;
      problem = ValueProblem(record, field, reason);
      return false;
    };
    auto text = [&](Field field) { return Text(record, field); };

    const std::string_view name = Trim(text(Field::Name));
    CatalogueReason nameReason = CatalogueReason::None;
    if (name.empty()) {
      nameReason = CatalogueReason::Empty;
    } else if (!IsValidUtf8(name)) {
      nameReason = CatalogueReason::NameNotUtf8;
    } else if (HasControlCharacter(name)) {
      nameReason = CatalogueReason::NameHasControl;
    }
    if (!check(Field::Name, nameReason)) return problem;

    const RaDecimalUnit raUnit =
        columns_[Index(Field::Ra)].meaning.raUnit.value_or(RaDecimalUnit::Degrees);
    if (!check(Field::Ra, ParseRightAscension(text(Field::Ra), raUnit, star.raHours))) return problem;
    if (!check(Field::Dec, ParseDeclination(text(Field::Dec), star.decDegrees))) return problem;
    const double offset = columns_[Index(Field::Epoch)].meaning.epochOffset.value_or(0.0);
    if (!check(Field::Epoch, ParseJulianEpoch(text(Field::Epoch), offset, star.epoch))) return problem;
    CatalogueReason periodReason = ParseCatalogueNumber(text(Field::Period), star.period);
    if (periodReason == CatalogueReason::None && !(star.period > 0)) {
      periodReason = CatalogueReason::PeriodNotPositive;
    }
    if (!check(Field::Period, periodReason)) return problem;

    star.durationHours.reset();
    if (!check(Field::Duration, ReadDuration(record, Field::Duration, star.period, star.durationHours))) {
      return problem;
    }
    star.phase2 = 0.5;
    if (!Trim(text(Field::Phase2)).empty()) {
      CatalogueReason phaseReason = ParseCatalogueNumber(text(Field::Phase2), star.phase2);
      if (phaseReason == CatalogueReason::None && !(star.phase2 > 0 && star.phase2 < 1)) {
        phaseReason = CatalogueReason::Phase2OutOfRange;
      }
      if (!check(Field::Phase2, phaseReason)) return problem;
    }
    star.duration2Hours.reset();
    if (!check(Field::Duration2,
               ReadDuration(record, Field::Duration2, star.period, star.duration2Hours))) {
      return problem;
    }
    star.name.assign(name);
    star.line = record.line;
    return std::nullopt;
  }

 private:
  static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }

  std::string_view Text(const Record& record, Field field) const {
    const Column& column = columns_[Index(field)];
    return column.present ? record.Field(column.index) : std::string_view();
  }

  // An optional duration: empty is none; otherwise more than 0 and less
  // than the period, in hours after the column's unit.
  CatalogueReason ReadDuration(const Record& record, Field field, double periodDays,
                               std::optional<double>& hours) const {
    const std::string_view text = Text(record, field);
    if (Trim(text).empty()) return CatalogueReason::None;
    double value = 0;
    const CatalogueReason reason = ParseCatalogueNumber(text, value);
    if (reason != CatalogueReason::None) return reason;
    value *= columns_[Index(field)].meaning.hoursPerUnit.value_or(1.0);
    if (!(value > 0)) return CatalogueReason::DurationNotPositive;
    if (!(value < periodDays * 24.0)) return CatalogueReason::DurationNotBelowPeriod;
    hours = value;
    return CatalogueReason::None;
  }

  CatalogueProblem RowProblem(CatalogueReason kind, std::size_t fields = 0) const {
    CatalogueProblem problem;
    problem.kind = kind;
    problem.reason = CatalogueReasonText(kind);
    if (kind == CatalogueReason::TooFewFields || kind == CatalogueReason::TooManyFields) {
      problem.reason += " (" + std::to_string(fields) + " fields, the header has " +
                        std::to_string(headerFields_) + ")";
    }
    return problem;
  }

  CatalogueProblem ValueProblem(const Record& record, Field field, CatalogueReason kind) const {
    CatalogueProblem problem;
    problem.column = columns_[Index(field)].written;
    problem.value = Printable(Trim(Text(record, field)), kShownValueCharacters);
    problem.kind = kind;
    problem.reason = CatalogueReasonText(kind);
    return problem;
  }

  const std::array<Column, kFieldCount>& columns_;
  std::size_t headerFields_;
};

CatalogueResult Failed(CatalogueError error) {
  CatalogueResult result;
  result.ok = false;
  result.error = std::move(error);
  return result;
}

CatalogueError ErrorOf(CatalogueFailure failure) {
  CatalogueError error;
  error.failure = failure;
  return error;
}

}  // namespace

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
  }
  return "is not accepted";
}

CatalogueResult ReadCatalogueBytes(std::string_view bytes, const CatalogueOptions& options) {
  if (bytes.size() > options.maxBytes) {
    CatalogueError error = ErrorOf(CatalogueFailure::TooLarge);
    error.systemError = EFBIG;
    error.maxBytes = options.maxBytes;
    return Failed(std::move(error));
  }
  CsvCursor cursor(bytes);
  Record record;
  bool any = false;
  while ((any = cursor.Next(record)) && record.Blank()) {
  }
  if (!any) return Failed(ErrorOf(CatalogueFailure::NoHeader));
  if (record.fault != CatalogueReason::None) {
    CatalogueError error = ErrorOf(CatalogueFailure::BadHeader);
    error.problem.line = record.line;
    error.problem.kind = record.fault;
    error.problem.reason = CatalogueReasonText(record.fault);
    return Failed(std::move(error));
  }

  std::array<Column, kFieldCount> columns;
  for (std::size_t i = 0; i < record.count; ++i) {
    const std::string_view written = Trim(record.fields[i]);
    const std::optional<ColumnMeaning> meaning = MeaningOf(written);
    if (!meaning) continue;  // an extra column
    Column& column = columns[static_cast<std::size_t>(meaning->field)];
    if (column.present) {
      CatalogueError error = ErrorOf(CatalogueFailure::DuplicateColumn);
      error.column = column.written;
      error.otherColumn = Printable(written, kShownValueCharacters);
      return Failed(std::move(error));
    }
    column.present = true;
    column.index = i;
    column.written = Printable(written, kShownValueCharacters);
    column.meaning = *meaning;
  }
  bool anyRequired = false;
  for (std::size_t f = 0; f < kRequiredFields; ++f) anyRequired = anyRequired || columns[f].present;
  if (!anyRequired) {
    CatalogueError error = ErrorOf(CatalogueFailure::HeaderNotRecognised);
    error.problem.line = record.line;
    return Failed(std::move(error));
  }
  for (std::size_t f = 0; f < kRequiredFields; ++f) {
    if (!columns[f].present) {
      CatalogueError error = ErrorOf(CatalogueFailure::MissingColumn);
      error.column = kFieldKeys[f];
      return Failed(std::move(error));
    }
  }

  CatalogueResult result;
  result.ok = true;
  const Column& ra = columns[static_cast<std::size_t>(Field::Ra)];
  result.raUnit = !ra.meaning.raUnit ? RaUnitSource::AssumedDegrees
                  : *ra.meaning.raUnit == RaDecimalUnit::Hours ? RaUnitSource::StatedHours
                                                               : RaUnitSource::StatedDegrees;
  const Column& epoch = columns[static_cast<std::size_t>(Field::Epoch)];
  result.epochColumn = epoch.written;
  result.epochFrame = epoch.meaning.frame;

  const RowReader rows(columns, record.count);
  CatalogueStar star;
  while (cursor.Next(record)) {
    if (record.Blank()) continue;
    star.row = ++result.rowsRead;
    std::optional<CatalogueProblem> problem = rows.Read(record, star);
    if (!problem) {
      result.stars.push_back(star);
      continue;
    }
    problem->row = star.row;
    problem->line = record.line;
    if (options.strict) {
      CatalogueError error = ErrorOf(CatalogueFailure::BadRow);
      error.problem = std::move(*problem);
      return Failed(std::move(error));
    }
    ++result.rowsSkipped;
    if (result.problems.size() < options.maxProblems) result.problems.push_back(std::move(*problem));
  }
  return result;
}

CatalogueResult ReadCatalogueFile(const std::string& path, const CatalogueOptions& options) {
  auto tooLarge = [&options] {
    CatalogueError error = ErrorOf(CatalogueFailure::TooLarge);
    error.systemError = EFBIG;
    error.maxBytes = options.maxBytes;
    return Failed(std::move(error));
  };
  // A look first, so that a file over the limit is not read at all;
  // ReadWholeFile looks again at what it opened.
  struct stat st {};
  if (path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > options.maxBytes) {
    return tooLarge();
  }
  FileReadError readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError);
  if (!bytes) {
    if (readError.systemError == EFBIG) return tooLarge();
    CatalogueError error = ErrorOf(CatalogueFailure::CannotOpen);
    error.systemError = readError.systemError;
    error.systemReason = readError.systemReason;
    return Failed(std::move(error));
  }
  return ReadCatalogueBytes(*bytes, options);
}

std::string DescribeCatalogueProblem(std::string_view fileName, const CatalogueProblem& problem) {
  std::string text(fileName);
  text += " row " + std::to_string(problem.row) + " (line " + std::to_string(problem.line) + ")";
  if (problem.column.empty()) return text + ": " + problem.reason;
  text += ", column \"" + problem.column + "\"";
  if (problem.kind == CatalogueReason::Empty) return text + " " + problem.reason;
  return text + ": \"" + problem.value + "\" " + problem.reason;
}

std::string DescribeCatalogueError(std::string_view fileName, const CatalogueError& error) {
  const std::string file(fileName);
  const std::string line = std::to_string(error.problem.line);
  switch (error.failure) {
    case CatalogueFailure::None:
      return file + " was read";
    case CatalogueFailure::CannotOpen:
      return file + " cannot be opened: " +
             (error.systemReason.empty() ? std::string(std::strerror(error.systemError))
                                         : error.systemReason);
    case CatalogueFailure::TooLarge:
      return file + " is too large for a catalogue (more than " +
             (error.maxBytes % (std::size_t{1} << 20) == 0
                  ? std::to_string(error.maxBytes >> 20) + " MB)"
                  : std::to_string(error.maxBytes) + " bytes)");
    case CatalogueFailure::NoHeader:
      return file + " is empty: the first row must name the columns";
    case CatalogueFailure::HeaderNotRecognised:
      return file + " line " + line +
             ": the first row does not name the columns (it needs name, ra, dec, epoch, period)";
    case CatalogueFailure::BadHeader:
      return file + " line " + line + ": the header row " + error.problem.reason;
    case CatalogueFailure::MissingColumn: {
      std::string names;
      for (std::size_t f = 0; f < kFieldCount; ++f) {
        if (kFieldKeys[f] == error.column) names = AcceptedNames(static_cast<Field>(f));
      }
      return file + " has no \"" + error.column + "\" column (accepted names: " + names + ")";
    }
    case CatalogueFailure::DuplicateColumn:
      return file + ": columns \"" + error.column + "\" and \"" + error.otherColumn +
             "\" name the same value";
    case CatalogueFailure::BadRow:
      return DescribeCatalogueProblem(fileName, error.problem);
  }
  return file + " cannot be read";
}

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
