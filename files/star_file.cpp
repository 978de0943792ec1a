#include "files/star_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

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

// The names as written in `original`, a file in UTF-8 that was read as
// code page 437 into `table`: read again under the same rules, each name
// kept where it differs from its code-page form. Nothing is kept unless
// the second reading finds the same records.
void KeepOwnNames(std::string original, StarTable& table) {
  TextReader reader(WithReadableLineEnds(std::move(original)));
  ReadFailure failure = ReadFailure::InputPastEnd;
  for (int heading = 1; heading <= kHeadingLines; ++heading) {
    if (!reader.ReadLine(failure)) return;
  }
  std::vector<std::string> names;
  while (!reader.AtEnd() && names.size() < table.stars.size()) {
    std::optional<std::string> name = reader.ReadTextItem(failure);
    if (!name) return;
    for (int field = 0; field < 4; ++field) {
      if (!reader.ReadNumberItem(failure)) return;
    }
    if (Utf8ToCp437IfUtf8(*name) != table.stars[names.size()].Name) return;
    names.push_back(std::move(*name));
  }
  if (names.size() != table.stars.size()) return;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] != table.stars[k].Name) table.stars[k].OwnName = std::move(names[k]);
  }
}

// Bytes looked at a block at a time: a loop of a fixed count the compiler
// turns into vector instructions (a byte loop over a file of megabytes
// costs a millisecond or more).
constexpr std::size_t kScanBlock = 64;

// The records a text of one record a line would hold: its line ends of
// either kind (a file with both has its lines counted once each by the
// larger), the headings taken off, never more than `most`. An estimate to
// reserve the table by, not a count.
std::size_t RecordsForeseen(const std::string& text, std::size_t most) {
  std::size_t lineFeeds = 0, returns = 0, at = 0;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (; at + kScanBlock <= text.size(); at += kScanBlock) {
    unsigned char feeds = 0, ends = 0;  // at most 64 each
    for (std::size_t k = 0; k < kScanBlock; ++k) {
      feeds = static_cast<unsigned char>(feeds + (bytes[at + k] == '\n' ? 1 : 0));
      ends = static_cast<unsigned char>(ends + (bytes[at + k] == '\r' ? 1 : 0));
    }
    lineFeeds += feeds;
    returns += ends;
  }
  for (; at < text.size(); ++at) {
    lineFeeds += bytes[at] == '\n' ? 1 : 0;
    returns += bytes[at] == '\r' ? 1 : 0;
  }
  const std::size_t lines = std::max(lineFeeds, returns) + 1;
  const auto headings = static_cast<std::size_t>(kHeadingLines);
  const std::size_t records = lines > headings ? lines - headings : 0;
  return std::min(records, most);
}

bool HasByteBeyondAscii(const std::string& text) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  for (; at + kScanBlock <= text.size(); at += kScanBlock) {
    unsigned char any = 0;
    for (std::size_t k = 0; k < kScanBlock; ++k) any = static_cast<unsigned char>(any | bytes[at + k]);
    if (any >= 0x80) return true;
  }
  for (; at < text.size(); ++at) {
    if (bytes[at] >= 0x80) return true;
  }
  return false;
}

// The next record into `star`: a name and four numbers (right ascension
// and declination as packed sexagesimal, epoch and period in days); false
// with the reason in `failure`, `star` then partly filled.
bool ReadRecord(TextReader& reader, ReadFailure& failure, StarEntry& star) {
  std::optional<std::string> name = reader.ReadTextItem(failure);
  if (!name) return false;
  star.Name = std::move(*name);
  double* const fields[] = {&star.RaSexagesimal, &star.DecSexagesimal, &star.Epoch, &star.Period};
  for (double* field : fields) {
    const std::optional<double> value = reader.ReadNumberItem(failure);
    if (!value) return false;
    *field = *value;
  }
  return true;
}

}  // namespace

