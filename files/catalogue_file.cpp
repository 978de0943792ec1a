#include "files/catalogue_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "files/catalogue_rows.h"
#include "files/csv_records.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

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

// The columns the header row names, or the reason it names too few.
std::optional<CatalogueError> ReadHeader(const CsvRecord& record, CatalogueColumns& columns) {
  for (std::size_t i = 0; i < record.count; ++i) {
    const std::string_view written = TrimBlanks(record.fields[i]);
    const std::optional<ColumnMeaning> meaning = CatalogueColumnMeaning(written);
    if (!meaning) continue;  // an extra column
    CatalogueColumn& column = columns[static_cast<std::size_t>(meaning->field)];
    if (column.present) {
      CatalogueError error = ErrorOf(CatalogueFailure::DuplicateColumn);
      error.column = column.written;
      error.otherColumn = PrintableText(written, kShownValueCharacters);
      return error;
    }
    column.present = true;
    column.index = i;
    column.written = PrintableText(written, kShownValueCharacters);
    column.meaning = *meaning;
  }
  bool anyRequired = false;
  for (std::size_t f = 0; f < kCatalogueRequiredFields; ++f) {
    anyRequired = anyRequired || columns[f].present;
  }
  if (!anyRequired) {
    CatalogueError error = ErrorOf(CatalogueFailure::HeaderNotRecognised);
    error.problem.line = record.line;
    return error;
  }
  for (std::size_t f = 0; f < kCatalogueRequiredFields; ++f) {
    if (!columns[f].present) {
      CatalogueError error = ErrorOf(CatalogueFailure::MissingColumn);
      error.missing = static_cast<CatalogueField>(f);
      return error;
    }
  }
  return std::nullopt;
}

// What the header says of the epochs and right ascensions, for the caller.
void NoteUnits(const CatalogueColumns& columns, CatalogueResult& result) {
  const CatalogueColumn& ra = columns[static_cast<std::size_t>(CatalogueField::Ra)];
  result.raUnit = !ra.meaning.raUnit ? RaUnitSource::AssumedDegrees
                  : *ra.meaning.raUnit == RaDecimalUnit::Hours ? RaUnitSource::StatedHours
                                                               : RaUnitSource::StatedDegrees;
  const CatalogueColumn& epoch = columns[static_cast<std::size_t>(CatalogueField::Epoch)];
  result.epochColumn = epoch.written;
  result.epochFrame = epoch.meaning.frame;
}

}  // namespace

CatalogueResult ReadCatalogueBytes(std::string_view bytes, const CatalogueOptions& options) {
  if (bytes.size() > options.maxBytes) {
    CatalogueError error = ErrorOf(CatalogueFailure::TooLarge);
    error.systemError = EFBIG;
    error.maxBytes = options.maxBytes;
    return Failed(std::move(error));
  }
  CsvCursor cursor(bytes);
  CsvRecord record;
  bool any = false;
  while ((any = cursor.Next(record)) && record.Blank()) {
  }
  if (!any) return Failed(ErrorOf(CatalogueFailure::NoHeader));
  if (record.fault != CatalogueReason::None) {
    CatalogueError error = ErrorOf(CatalogueFailure::BadHeader);
    error.problem.line = record.line;
    error.problem.kind = record.fault;
    return Failed(std::move(error));
  }
  CatalogueColumns columns;
  if (std::optional<CatalogueError> error = ReadHeader(record, columns)) {
    return Failed(std::move(*error));
  }

  CatalogueResult result;
  result.ok = true;
  NoteUnits(columns, result);
  const CatalogueRowReader rows(columns, record.count);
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

}  // namespace dravo
