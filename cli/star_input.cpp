// The stars of a command-line calculation.

#include "cli/star_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "astro/calendar.h"
#include "cli/progress_line.h"
#include "files/catalogue_file.h"
#include "files/input_limits.h"
#include "files/star_file.h"
#include "files/text_reader.h"
#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "messages/catalogue_messages.h"
#include "text/cp437.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// A line on standard error, nothing in it acting on the terminal.
void Say(const std::string& message) { std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(message).c_str()); }

// Standard input to its end, under the limits of every input.
std::optional<std::string> ReadStandardInput(CalculationFailure& failure) {
  const std::size_t limit = MachineInputLimits().bytes;
  StreamRead read = ReadStreamBounded(STDIN_FILENO, limit);
  if (read.tooLarge) {
    Fail(failure, kExitBadData, "standard input is too large (more than " + SizeText(limit) + ")");
  } else if (!read.bytes) {
    Fail(failure, kExitNoInput, std::string("standard input could not be read: ") + std::strerror(read.systemError));
  }
  return std::move(read.bytes);
}

// The exit status of a star file that cannot be used: 66 when it cannot be
// opened or read at all, 65 when its content is wrong.
int StatusOf(const StarFileError& error) {
  if (error.systemError == EFBIG) return kExitBadData;  // too large: its content, not its absence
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
  extra.offsetDays = star.offsetDays;
  extra.quadratic = star.quadratic;
  extra.sigmaEpochDays = star.epochErrorDays;
  extra.sigmaPeriodDays = star.periodErrorDays;
  extra.sigmaQuadraticDays = star.quadraticErrorDays;
  return extra;
}

