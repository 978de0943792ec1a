// The stars of a command-line calculation.

#include "cli/star_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/progress_line.h"
#include "files/catalogue_file.h"
#include "files/star_file.h"
#include "files/text_reader.h"
#include "messages/describe_failure.h"
#include "messages/catalogue_messages.h"
#include "text/cp437.h"

namespace dravo {
namespace {

std::optional<std::string> ReadStandardInput() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The exit status of a star file that cannot be used: 66 when it cannot be
// opened or read at all, 65 when its content is wrong.
int StatusOf(const StarFileError& error) {
  return error.failure == ReadFailure::CannotOpen || error.failure == ReadFailure::ReadError
             ? kExitNoInput
             : kExitBadData;
}

// The search's extras of a catalogue's star.
ObservingStar ObservingOf(const CatalogueStar& star) {
  ObservingStar extra;
  extra.phase2 = star.phase2;
  extra.minima = star.component == ElementsComponent::Primary     ? StarMinima::PrimariesOnly
                 : star.component == ElementsComponent::Secondary ? StarMinima::SecondariesOnly
                                                                  : StarMinima::Both;
  extra.clock = star.scale == RowTimeScale::Geocentric     ? StarClock::Geocentric
                : star.scale == RowTimeScale::Heliocentric ? StarClock::Heliocentric
                : star.scale == RowTimeScale::Barycentric  ? StarClock::Barycentric
                                                           : StarClock::Options;
  if (star.durationHours) extra.durationDays = *star.durationHours / 24;
  if (star.duration2Hours) extra.duration2Days = *star.duration2Hours / 24;
  return extra;
}

// The reader's options from --strict, --columns and --readme (whose text
// `readMe` keeps).
bool CatalogueOptionsOf(const PredictOptions& o, std::optional<std::string>& readMe,
                        CatalogueOptions& options, CalculationFailure& failure) {
  options.strict = o.strict;
  if (o.columnMap) options.columns = &*o.columnMap;
  if (!o.readMe) return true;
  FileReadError readError;
  readMe = ReadWholeFile(*o.readMe, readError);
  if (!readMe) {
    const std::string reason = readError.systemReason.empty()
                                   ? std::string(std::strerror(readError.systemError))
                                   : readError.systemReason;
    return Fail(failure, kExitNoInput, "the ReadMe " + *o.readMe + " cannot be opened: " + reason);
  }
  options.readMe = *readMe;
  options.tableName = *o.catalogue;
  return true;
}

// The stars of a catalogue with a header row, with their durations and
// secondary phases; the columns taken and problems on standard error.
bool ReadCatalogue(const PredictOptions& o, ObservingInputs& c, CalculationFailure& failure) {
  CatalogueOptions options;
  std::optional<std::string> readMe;
  if (!CatalogueOptionsOf(o, readMe, options, failure)) return false;
  CatalogueResult read;
  if (*o.catalogue == "-") {
    c.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput();
    if (!bytes) return Fail(failure, kExitNoInput, "standard input could not be read");
    read = ReadCatalogueBytes(*bytes, options);
  } else {
    c.starFileShown = *o.catalogue;
    read = ReadCatalogueFile(*o.catalogue, options);
  }
  if (!read.ok) {
    const int status = read.error.failure == CatalogueFailure::CannotOpen ? kExitNoInput
                       : read.error.failure == CatalogueFailure::MapColumnMissing ? kExitUsage
                                                                                 : kExitBadData;
    return Fail(failure, status, DescribeCatalogueError(c.starFileShown, read.error));
  }
  if (!o.quiet) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeCatalogueColumns(c.starFileShown, read).c_str());
  }
  for (const CatalogueProblem& problem : read.problems) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeCatalogueProblem(c.starFileShown, problem).c_str());
  }
  if (!read.problems.empty() || read.rowsSkipped > 0) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeCatalogueSummary(read).c_str());
  }
  if (o.elements == ElementsScale::GeocentricUtc && read.epochFrame != EpochTimeFrame::Unstated) {
    std::fprintf(stderr,
                 "dravonelle: the catalogue's epochs (column \"%s\") are %s: --elements %s would "
                 "correct for the light time\n",
                 read.epochColumn.c_str(),
                 read.epochFrame == EpochTimeFrame::Heliocentric ? "heliocentric" : "barycentric",
                 read.epochFrame == EpochTimeFrame::Heliocentric ? "hjd" : "bjd");
  }
  if (read.stars.empty()) {
    return Fail(failure, kExitBadData,
                c.starFileShown + ": no star could be used (" + DescribeCatalogueSummary(read) + ")");
  }
  for (const CatalogueStar& star : read.stars) {
    StarEntry entry;
    entry.Name = Utf8ToCp437IfUtf8(star.name);
    // The name as written, for the machine formats, when it is UTF-8 that
    // the code page could not hold as it is.
    if (entry.Name != star.name) entry.OwnName = star.name;
    entry.RaHours = star.raHours;
    entry.DecDegrees = star.decDegrees;
    entry.DecimalPosition = true;
    entry.Epoch = star.epoch;
    entry.Period = star.period;
    c.stars.stars.push_back(entry);
    c.stars.recordLines.push_back(star.line);
    c.observing.push_back(ObservingOf(star));
  }
  return true;
}

// The star file as named (case-insensitive fallback as in the dialogue, no
// upper-casing, no suffix), or standard input for "-".
bool ReadStarFileNamed(const std::string& name, ObservingInputs& in, CalculationFailure& failure,
                       ProgressLine* progress) {
  StarFileResult stars;
  if (name == "-") {
    in.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput();
    if (!bytes) return Fail(failure, kExitNoInput, "standard input could not be read");
    stars = ReadStarBytes(*bytes, in.starFileShown);
  } else {
    in.starFileShown = name;
    stars = ReadStarFile(name, name, progress);
  }
  if (!stars.ok) return Fail(failure, StatusOf(stars.error), DescribeStarFileError(stars.error));
  in.stars = std::move(stars.table);
  if (in.stars.StarCount() == 0) return Fail(failure, kExitBadData, in.starFileShown + ": no star in the file");
  return true;
}

}  // namespace

bool ReadStars(const PredictOptions& o, ObservingInputs& in, CalculationFailure& failure,
               ProgressLine* progress) {
  if (!o.catalogue) return ReadStarFileNamed(in.parameters.FileName, in, failure, progress);
  if (!ReadCatalogue(o, in, failure)) return false;
  in.parameters.FileName = in.starFileShown;
  return true;
}

}  // namespace dravo
