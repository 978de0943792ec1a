#include "files/star_file.h"

#include <cerrno>
#include <utility>

#include "files/file_lookup.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

// The heading lines skipped before the first record.
constexpr int kHeadingLines = 2;

StarFileResult Failure(StarFileError error, StarTable table = {}) {
  StarFileResult result;
  result.ok = false;
  result.table = std::move(table);
  result.error = std::move(error);
  return result;
}

}  // namespace

StarFileResult ReadStarBytes(std::string bytes, const std::string& shownName,
                             StarFileProgress* progress) {
  const std::size_t totalBytes = bytes.size();
  StarFileError error;
  error.fileName = shownName;
  error.lineFeedsAlone = LineEndsOf(bytes) == LineEnds::kMixed;
  TextReader reader(WithReadableLineEnds(Utf8ToCp437IfUtf8(std::move(bytes))));
  ReadFailure failure = ReadFailure::InputPastEnd;

  for (int heading = 1; heading <= kHeadingLines; ++heading) {
    if (!reader.ReadLine(failure)) {
      error.failure = failure;
      error.line = static_cast<std::size_t>(heading);
      return Failure(std::move(error));
    }
  }

  StarTable table;
  while (!reader.AtEnd()) {
    const std::size_t record = table.stars.size() + 1;
    const std::size_t line = reader.LineNumber();
    const bool tooMany = table.stars.size() >= kMaxStars;
    const bool stopped = !tooMany && progress && table.stars.size() % kReadProgressStars == 0 &&
                         [&] {
                           progress->Read(table.stars.size(), reader.Position(), totalBytes);
                           return progress->Cancelled();
                         }();
    if (tooMany || stopped) {
      // Nothing read is kept: the table of a refused file is never used.
      error.failure = tooMany ? ReadFailure::TooManyStars : ReadFailure::Cancelled;
      error.record = record;
      error.line = line;
      return Failure(std::move(error));
    }
    StarEntry star;
    bool complete = false;
    if (std::optional<std::string> name = reader.ReadTextItem(failure)) {
      star.Name = std::move(*name);
      complete = true;
      double* const fields[] = {&star.RaSexagesimal, &star.DecSexagesimal, &star.Epoch,
                                &star.Period};
      for (double* field : fields) {
        const std::optional<double> value = reader.ReadNumberItem(failure);
        if (!value) {
          complete = false;
          break;
        }
        *field = *value;
      }
    }
    if (!complete) {
      error.failure = failure;
      error.record = record;
      error.line = line;
      return Failure(std::move(error), std::move(table));
    }
    table.stars.push_back(std::move(star));
    table.recordLines.push_back(line);
  }

  StarFileResult result;
  result.ok = true;
  result.table = std::move(table);
  return result;
}

StarFileResult ReadStarFile(const std::string& path, const std::string& shownName,
                            StarFileProgress* progress) {
  FileReadError readError;
  std::optional<std::string> bytes = ReadWholeFile(path, readError, kMaxStarFileBytes);
  if (!bytes && readError.failure == ReadFailure::CannotOpen && readError.systemError == ENOENT) {
    // Typed names are upper-cased by the dialogue: find the file in any case,
    // and in the data folders when it is not in the working folder.
    const FileLookup lookup = ResolveStarFileName(path);
    if (lookup.check == FileCheck::Passed && lookup.path != path) {
      bytes = ReadWholeFile(lookup.path, readError, kMaxStarFileBytes);
    }
  }
  if (!bytes) {
    StarFileError error;
    error.failure = readError.failure;
    error.fileName = shownName;
    error.systemReason = readError.systemReason;
    error.systemError = readError.systemError;
    return Failure(std::move(error));
  }
  return ReadStarBytes(std::move(*bytes), shownName, progress);
}

}  // namespace dravo