// Whether a star's extras are all the defaults, as a missing one is taken.
bool IsPlain(const ObservingStar& s) {
  return s.phase2 == 0.5 && !s.durationDays && !s.duration2Days && s.minima == StarMinima::Both &&
         s.clock == StarClock::Options && s.offsetDays == 0 && s.quadratic == 0 && !s.sigmaEpochDays &&
         !s.sigmaPeriodDays && !s.sigmaQuadraticDays;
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

// A warning for each star whose epoch is centuries from the search's start.
void WarnOfFarEpochs(const ObservingInputs& in, const CatalogueResult& read) {
  const RunParameters& p = in.parameters;
  int16_t year = static_cast<int16_t>(p.Year < 1000 ? p.Year + 1900 : p.Year);
  const double start = CalendarToReducedJD(year, p.Month, p.Day, 20, 0, 0.0f);
  for (const FarEpoch& far : FindFarEpochs(read, start)) {
    std::fprintf(stderr, "dravonelle: %s\n", DescribeFarEpoch(in.starFileShown, read, far).c_str());
  }
}

// What reading the catalogue found, on standard error: the columns taken
// (unless --quiet), each problem and their count, epochs in a frame the
// elements' scale does not correct, and epochs far from the search.
void TellWhatWasRead(const PredictOptions& o, const ObservingInputs& c, const CatalogueResult& read) {
  if (!o.quiet) {
    Say(DescribeCatalogueColumns(ShownValue(c.starFileShown), read));
  }
  for (const CatalogueProblem& problem : read.problems) {
    Say(DescribeCatalogueProblem(ShownValue(c.starFileShown), problem));
  }
  if (!read.problems.empty() || read.rowsSkipped > 0) {
    Say(DescribeCatalogueSummary(read));
  }
  if (o.elements == ElementsScale::GeocentricUtc && read.epochFrame != EpochTimeFrame::Unstated) {
    const bool helio = read.epochFrame == EpochTimeFrame::Heliocentric;
    Say("the catalogue's epochs (column \"" + ShownValue(read.epochColumn) + "\") are " +
        (helio ? "heliocentric" : "barycentric") + ": --elements " + (helio ? "hjd" : "bjd") +
        " would correct for the light time");
  }
  WarnOfFarEpochs(c, read);
}

// The stars of `read` as the run's tables in `c`: positions in decimal
// hours and degrees, names in code page 437 (with the UTF-8 name kept where
// it differs), the observing extras and, where the catalogue gives any,
// the traits (moved out of `read`).
void TakeStars(CatalogueResult& read, ObservingInputs& c) {
  // Only a catalogue that says something of its stars carries it on.
  const bool traits =
      std::any_of(read.stars.begin(), read.stars.end(), [](const CatalogueStar& s) { return s.traits.Any(); });
  // Each table made at its size at once (no copies while it grows).
  c.stars.stars.reserve(read.stars.size());
  c.stars.recordLines.reserve(read.stars.size());
  c.observing.reserve(read.stars.size());
  if (traits) c.traits.reserve(read.stars.size());
  for (CatalogueStar& star : read.stars) {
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
    if (traits) c.traits.push_back(std::move(star.traits));
  }
  // Extras all the defaults take no memory: a missing star's are those.
  if (std::all_of(c.observing.begin(), c.observing.end(), IsPlain)) std::vector<ObservingStar>().swap(c.observing);
}

// The stars of a catalogue with a header row, with their durations and
// secondary phases; the columns taken and problems on standard error.
bool ReadCatalogue(const PredictOptions& o, ObservingInputs& c, CalculationFailure& failure,
                   ProgressLine* progress) {
  CatalogueOptions options;
  std::optional<std::string> readMe;
  if (!CatalogueOptionsOf(o, readMe, options, failure)) return false;
  CatalogueResult read;
  if (*o.catalogue == "-") {
    c.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput(failure);
    if (!bytes) return false;
    read = ReadCatalogueBytes(*bytes, options);
  } else {
    c.starFileShown = *o.catalogue;
    read = ReadCatalogueFile(*o.catalogue, options);
  }
  // The lines below start on a line of their own; a stop asked for while
  // the file was read is taken before them.
  if (progress != nullptr) {
    progress->Erase();
    if (progress->Cancelled()) return Fail(failure, kExitInterrupted, DescribeCommandFailure(CommandFailure::Stopped));
  }
  if (!read.ok) {
    const int status = read.error.failure == CatalogueFailure::CannotOpen ? kExitNoInput
                       : read.error.failure == CatalogueFailure::MapColumnMissing ? kExitUsage
                                                                                 : kExitBadData;
    return Fail(failure, status, DescribeCatalogueError(ShownValue(c.starFileShown), read.error));
  }
  TellWhatWasRead(o, c, read);
  if (read.stars.empty()) {
    return Fail(failure, kExitBadData,
                ShownValue(c.starFileShown) + ": no star could be used (" + DescribeCatalogueSummary(read) + ")");
  }
  TakeStars(read, c);
  return true;
}

// The star file as named (case-insensitive fallback as in the dialogue, no
// upper-casing, no suffix), or standard input for "-".
bool ReadStarFileNamed(const std::string& name, ObservingInputs& in, CalculationFailure& failure,
                       ProgressLine* progress) {
  StarFileResult stars;
  if (name == "-") {
    in.starFileShown = "standard input";
    const std::optional<std::string> bytes = ReadStandardInput(failure);
    if (!bytes) return false;
    stars = ReadStarBytes(*bytes, in.starFileShown);
  } else {
    in.starFileShown = name;
    stars = ReadStarFile(name, name, progress);
  }
  if (!stars.ok) {
    StarFileError shown = stars.error;
    shown.fileName = ShownValue(shown.fileName);
    return Fail(failure, StatusOf(shown), DescribeStarFileError(shown));
  }
  in.stars = std::move(stars.table);
  if (in.stars.StarCount() == 0) return Fail(failure, kExitBadData, NoStarInFile(ShownValue(in.starFileShown)));
  return true;
}

}  // namespace

bool ReadStars(const PredictOptions& o, ObservingInputs& in, CalculationFailure& failure,
               ProgressLine* progress) {
  if (!o.catalogue) return ReadStarFileNamed(in.parameters.FileName, in, failure, progress);
  if (!ReadCatalogue(o, in, failure, progress)) return false;
  in.parameters.FileName = in.starFileShown;
  return true;
}

}  // namespace dravo
