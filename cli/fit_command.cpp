// `dravonelle fit`: the timings read, matched to their stars' current
// elements and given cycles, each star's elements fitted, and the result
// written as a report, a catalogue or an O - C diagram.

#include "cli/fit_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "cli/fit_report.h"
#include "files/output_file.h"
#include "files/catalogue_file.h"
#include "files/star_file.h"
#include "messages/catalogue_messages.h"
#include "messages/command_messages.h"
#include "messages/describe_failure.h"
#include "messages/fit_messages.h"
#include "messages/option_messages.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// Fits new elements to observed times of minimum and writes the result. RunFit checks the options,
// makes sure the output wouldn't replace an input, and calls Fit, which reads the timings and the
// current elements, brings both to one time scale, assigns cycles and fits star by star. The
// output is then made whole in memory before it is written. Methods that can fail tell the problem
// through Complain, on standard error, and return false with an exit status set, so standard
// output carries nothing but the result.
void Complain(const std::string& message) {
  std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(message).c_str());
}

// Reads to the end of the input in blocks of up to 64 KiB. An empty input gives an empty string;
// nothing at all is returned on a read error, and what had arrived by then is dropped.
std::optional<std::string> ReadStandardInput() {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n < 0) {
      // A signal interrupted the call before any data came; reading again loses nothing.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The current elements, and the time scale a catalogue's epoch column names.
struct Current {
  std::vector<CurrentElements> stars;
  // Stays empty for a star file, and for a catalogue whose epoch column names neither heliocentric
  // nor barycentric time.
  std::optional<ElementsScale> stated;
  // The file's name, for the messages.
  std::string shown;
};

// Fills `current` from the catalogue if one is given, else from the star file. RunFit has already
// refused the two together, so the order here hides no choice of the user's.
bool ReadCurrent(const FitCommandOptions& o, Current& current, int& status) {
  if (o.catalogue) {
    current.shown = *o.catalogue;
    const CatalogueResult read = ReadCatalogueFile(*o.catalogue);
    if (!read.ok) {
      // A file that can't be opened ends with a different status from one that opens but can't be
      // used, so a script can tell the two apart.
      status = read.error.failure == CatalogueFailure::CannotOpen ? kExitNoInput : kExitBadData;
      Complain(DescribeCatalogueError(current.shown, read.error));
      return false;
    }
    // Problems reported beside a successful read are told and the run goes on, even with
    // `--strict`, which concerns the timings.
    for (const CatalogueProblem& p : read.problems) Complain(DescribeCatalogueProblem(current.shown, p));
    current.stars = CurrentElementsOf(read.stars);
    if (read.epochFrame == EpochTimeFrame::Heliocentric) current.stated = ElementsScale::HeliocentricUtc;
    if (read.epochFrame == EpochTimeFrame::Barycentric) current.stated = ElementsScale::BarycentricTdb;
    return true;
  }
  current.shown = o.stars.value_or("DravoLst.csv");
  const StarFileResult read = ReadStarFile(current.shown, current.shown);
  if (!read.ok) {
    // For a star file, a failure while reading counts as missing input too, not as bad data.
    const bool missing = read.error.failure == ReadFailure::CannotOpen || read.error.failure == ReadFailure::ReadError;
    status = missing ? kExitNoInput : kExitBadData;
    Complain(DescribeStarFileError(read.error));
    return false;
  }
  current.stars = CurrentElementsOf(read.table);
  return true;
}

// The fit's scale: as asked; else the catalogue's; else the timings' own
// when they share one; else BJD_TDB, the one every other converts to
// without loss.
ElementsScale FitScale(const FitCommandOptions& o, const Current& current, const std::vector<MinimumTiming>& timings) {
  if (o.elements) {
    // CheckFitOptions has let through only jd, hjd and bjd in lower case, so the last branch means
    // jd.
    return *o.elements == "hjd"   ? ElementsScale::HeliocentricUtc
           : *o.elements == "bjd" ? ElementsScale::BarycentricTdb
                                  : ElementsScale::GeocentricUtc;
  }
  if (current.stated) return *current.stated;
  std::optional<TimingScale> common;
  for (const MinimumTiming& t : timings) {
    // Each timing is compared with the one before it, which is enough to find any mixture. For
    // hjd, hjd, bjd the third differs: the choice is told and the fit runs on BJD_TDB.
    if (common && *common != t.scale) {
      Complain(MixedScalesNote(ElementsScale::BarycentricTdb));
      return ElementsScale::BarycentricTdb;
    }
    common = t.scale;
  }
  // Without a single timing there is no common scale, and JD is taken.
  return ElementsScaleOf(common.value_or(TimingScale::Jd));
}

// The timings, their refused rows told; false with `status` set when the
// file cannot be used.
bool ReadTimings(const FitCommandOptions& o, const std::string& shown, TimingResult& read, int& status) {
  if (o.timings == "-") {
    const std::optional<std::string> bytes = ReadStandardInput();
    if (!bytes) {
      Complain(DescribeCommandFailure(CommandFailure::StandardInputUnreadable));
      status = kExitNoInput;
      return false;
    }
    // Standard input is read whole first and then parsed from memory; from here on both sources
    // are handled alike.
    read = ReadTimingBytes(*bytes, o.strict);
  } else {
    read = ReadTimingFile(o.timings, o.strict);
  }
  if (!read.ok) {
    status = read.error.failure == TimingFailure::CannotOpen ? kExitNoInput : kExitBadData;
    Complain(DescribeTimingError(shown, read.error));
    return false;
  }
  for (const TimingProblem& p : read.problems) Complain(DescribeTimingProblem(shown, p));
  return true;
}

// Reads the timings and the current elements; fits every star that has
// timings. False with `status` set when nothing can be written.
bool Fit(const FitCommandOptions& o, FitRun& run, int& status) {
  const std::string shown = o.timings == "-" ? "standard input" : ShownValue(o.timings);
  TimingResult read;
  // Both inputs must be in hand before FitScale can choose, as it may look at the scale of either.
  if (!ReadTimings(o, shown, read, status)) return false;
  Current current;
  if (!ReadCurrent(o, current, status)) return false;
  run.scale = FitScale(o, current, read.timings);
  run.quadratic = o.quadratic;
  // The epochs have to be on the fit's scale before cycles are assigned, since timings and
  // elements are compared there. Without a stated scale nothing is converted: the epochs are taken
  // to be on the fit's scale already.
  if (current.stated && *current.stated != run.scale) {
    for (CurrentElements& e : current.stars) {
      // The star's position is needed because the light-time correction depends on its direction.
      // The period is left as it is.
      e.epoch = OnScale(e.epoch, *current.stated, run.scale, e.raHours, e.decDegrees);
    }
  }
  const AssignedCycles cycles = AssignCycles(read.timings, current.stars, run.scale);
  for (const CycleRefusal& r : cycles.refused) {
    Complain(DescribeCycleRefusal(shown, read.timings[r.timing], r, current.shown, run.scale));
  }
  // Tested after the loop, so with `--strict` the user sees every refused timing at once and not
  // just the first.
  if (o.strict && !cycles.refused.empty()) {
    status = kExitBadData;
    return false;
  }
  // The whole list is kept, refused timings included, because the fits refer to timings by their
  // index in it. Leaving some out would shift those references.
  run.timings = read.timings;
  FitOptions options;
  options.quadratic = o.quadratic;
  options.clip = o.clip;
  for (std::size_t k = 0; k < current.stars.size(); ++k) {
    // byStar runs parallel to current.stars. A star without timings is passed over without a
    // message, as a catalogue may hold many more stars than were observed.
    if (cycles.byStar[k].empty()) continue;
    StarFit s{current.stars[k], FitEphemeris(cycles.byStar[k], current.stars[k].epoch, current.stars[k].period, options)};
    // A star whose fit fails is reported and left out, and the others go on. The run as a whole
    // fails only when no star is left.
    if (s.fit.ok()) {
      run.stars.push_back(std::move(s));
    } else {
      Complain(DescribeFitFailure(s.current.name, s.fit.failure, cycles.byStar[k].size(), o.quadratic));
    }
  }
  if (run.stars.empty()) {
    Complain(NothingFittedText(shown));
    status = kExitBadData;
    return false;
  }
  return true;
}

// Changes only A to Z, independent of the locale: "BJD" becomes "bjd", and other bytes pass
// through.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The option values given as text, each in its one accepted form.
std::optional<OptionRefusal> CheckFitOptions(FitCommandOptions& o) {
  // Returns the first refusal, quoting the text as it was typed and not its lower-case form.
  // Options not given keep their defaults.
  if (o.elementsText) {
    const std::string scale = Lower(*o.elementsText);
    if (scale != "jd" && scale != "hjd" && scale != "bjd") {
      return OptionRefusal{"--elements", *o.elementsText, OptionForm::Elements};
    }
    o.elements = scale;
  }
  if (o.clipText) {
    const std::string& t = *o.clipText;
    double clip = -1;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), clip, std::chars_format::fixed);
    // The number must use up the whole text. "4x" stops at the x, and "1e2" at the e, because the
    // fixed form takes no exponent, so both are refused. The range test is written as a negation
    // so that NaN, which fails every comparison, is refused as well.
    if (ec != std::errc() || ptr != t.data() + t.size() || !(clip >= 0 && clip <= 1000)) {
      return OptionRefusal{"--clip", t, OptionForm::Clip};
    }
    o.clip = clip;
  }
  if (o.formatText) {
    const std::string f = Lower(*o.formatText);
    if (f == "report") o.format = OutputFormat::Report;
    else if (f == "csv") o.format = OutputFormat::Csv;
    else if (f == "svg") o.format = OutputFormat::Svg;
    else if (f == "pdf") o.format = OutputFormat::Pdf;
    else if (f == "png") o.format = OutputFormat::Png;
    else return OptionRefusal{"--format", *o.formatText, OptionForm::FitFormat};
  }
  return std::nullopt;
}

}  // namespace

