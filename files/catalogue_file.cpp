/*
 * Reads a star catalogue from memory or from a file into a CatalogueResult, and picks out stars
 * whose epochs lie far from a given date. A file is checked for size, read whole and then treated
 * as bytes in memory; the bytes are opened as a fixed-width table when a ReadMe is given,
 * otherwise as a delimited one. Both kinds go through the same loop, which resolves the columns
 * once and then reads row by row. A bad row is skipped and noted, or ends the reading in strict
 * mode. A failed result carries an error and no stars.
 */
#include "files/catalogue_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <utility>

#include "files/catalogue_layout.h"
#include "files/catalogue_rows.h"
#include "files/catalogue_table.h"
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

// Sets the kind of failure only; the caller fills in the limit, the row or the system error that
// belongs to it.
CatalogueError ErrorOf(CatalogueFailure failure) {
  CatalogueError error;
  error.failure = failure;
  return error;
}

// What the header says of the epochs and right ascensions, and every
// column taken, for the caller.
void NoteColumns(const CatalogueLayout& layout, CatalogueResult& result) {
  const CatalogueColumns& columns = layout.columns;
  const CatalogueColumn& ra = columns[static_cast<std::size_t>(CatalogueField::Ra)];
  // Without a single right ascension column the unit counts as stated hours, since the split
  // columns begin with hours. A column that is present but names no unit is taken as degrees.
  result.raUnit = !ra.present || !ra.meaning.raUnit ? (ra.present ? RaUnitSource::AssumedDegrees
                                                                  : RaUnitSource::StatedHours)
                  : *ra.meaning.raUnit == RaDecimalUnit::Hours ? RaUnitSource::StatedHours
                                                               : RaUnitSource::StatedDegrees;
  const CatalogueColumn& epoch = columns[static_cast<std::size_t>(CatalogueField::Epoch)];
  result.epochColumn = epoch.written;
  result.epochFrame = epoch.meaning.frame;
  result.equinoxColumn = layout.equinoxColumn;
  for (const CatalogueColumn& column : columns) {
    if (column.present) {
      result.chosen.push_back({column.meaning.field, column.written, column.meaning, column.choice});
    }
  }
}

// `lines`: the lines of the text, at least its rows, so that the stars'
// table is made at its size at once (capped by the star limit).
CatalogueResult ReadTable(CatalogueTable table, const CatalogueOptions& options, std::size_t lines) {
  // This test comes before the header and rows are touched, as `rows` is dereferenced just below.
  if (table.error) return Failed(std::move(*table.error));
  const CatalogueLayout layout = ResolveCatalogueLayout(table.header, options.columns, *table.rows);
  if (layout.error) return Failed(*layout.error);

  CatalogueResult result;
  result.ok = true;
  NoteColumns(layout, result);
  result.stars.reserve(std::min(lines, options.maxStars));
  const CatalogueRowReader rows(layout.columns, table.header.names.size());
  // One star and one record serve all rows, so a field that Read left unset would keep the value
  // of the row before.
  CatalogueStar star;
  CsvRecord record;
  while (table.rows->Next(record)) {
    if (record.Blank()) continue;
    // Blank records are passed over before the count, so row numbers can fall behind line numbers;
    // problems carry both.
    star.row = ++result.rowsRead;
    std::optional<CatalogueProblem> problem = rows.Read(record, star);
    if (!problem) {
      // Tested only for a usable star and before it is added: exactly maxStars are accepted, and
      // one more fails the whole reading. Skipped rows do not count towards the limit.
      if (result.stars.size() == options.maxStars) {
        CatalogueError error = ErrorOf(CatalogueFailure::TooManyStars);
        error.maxStars = options.maxStars;
        error.problem.row = star.row;
        error.problem.line = record.line;
        return Failed(std::move(error));
      }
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
    // The list is capped but the count is not: with a cap of 2 and 5 bad rows, 2 problems are kept
    // and rowsSkipped is 5.
    if (result.problems.size() < options.maxProblems) result.problems.push_back(std::move(*problem));
  }
  return result;
}

}  // namespace

CatalogueResult ReadCatalogueBytes(std::string_view bytes, const CatalogueOptions& options) {
  if (bytes.size() > options.maxBytes) {
    CatalogueError error = ErrorOf(CatalogueFailure::TooLarge);
    error.systemError = EFBIG;
    error.maxBytes = options.maxBytes;
    return Failed(std::move(error));
  }
  // The 1 stands for a last line without a newline: "a\nb" has one newline and two lines.
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  if (options.readMe) {
    return ReadTable(OpenFixedWidthCatalogue(bytes, *options.readMe, options.tableName), options, lines);
  }
  return ReadTable(OpenDelimitedCatalogue(bytes), options, lines);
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
  // A path with a NUL inside is not looked up, because c_str() would end there and name another
  // file. Only a regular file's size is trusted to be its length. If stat fails, the read below
  // reports the reason.
  if (path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > options.maxBytes) {
    return tooLarge();
  }
  FileReadError readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError, options.maxBytes);
  if (!bytes) {
    // The read can still meet the limit, when the file has grown since or is not a regular one;
    // the error is then the same as above.
    if (readError.systemError == EFBIG) return tooLarge();
    CatalogueError error = ErrorOf(CatalogueFailure::CannotOpen);
    error.systemError = readError.systemError;
    error.systemReason = readError.systemReason;
    return Failed(std::move(error));
  }
  return ReadCatalogueBytes(*bytes, options);
}

// `windowStart` must be on the same day count as the epochs. The result holds indices into
// result.stars, so it fits only while that list keeps its order.
std::vector<FarEpoch> FindFarEpochs(const CatalogueResult& result, double windowStart) {
  constexpr double kDaysPerYear = 365.25;
  // The origins a reduced epoch is most often written from.
  constexpr double kLikelyOffsets[] = {50000, 57000, 54833, 0.5};
  std::vector<FarEpoch> far;
  for (std::size_t i = 0; i < result.stars.size(); ++i) {
    const double epoch = result.stars[i].epoch;
    const double years = (epoch - windowStart) / kDaysPerYear;
    // Written as a negation so that an epoch that is not a number is passed over too.
    if (!(std::fabs(years) > kFarEpochYears)) continue;
    FarEpoch f{i, years, std::nullopt};
    for (double offset : kLikelyOffsets) {
      // The first offset that brings the epoch near enough wins. With a start of 60000, an epoch
      // of 10000 is about -136.9 years away; if that counts as far, adding 50000 lands on the
      // start itself.
      if (std::fabs(epoch + offset - windowStart) / kDaysPerYear < kNearEpochYears) {
        f.likelyOffset = offset;
        break;
      }
    }
    far.push_back(f);
  }
  return far;
}

}  // namespace dravo