StarFileResult ReadStarBytes(std::string bytes, const std::string& shownName,
                             StarFileProgress* progress, const InputLimits& limits) {
  const std::size_t totalBytes = bytes.size();
  StarFileError error;
  error.fileName = shownName;
  error.lineFeedsAlone = LineEndsOf(bytes) == LineEnds::kMixed;
  // A file in UTF-8 is read twice: as code page 437, then for its names as
  // written.
  // A file of ASCII alone is no UTF-8 of multi-byte sequences (nor has it
  // a byte-order mark): it reads as it is.
  std::string original;
  const bool beyondAscii = HasByteBeyondAscii(bytes);
  if (beyondAscii) original = bytes;
  std::string text = beyondAscii ? Utf8ToCp437IfUtf8(std::move(bytes)) : std::move(bytes);
  if (!original.empty() && text == original) original.clear();
  // The table reserved once rather than grown by doubling, which would
  // move every star and touch twice its pages.
  const std::size_t foreseen = RecordsForeseen(text, limits.stars);
  TextReader reader(WithReadableLineEnds(std::move(text)));
  ReadFailure failure = ReadFailure::InputPastEnd;

  for (int heading = 1; heading <= kHeadingLines; ++heading) {
    if (!reader.ReadLine(failure)) {
      error.failure = failure;
      error.line = static_cast<std::size_t>(heading);
      return Failure(std::move(error));
    }
  }

  StarTable table;
  table.stars.reserve(foreseen);
  table.recordLines.reserve(foreseen);
  const std::size_t maxStars = limits.stars;
  while (!reader.AtEnd()) {
    const std::size_t record = table.stars.size() + 1;
    const std::size_t line = reader.LineNumber();
    const bool tooMany = table.stars.size() >= maxStars;
    const bool stopped = !tooMany && progress && table.stars.size() % kReadProgressStars == 0 &&
                         [&] {
                           progress->Read(table.stars.size(), reader.Position(), totalBytes);
                           return progress->Cancelled();
                         }();
    if (tooMany || stopped) {
      // Nothing read is kept: the table of a refused file is never used.
      error.failure = tooMany ? ReadFailure::TooManyStars : ReadFailure::Cancelled;
      if (tooMany) error.maxStars = maxStars;
      error.record = record;
      error.line = line;
      return Failure(std::move(error));
    }
    StarEntry star;
    if (!ReadRecord(reader, failure, star)) {
      error.failure = failure;
      error.record = record;
      error.line = line;
      return Failure(std::move(error), std::move(table));
    }
    table.stars.push_back(std::move(star));
    table.recordLines.push_back(line);
  }

  if (!original.empty()) KeepOwnNames(std::move(original), table);
  StarFileResult result;
  result.ok = true;
  result.table = std::move(table);
  return result;
}

StarFileResult ReadStarFile(const std::string& path, const std::string& shownName,
                            StarFileProgress* progress, const InputLimits& limits) {
  FileReadError readError;
  const std::size_t maxBytes = limits.bytes;
  std::optional<std::string> bytes = ReadWholeFile(path, readError, maxBytes);
  if (!bytes && readError.failure == ReadFailure::CannotOpen && readError.systemError == ENOENT) {
    // Typed names are upper-cased by the dialogue: find the file in any case,
    // and in the data folders when it is not in the working folder.
    const FileLookup lookup = ResolveStarFileName(path);
    if (lookup.check == FileCheck::Passed && lookup.path != path) {
      bytes = ReadWholeFile(lookup.path, readError, maxBytes);
    }
  }
  if (!bytes) {
    StarFileError error;
    error.failure = readError.failure;
    error.fileName = shownName;
    error.systemReason = readError.systemReason;
    error.systemError = readError.systemError;
    if (error.systemError == EFBIG) error.maxBytes = maxBytes;
    return Failure(std::move(error));
  }
  return ReadStarBytes(std::move(*bytes), shownName, progress, limits);
}

}  // namespace dravo
