// The command line's calculation: the options as the observing
// calculation's inputs, and the calculation run.

#include "cli/calculation.h"
#include "cli/star_filter_options.h"
#include "cli/minimum_trust.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "cli/progress_line.h"
#include "cli/site_runs.h"
#include "cli/run_answers.h"
#include "cli/star_input.h"
#include "files/file_lookup.h"
#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "messages/horizon_messages.h"
#include "messages/sites_messages.h"
#include "predict/stage_clock.h"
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
  if (o.sitesFile) inputs.push_back({"the sites file", *o.sitesFile});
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
  // The option is in hours and the calculation takes days: 3 hours become 0.125. Without the
  // option the inputs keep their own default.
  if (o.durationHours) in.durationDays = *o.durationHours / 24;
  in.coverage = o.coverage;
  // The report asks for neither the Moon, the sky nor the nights; every other format does. The
  // Moon by the hour, below, is for the chart formats alone.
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

namespace {

// The answers of the options, the output checked against the inputs, the
// horizon read.
bool SiteInputs(const PredictOptions& o, ObservingInputs& in, CalculationFailure& failure) {
  if (!AnswersFromOptions(o, in.parameters, in.zone, failure)) return false;
  if (!OutputIsNoInput(o, in.parameters, failure)) return false;
  return ReadHorizon(o, in, failure);
}

// The stars into `in`, once for every site.
bool StarsRead(const PredictOptions& o, ObservingInputs& in, CalculationFailure& failure, ProgressLine* progress) {
  if (progress != nullptr) {
    const std::string& stars = o.catalogue ? *o.catalogue : in.parameters.FileName;
    progress->Stage("Reading " + (stars == "-" ? std::string("standard input") : ShownValue(stars)) + "...");
  }
  try {
    const bool read = ReadStars(o, in, failure, progress);
    MarkStage("stars read");
    return read;
  } catch (const std::bad_alloc&) {
    return Fail(failure, kExitBadData,
                StarsDoNotFit(ShownValue(o.catalogue ? *o.catalogue : in.parameters.FileName)));
  }
}

// The calculation of inputs with their stars.
std::optional<ObservingRun> Observed(const PredictOptions& o, ObservingInputs in, CalculationFailure& failure,
                                     SearchProgress* search, ExtrasProgress* extras) {
  AskedExtras(o, in);
  AskedTrust(o, in);
  in.filters = o.filters;
  const std::string shown = in.starFileShown;
  const std::size_t starCount = in.stars.StarCount();
  ObservingOutcome outcome;
  try {
    outcome = RunObserving(std::move(in), search, extras);
  } catch (const std::bad_alloc&) {
    Fail(failure, kExitInternal, SearchDoesNotFit(starCount));
    return std::nullopt;
  }
  if (outcome.ok) {
    outcome.run.site = o.siteName;
    return std::move(outcome.run);
  }
  FailedSearch(outcome.error, shown, failure);
  return std::nullopt;
}

// Sites calculated at the same time, at the most.
constexpr std::size_t kSitesAtOnce = 4;

// What a site's calculation beside the first hears: only the stop.
class StopOnly final : public SearchProgress, public ExtrasProgress {
 public:
  void Update(std::size_t, std::size_t, std::size_t) override {}
  void MoonDone(std::size_t, std::size_t) override {}
  bool Cancelled() override { return ProgressLine::Interrupted(); }
};

// A site's failure says the site.
bool SiteFailed(const PredictOptions& o, CalculationFailure& failure) {
  if (!o.siteName.empty() && failure.status != kExitInterrupted) failure.message = ForSite(o.siteName, failure.message);
  return false;
}

// `own`, a site's inputs, with the stars and all the reading brought of
// `first`'s: a site's own are only its answers (the star file's name
// aside), its zone and its horizon.
void TakeShared(const ObservingInputs& first, ObservingInputs& own) {
  ObservingInputs shared = first;
  shared.parameters = own.parameters;
  shared.parameters.FileName = first.parameters.FileName;
  shared.zone = own.zone;
  shared.horizon = std::move(own.horizon);
  own = std::move(shared);
}

// Runs `calculate(k)` for every site k of `inputs`, up to kSitesAtOnce at
// the same time, each on a thread of its own (its search with threads of
// its own besides): the stages that run on one thread (the Moon, the
// nights) overlap. Every other site takes a copy of the first's stars
// (TakeShared) just before its group, the first the stars themselves, in
// the last group.
template <class Calculate>
void CalculateInGroups(std::vector<ObservingInputs>& inputs, const Calculate& calculate) {
  std::vector<std::size_t> order;
  for (std::size_t k = 1; k < inputs.size(); ++k) order.push_back(k);
  order.push_back(0);
  for (std::size_t from = 0; from < order.size(); from += kSitesAtOnce) {
    const std::size_t to = std::min(order.size(), from + kSitesAtOnce);
    for (std::size_t n = from; n < to; ++n) {
      if (order[n] > 0) TakeShared(inputs.front(), inputs[order[n]]);
    }
    std::vector<std::thread> threads;
    for (std::size_t n = from + 1; n < to; ++n) {
      try {
        threads.emplace_back(calculate, order[n]);
      } catch (const std::system_error&) {
        calculate(order[n]);  // no thread to be had: on this one
      }
    }
    calculate(order[from]);
    for (std::thread& thread : threads) thread.join();
  }
}

}  // namespace