// The options write into `o` by reference, so `o` must stay in place for as long as the returned
// subcommand is parsed. The parser `app` owns that subcommand.
CLI::App* AddFitCommand(CLI::App& app, FitCommandOptions& o) {
  CLI::App* fit = app.add_subcommand("fit", "New elements from your own times of minimum.");
  fit->add_option("timings", o.timings, "CSV: star, time, type, scale, sigma; - for stdin")
      ->required()
      ->option_text("FILE");
  // Kept optional, without the default filled in, so that RunFit can tell a star file the user
  // named from the fallback and refuse it beside a catalogue.
  fit->add_option_function<std::string>("--stars", [&o](const std::string& v) { o.stars = v; },
                                        "the current elements: a star file [DravoLst.csv]")
      ->option_text("FILE");
  fit->add_option_function<std::string>("--catalogue", [&o](const std::string& v) { o.catalogue = v; },
                                        "the current elements: a catalogue instead")
      ->option_text("FILE");
  const auto text = [fit](const char* name, const char* form, std::optional<std::string>& target, const char* what) {
    fit->add_option_function<std::string>(name, [&target](const std::string& v) { target = v; }, what)
        ->option_text(form);
  };
  text("--elements", "SCALE", o.elementsText, "fit on jd, hjd or bjd [as the catalogue, timings]");
  fit->add_flag("--quadratic", o.quadratic, "fit T = T0 + P E + Q E^2 (a changing period)");
  text("--clip", "K", o.clipText, "outliers: beyond K errors; 0 keeps all [4]");
  text("--format", "FORMAT", o.formatText, "report, csv (a catalogue), svg, pdf, png [report]");
  fit->add_option_function<std::string>("--output,-o", [&o](const std::string& v) { o.output = v; },
                                        "written whole or not at all [standard output]")
      ->option_text("FILE");
  fit->add_flag("--strict", o.strict, "any refused timing is an error");
  fit->footer(R"(
Examples:
  dravonelle fit mytimings.csv --catalogue stars.csv        the new elements
  dravonelle fit mytimings.csv --catalogue stars.csv --format csv -o new.csv
  dravonelle predict --catalogue new.csv --elements bjd     minima from them
  dravonelle fit mytimings.csv --quadratic --format png -o oc.png
                                                       the O-C diagram)");
  return fit;
}

