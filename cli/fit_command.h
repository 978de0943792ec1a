#pragma once

// `dravonelle fit`: new elements from an observer's times of minimum.

#include <optional>
#include <string>

#include "cli/predict_options.h"
#include "session/option_refusal.h"

namespace CLI {
class App;
}

namespace dravo {

struct FitCommandOptions {
  std::string timings;                   // a CSV file, "-" for standard input
  std::optional<std::string> stars;      // the current elements: a star file...
  std::optional<std::string> catalogue;  // ... or a catalogue
  bool quadratic = false;
  // As typed; checked and converted by RunFit into the fields below.
  std::optional<std::string> elementsText, clipText, formatText;
  std::optional<std::string> elements;   // jd, hjd, bjd: the fit's time scale
  double clip = 4;
  OutputFormat format = OutputFormat::Report;  // report, csv, svg, pdf, png
  std::optional<std::string> output;
  bool strict = false;
};

// AddFitCommand: the `fit` subcommand and its options, parsed into `options`.
CLI::App* AddFitCommand(CLI::App& app, FitCommandOptions& options);

// RunFit: checks the option values, reads, fits and writes; one line per
// problem on standard error. Returns the exit status.
int RunFit(FitCommandOptions& options);

}  // namespace dravo
