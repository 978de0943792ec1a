// The command line's calculation: the options as the observing
// calculation's inputs, and the calculation run.

#include "cli/calculation.h"
#include "cli/star_filter_options.h"
#include "cli/minimum_trust.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "cli/progress_line.h"
#include "cli/run_answers.h"
#include "cli/star_input.h"
#include "files/file_lookup.h"
#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "messages/horizon_messages.h"
#include "text/cp437.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// An output that is one of the inputs would destroy it: refused before
// anything is read.
bool OutputIsNoInput(const PredictOptions& o, const RunParameters& p, CalculationFailure& failure) {
  if (!o.output) return true;
  std::vector<NamedInput> inputs;
  if (!o.noSettings) inputs.push_back({"the settings file", o.settingsFile});
  if (o.horizon) inputs.push_back({"the horizon file", *o.horizon});
  const std::string& stars = o.catalogue ? *o.catalogue : p.FileName;
  const char* role = o.catalogue ? "the catalogue" : "the star file";
  if (stars == "-") {
    inputs.push_back({role, "", true});
  } else {
    // The star file as its reader finds it (case, data folders); a catalogue as named.
    const FileLookup found = ResolveStarFileName(stars);
    const bool lookedUp = !o.catalogue && found.check == FileCheck::Passed;
    inputs.push_back({role, lookedUp ? found.path : stars});
  }
  if (const std::optional<std::string> clash = InputAtOutput(*o.output, inputs)) {
    return Fail(failure, kExitCannotWrite, OutputIsInput(ShownValue(*o.output), *clash));
  }
  return true;
}


bool IsChart(OutputFormat format) {
  return format == OutputFormat::Svg || format == OutputFormat::Pdf || format == OutputFormat::Png ||
         format == OutputFormat::Html;
}

// What the options ask of the calculation beyond the answers and the stars.
void AskedExtras(const PredictOptions& o, ObservingInputs& in) {
  in.elements = o.elements;
  if (o.durationHours) in.durationDays = *o.durationHours / 24;
  in.coverage = o.coverage;
  in.moon = o.format != OutputFormat::Report;
  in.sky = o.format != OutputFormat::Report;
  in.dropMoonFlagged = o.maxMoonFlag;
  in.nights = o.format != OutputFormat::Report;
  in.moonHours = IsChart(o.format);
  in.jobs = static_cast<unsigned>(o.jobs);
}

// --horizon: the profile read; false with the failure set.
bool ReadHorizon(const PredictOptions& o, ObservingInputs& in, CalculationFailure& failure) {
  if (!o.horizon) return true;
  HorizonResult read = ReadHorizonFile(*o.horizon);
  if (!read.profile) {
    const int status = read.error.failure == HorizonFailure::CannotOpen ? kExitNoInput : kExitBadData;
    return Fail(failure, status, DescribeHorizonError(*o.horizon, read.error));
  }
  in.horizon = std::move(read.profile);
  return true;
}

}  // namespace

std::optional<ObservingRun> Calculate(const PredictOptions& o, CalculationFailure& failure,
                                      ProgressLine* progress) {
  ObservingInputs in;
  if (!AnswersFromOptions(o, in.parameters, in.zone, failure)) return std::nullopt;
  if (!OutputIsNoInput(o, in.parameters, failure)) return std::nullopt;
  if (!ReadHorizon(o, in, failure)) return std::nullopt;
  if (progress != nullptr) {
    const std::string& stars = o.catalogue ? *o.catalogue : in.parameters.FileName;
    progress->Stage("Reading " + (stars == "-" ? std::string("standard input") : ShownValue(stars)) + "...");
  }
  try {
    if (!ReadStars(o, in, failure, progress)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    Fail(failure, kExitBadData, StarsDoNotFit(ShownValue(o.catalogue ? *o.catalogue : in.parameters.FileName)));
    return std::nullopt;
  }
  AskedExtras(o, in);
  AskedTrust(o, in);
  in.filters = o.filters;
  const std::string shown = in.starFileShown;
  const std::size_t starCount = in.stars.StarCount();
  ObservingOutcome outcome;
  try {
    outcome = RunObserving(std::move(in), progress, progress);
  } catch (const std::bad_alloc&) {
    Fail(failure, kExitInternal, SearchDoesNotFit(starCount));
    return std::nullopt;
  }
  if (outcome.ok) {
    TellStarFilters(outcome.run);
    return std::move(outcome.run);
  }
  if (outcome.error.failure == SearchFailure::Cancelled) {
    Fail(failure, kExitInterrupted, DescribeCommandFailure(CommandFailure::Stopped));
  } else {
    SearchError error = outcome.error;
    error.star = ShownValue(Cp437ToUtf8(error.star));
    Fail(failure, kExitBadData, DescribeSearchError(error, ShownValue(shown)));
  }
  return std::nullopt;
}

}  // namespace dravo