int RunFit(FitCommandOptions& o) {
  // Comes before anything is read, so a mistyped value costs no work, and it fills the converted
  // fields that the rest of the run uses.
  if (const std::optional<OptionRefusal> refusal = CheckFitOptions(o)) {
    Complain(DescribeOptionRefusal(*refusal));
    return kExitUsage;
  }
  if (o.stars && o.catalogue) {
    Complain(DescribeCommandFailure(CommandFailure::StarsAndCatalogue));
    return kExitUsage;
  }
  if (o.output && *o.output != "-") {
    const bool piped = o.timings == "-";
    // What the run will read, under the words used in the message. Piped timings have no file name
    // and are marked as such; the star file's default name counts too, so `-o DravoLst.csv` is
    // caught even without `--stars`.
    const std::vector<NamedInput> inputs = {
        {"the timings", piped ? "" : o.timings, piped},
        {o.catalogue ? "the catalogue" : "the star file", o.catalogue.value_or(o.stars.value_or("DravoLst.csv")), false}};
    // Checked ahead of reading and fitting, so a clash is refused before the input could be
    // replaced by the result.
    if (const std::optional<std::string> clash = InputAtOutput(*o.output, inputs)) {
      Complain(OutputIsInput(ShownValue(*o.output), *clash));
      return kExitCannotWrite;
    }
  }
  FitRun run;
  // A starting value that shows only if Fit returned false without setting a status.
  int status = kExitInternal;
  if (!Fit(o, run, status)) return status;
  std::string bytes;
  switch (o.format) {
    case OutputFormat::Csv: bytes = FitCatalogueText(run); break;
    case OutputFormat::Svg:
    case OutputFormat::Pdf:
    case OutputFormat::Png: {
      const ChartFormat format = o.format == OutputFormat::Svg   ? ChartFormat::Svg
                                 : o.format == OutputFormat::Pdf ? ChartFormat::Pdf
                                                                 : ChartFormat::Png;
      const ChartResult chart = RenderOcDiagram(FitDiagramInput(run), format);
      if (!chart.ok()) {
        Complain(CannotMake(MadeOutput::Diagram, chart.error));
        return kExitCannotWrite;
      }
      bytes = chart.bytes;
      break;
    }
    // Takes the report, which is also the default format.
    default: bytes = FitReportText(run); break;
  }
  std::string reason;
  if (o.output && *o.output != "-") {
    // Reached only once the bytes are complete, so a failed fit or a chart that can't be drawn
    // leaves an existing output file as it was.
    if (WriteOutputFile(*o.output, bytes, reason) != WriteOutcome::Written) {
      Complain(CannotWrite(*o.output, reason));
      return kExitCannotWrite;
    }
  } else if (!WriteStandardOutput(bytes, reason)) {
    Complain(CannotWrite("standard output", reason));
    return kExitCannotWrite;
  }
  return kExitOk;
}

}  // namespace dravo