bool FailedSearch(const SearchError& error, const std::string& starFileShown, CalculationFailure& failure) {
  if (error.failure == SearchFailure::Cancelled) {
    return Fail(failure, kExitInterrupted, DescribeCommandFailure(CommandFailure::Stopped));
  }
  SearchError shown = error;
  shown.star = ShownValue(Cp437ToUtf8(shown.star));
  return Fail(failure, kExitBadData, DescribeSearchError(shown, ShownValue(starFileShown)));
}

std::optional<ObservingInputs> CalculationInputs(const PredictOptions& o, CalculationFailure& failure,
                                                 ProgressLine* progress) {
  ObservingInputs in;
  if (!SiteInputs(o, in, failure)) return std::nullopt;
  if (!StarsRead(o, in, failure, progress)) return std::nullopt;
  AskedExtras(o, in);
  AskedTrust(o, in);
  in.filters = o.filters;
  return in;
}

std::optional<ObservingRun> RunCalculation(const PredictOptions& o, ObservingInputs inputs,
                                           CalculationFailure& failure, ProgressLine* progress) {
  std::optional<ObservingRun> run = Observed(o, std::move(inputs), failure, progress, progress);
  if (run) TellStarFilters(*run);
  return run;
}

std::optional<ObservingRun> Calculate(const PredictOptions& o, CalculationFailure& failure,
                                      ProgressLine* progress) {
  ObservingInputs in;
  if (!SiteInputs(o, in, failure)) return std::nullopt;
  if (!StarsRead(o, in, failure, progress)) return std::nullopt;
  std::optional<ObservingRun> run = Observed(o, std::move(in), failure, progress, progress);
  if (run) TellStarFilters(*run);
  return run;
}

std::optional<std::vector<ObservingRun>> CalculateSites(const std::vector<PredictOptions>& sites,
                                                        CalculationFailure& failure, ProgressLine* progress) {
  if (sites.empty()) return std::nullopt;
  std::vector<ObservingInputs> inputs(sites.size());
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if (!SiteInputs(sites[k], inputs[k], failure)) {
      SiteFailed(sites[k], failure);
      return std::nullopt;
    }
  }
  // The stars are read once and given to every site, with all the reading
  // brings besides (names, extras, traits).
  if (!StarsRead(sites.front(), inputs.front(), failure, progress)) return std::nullopt;
  // The progress line follows the first site; the others hear only a stop.
  std::vector<std::optional<ObservingRun>> made(sites.size());
  std::vector<CalculationFailure> failures(sites.size());
  StopOnly stopOnly;
  CalculateInGroups(inputs, [&](std::size_t k) {
    SearchProgress* search = k == 0 ? static_cast<SearchProgress*>(progress) : &stopOnly;
    ExtrasProgress* extras = k == 0 ? static_cast<ExtrasProgress*>(progress) : &stopOnly;
    made[k] = Observed(sites[k], std::move(inputs[k]), failures[k], search, extras);
  });
  for (std::size_t k = 0; k < sites.size(); ++k) {
    if (!made[k]) {
      failure = failures[k];
      SiteFailed(sites[k], failure);
      return std::nullopt;
    }
  }
  std::vector<ObservingRun> runs;
  runs.reserve(sites.size());
  for (std::optional<ObservingRun>& run : made) runs.push_back(std::move(*run));
  // The filters keep the same stars at every site: told once.
  TellStarFilters(runs.front());
  return runs;
}

std::optional<std::vector<ObservingRun>> CalculateAsked(const PredictOptions& o, bool severalSites,
                                                        CalculationFailure& failure, ProgressLine* progress) {
  if (!AsksForSites(o)) {
    std::optional<ObservingRun> run = Calculate(o, failure, progress);
    if (!run) return std::nullopt;
    std::vector<ObservingRun> runs;
    runs.push_back(std::move(*run));
    return runs;
  }
  std::vector<PredictOptions> sites;
  if (!SiteOptions(o, sites, failure)) return std::nullopt;
  if (sites.size() > 1 && !severalSites) {
    Fail(failure, kExitUsage, SitesFormatRefused());
    return std::nullopt;
  }
  return CalculateSites(sites, failure, progress);
}

}  // namespace dravo
