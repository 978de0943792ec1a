// The command line: --help, --version and `predict` with its options
// (parsed by CLI11).

#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fit_command.h"
#include "cli/plan_command.h"
#include "cli/exit_statuses.h"
#include "cli/minimum_trust.h"
#include "cli/star_filter_options.h"
#include "cli/option_values.h"
#include "messages/command_messages.h"
#include "messages/option_messages.h"
#include "messages/plan_messages.h"
#include "cli/predict_options.h"
#include "report/report_lines.h"
#include "text/shown_text.h"

namespace dravo {
namespace {

// Builds the command-line parser and runs it on an argument list. The Add... methods register
// options whose callbacks write typed text into plain structs; `predict` and `plan` share one such
// set, while `fit` brings its own. Run resets those structs, parses, and hands over to the
// subcommand that was named. For `predict` and `plan` the texts are checked after the parse, so a
// refused value is reported in the program's words and ends with the usage status. The callbacks
// refer to fields of Parts, which therefore has to stay at one address for as long as the parser
// is used.
const char* const kExamples = R"(
Examples:
  dravonelle predict                  tonight's minima, as the dialogue has them
  dravonelle predict --date 2026-12-22 --nights 30 --format csv -o minima.csv
                                      a month into a spreadsheet
  dravonelle predict --zone Europe/Prague --longitude -14.25 --latitude 50.05 \
      --format ics -o minima.ics      a calendar to import (UTC, stable UIDs)
  dravonelle predict --format json --compact | jq '.events[].star'
  dravonelle predict --nights 1 | lp  the report on paper
  Nightly (crontab): 0 12 * * * cd ~/obs && dravonelle predict --nights 1 \
      --format csv -o tonight.csv

Longitude DDD.MMSS west positive (east negative), latitude DD.MMSS, time zone
hours behind UT (7 = PDT; -5.5 for India), degrees for the limits. Unset
options keep what Dravo2.ini in the working folder holds, else the defaults.
)";

// Words of `text` in lines of at most `width` characters.
std::string Wrapped(const std::string& text, std::size_t width) {
  // Splitting on white space drops the line breaks and runs of spaces in `text`, so the source may
  // be laid out freely.
  std::istringstream words(text);
  std::string out, line;
  for (std::string word; words >> word;) {
    // The 1 is the space before the word. At width 79 a line of 70 characters still takes a word
    // of 8 (70 + 1 + 8 = 79), but a word of 9 starts a new line. A word longer than the width
    // stands unbroken on a line of its own, because an empty line is never flushed.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line + "\n";
}

// The option parser's complaint in the program's words: the arguments it
// did not expect, or the option it found without its value.
std::string UsageErrorText(const CLI::ParseError& e) {
  const std::string what = e.what();
  // CLI11 puts ": " between the two halves of these messages. The rewording below relies on it, so
  // a message without it is returned as it came.
  const std::size_t colon = what.find(": ");
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr && colon != std::string::npos) {
    // The parser lists them last first.
    std::vector<std::string> words;
    std::istringstream list(what.substr(colon + 2));
    // Inserting at the front turns the order round: "c b a" after the colon is shown as "a b c",
    // the order in which the arguments were typed.
    for (std::string word; list >> word;) words.insert(words.begin(), word);
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return NotAnOption(joined);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos) {
    // For a mismatch the part before the colon is the option's name. `--nights 3 --nights 4`
    // yields a message with "At Most" in it, as the option takes one value, and becomes "--nights
    // is given more than once". Other mismatches are told as a missing value.
    const std::string option = what.substr(0, colon);
    if (what.find("At Most") != std::string::npos) return option + " is given more than once";
    return option + " needs a value";
  }
  return what;
}

std::string VersionText() { return std::string("dravonelle ") + kVersionText; }

// An option kept as its text, for the checks that follow the parse.
void TextOption(CLI::App* command, const char* name, const char* form,
                std::optional<std::string>& target, const char* what) {
  // The parser takes the value as a plain string, so `--nights abc` passes here and is left to the
  // checks after the parse. The callback runs when the option was given; otherwise `target` stays
  // empty, which is how later code tells an unset option from a set one. `target` is held by
  // reference and must outlive the parser's use.
  command->add_option_function<std::string>(name, [&target](const std::string& v) { target = v; }, what)
      ->option_text(form);
}

// The site, the window, the limits, the stars and the settings.
void AddAnswerOptions(CLI::App* predict, PredictOptions& o) {
  // The helper itself ends with this method. The callbacks keep a reference to the field passed as
  // `target`, not to the helper, so they remain valid afterwards.
  const auto text = [predict](const char* name, const char* form, std::optional<std::string>& target,
                              const char* what) { TextOption(predict, name, form, target, what); };
  text("--longitude", "DDD.MMSS", o.longitude,
       "degrees west of Greenwich, east negative\n[settings, else 122.50515]");
  text("--latitude", "DD.MMSS", o.latitude, "degrees north, south negative\n[settings, else 53.45289]");
  text("--time-zone", "H", o.timeZone,
       "hours behind UT: 7 = PDT, -1 = CET, -5.5 = India\n[settings, else 7]");
  text("--zone", "NAME", o.zone,
       "a tz-database zone (Europe/Prague) instead:\nits rules, daylight saving included");
  text("--date", "YYYY-MM-DD", o.date, "the evening the search starts, at 20:00 local\n[today]");
  text("--nights", "N", o.nights, "nights to cover, 1 to 3660 [settings, else 7]");
  text("--max-sun", "DEG", o.maxSun, "highest Sun altitude [settings, else -10]");
  text("--min-star", "DEG", o.minStar, "lowest star altitude [settings, else 30]");
  text("--stars", "FILE", o.stars,
       "the star file as given, - for standard input\n[settings, else DravoLst.csv]");
  // Two flags write the same field, one value each. With neither given it keeps its initial state,
  // which leaves room for the settings file to decide.
  predict->add_flag_callback("--secondary", [&o] { o.secondary = true; },
                             "list secondary minima too [settings, else no]");
  predict->add_flag_callback("--no-secondary", [&o] { o.secondary = false; },
                             "primary minima only");
  // Two fields are set, so this doesn't fit the text helper: the name, and the fact that the user
  // chose it. The second separates a named file, which must exist, from the default one, which may
  // be missing.
  predict->add_option_function<std::string>("--settings",
                                            [&o](const std::string& v) {
                                              o.settingsFile = v;
                                              o.settingsNamed = true;
                                            },
                                            "the settings to start from, which must exist\n[Dravo2.ini, if there]")
      ->option_text("FILE");
  predict->add_flag("--no-settings", o.noSettings, "ignore the settings file: built-in defaults");
  text("--sites", "FILE", o.sitesFile,
       "a CSV of sites: name, longitude, latitude, zone,\nmin star, max sun, horizon [every site in it]");
  // One value is taken per `--site`, and repeats are collected: `--site A --site B` gives both
  // names. Without expected(1) a list option would also swallow the words that follow it, and
  // without TakeAll a repeat would be refused.
  predict->add_option("--site", o.siteNames, "a site of --sites, by name; again for more")
      ->option_text("NAME")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// The output: its format and where it goes, the printer, the threads.
void AddOutputOptions(CLI::App* predict, PredictOptions& o, OptionTexts& texts) {
  const auto text = [predict](const char* name, const char* form, std::optional<std::string>& target,
                              const char* what) { TextOption(predict, name, form, target, what); };
  // Format, encoding and jobs go into `texts` and not into `o`, because they need converting.
  // CheckedValues turns them into options or refuses them.
  text("--format", "FORMAT", texts.format, "report, csv, json, ics, svg, pdf, png or html [report]");
  text("--encoding", "ENCODING", texts.encoding,
       "of the report: utf-8 or cp437 (the printer's\nbytes) [utf-8]");
  predict->add_flag("--compact", o.compact, "JSON on one line");
  predict->add_option_function<std::string>("--output,-o", [&o](const std::string& v) { o.output = v; },
                                            "a file written whole or not at all, - for\nstandard output [standard output]")
      ->option_text("FILE");
  predict->add_flag("--print", o.print, "send the report to the default CUPS printer");
  text("--printer", "NAME", o.printer, "another CUPS printer for --print");
  text("--jobs,-j", "N", texts.jobs, "threads for the search, 0 for every core [0]");
  predict->add_flag("--quiet,-q", o.quiet,
                    "no progress line and no note of the catalogue's\ncolumns on standard error");
}

// The observers' extras: the elements' clock, the Moon, catalogues,
// durations and coverage, the chart's curves and the calendar's spans.
void AddObserverOptions(CLI::App* predict, PredictOptions& o, OptionTexts& texts) {
  const auto text = [predict](const char* name, const char* form, std::optional<std::string>& target,
                              const char* what) { TextOption(predict, name, form, target, what); };
  text("--elements", "SCALE", texts.elements,
       "time scale of the epochs: jd (as seen at the\nEarth), hjd (heliocentric) or bjd (barycentric,\n"
       "TDB) [jd]");
  // By the rule in the help, a Moon that is up, 60 percent lit and at distance 40 scores 2000/40 +
  // 60 = 110 and spoils the minimum. At distance 80 it scores 25 + 60 = 85 and doesn't.
  predict->add_flag("--max-moon-flag", o.maxMoonFlag,
                    "drop the minima the Moon spoils (up, and\n2000/distance + percent lit > 100)");
  text("--catalogue", "FILE", o.catalogue,
       "a catalogue whose first row names its columns\n(CSV, tab-separated, or fixed-width with\n--readme) instead of the star file, - for\nstandard input");
  predict->add_flag("--strict", o.strict, "with --catalogue: any bad row is an error");
  text("--columns", "MAP", o.columns,
       "with --catalogue: which column gives what, e.g.\nname=id+cons,epoch=e0_hjd,duration=d:days");
  text("--readme", "FILE", o.readMe,
       "with --catalogue: the byte-by-byte ReadMe of a\nfixed-width table");
  text("--duration", "HOURS", texts.duration, "eclipse duration for every star without its own");
  text("--coverage", "RULE", texts.coverage,
       "with durations: mid (the mid-eclipse instant\ndecides), whole or any part of the eclipse\n"
       "observable [mid]");
  text("--horizon", "FILE", o.horizon,
       "the site's horizon: lines of azimuth and altitude\n(degrees); the star must be above it too");

  predict->add_flag("--altitude-curves", o.altitudeCurves,
                    "with a chart or html: the star's altitude as a\nsmall curve over each bar");
  text("--event-span", "HOURS", texts.eventSpan,
       "with --format ics: hours an event lasts, centred\non the minimum, when no eclipse duration is\n"
       "known [2]");
}

}  // namespace

// argc counts the program's own name, so 1 means nothing was typed. What the arguments say plays
// no part: a mistyped one also leads to the command line, where the parser complains about it.
bool WantsCommandLine(int argc, char** /*argv*/) { return argc > 1; }

namespace {

// A subcommand that takes every option of `predict`: what it parses into.
struct PredictLikeCommand {
  // `options` is what the subcommand finally runs on. The text groups beside it hold values as
  // typed, until CheckedValues has converted them.
  PredictOptions options;
  OptionTexts texts;
  TrustTexts trust;
  StarFilterTexts filters;
  // Owned by the parent parser, and null until AddPredictLike has run.
  CLI::App* app = nullptr;
};

// Registers one subcommand with the whole set of `predict` options, bound to the fields of
// `command`. An option added to one of the groups called here therefore appears in both `predict`
// and `plan`. The order of the calls is the order of the options in the help.
void AddPredictLike(CLI::App& parent, PredictLikeCommand& command, const char* name, const char* description,
                    const std::string& footer) {
  command.app = parent.add_subcommand(name, description);
  command.app->footer(footer);
  command.app->get_formatter()->column_width(26);
  AddAnswerOptions(command.app, command.options);
  AddOutputOptions(command.app, command.options, command.texts);
  AddObserverOptions(command.app, command.options, command.texts);
  AddTrustOptions(*command.app, command.trust, command.options);
  AddStarFilterOptions(*command.app, command.filters);
}

// The option values checked; false with the refusal told.
bool CheckedValues(PredictLikeCommand& command) {
  // The checks run in turn and stop at the first refusal, so one run reports one bad value even
  // when several were typed. They also fill `command.options`, which is complete only when true is
  // returned.
  std::optional<OptionRefusal> refusal = CheckOptionValues(command.texts, command.options);
  if (!refusal) refusal = CheckTrustOptions(command.trust, command.options);
  if (!refusal) refusal = CheckStarFilterOptions(command.filters, command.options);
  if (!refusal) return true;
  std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(DescribeOptionRefusal(*refusal)).c_str());
  return false;
}

}  // namespace

// The parser and the options it fills, built once. The options' callbacks
// hold references into this, so it stays where it was made.
struct CommandLine::Parts {
  // The parser owns its subcommands; the App pointers held below and in the two commands point
  // into it.
  CLI::App app{"Dravonelle: the visible minima of eclipsing binary stars.", "dravonelle"};
  PredictLikeCommand predict;
  FitCommandOptions fitOptions;
  CLI::App* fit = nullptr;
  // `plan` takes every option of `predict`; its format is csv unless told.
  PredictLikeCommand plan;
  PlanOptions planOptions;

  Parts();
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // Every option back to absent, as before a first parse.
  void Reset() {
    // The structs are assigned in place and not replaced, because the parser's callbacks hold
    // references to their fields. A callback writes only when its option is given, so without this
    // a `--nights 30` from one run would still hold in the next run that leaves the option out.
    for (PredictLikeCommand* command : {&predict, &plan}) {
      command->options = PredictOptions();
      command->texts = OptionTexts();
      command->trust = TrustTexts();
    }
    fitOptions = FitCommandOptions();
    planOptions = PlanOptions();
  }
};

CommandLine::Parts::Parts() {
  app.set_version_flag("--version", VersionText());
  // No subcommand at all is accepted by the parser, since Run answers that case itself by printing
  // the help.
  app.require_subcommand(0, 1);
  app.footer("Run `dravonelle` with no arguments for the full-screen dialogue.");

  // The examples are laid out by hand and must keep their line breaks, so only the text on exit
  // statuses goes through Wrapped.
  AddPredictLike(app, predict, "predict", "One calculation, no dialogue, to standard output.",
                 std::string(kExamples) + Wrapped(kExitStatusText, 79));
  fit = AddFitCommand(app, fitOptions);
  AddPredictLike(app, plan, "plan", PlanSummary(), PlanHelpFooter());
  // An option of `plan` alone. It has to follow AddPredictLike, which sets plan.app.
  TextOption(plan.app, "--sequence", "FILE", planOptions.sequence, PlanSequenceHelp());
}

CommandLine::CommandLine() : parts_(std::make_unique<Parts>()) {}

// Defined here because the header only declares Parts, and the unique_ptr needs the complete type
// to delete it.
CommandLine::~CommandLine() = default;

int CommandLine::Run(int argc, char** argv) {
  Parts& parts = *parts_;
  // Must come before the parse, which only adds what the new arguments give. CLI11 clears its own
  // record of an earlier parse, but not the fields the callbacks wrote.
  parts.Reset();
  CLI::App& app = parts.app;
  PredictLikeCommand& predict = parts.predict;
  FitCommandOptions& fitOptions = parts.fitOptions;
  CLI::App* const fit = parts.fit;
  PredictLikeCommand& plan = parts.plan;
  PlanOptions& planOptions = parts.planOptions;

  try {
    // CLI11 reports help, version and errors alike by throwing. The help and version types derive
    // from ParseError, so their handlers have to stand before the general one, or `--help` would
    // end as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Prints the help, that of the subcommand when `--help` followed one, and returns 0.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", VersionText().c_str());
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // CLI11 quotes the values: shown safe, and cut when long.
    std::fprintf(stderr, "dravonelle: %s (see dravonelle --help)\n",
                 ShownValue(UsageErrorText(e), kLongestShownMessage).c_str());
    return kExitUsage;
  }
  // `fit` checks its own values inside RunFit, so CheckedValues isn't called for it. At most one
  // subcommand is accepted, so the order of these tests doesn't change the outcome.
  if (fit->parsed()) return RunFit(fitOptions);
  if (plan.app->parsed()) {
    // The plan's formats are its own: taken here, not by the checks of predict.
    const std::string format = plan.texts.format.value_or("csv");
    // `format` is a copy and survives this. Clearing the text keeps CheckOptionValues from judging
    // a plan format by the formats of `predict`. As the format is taken first, a bad one is
    // reported ahead of other bad values.
    plan.texts.format.reset();
    if (!TakePlanFormat(format, plan.options, planOptions)) {
      std::fprintf(stderr, "dravonelle: %s\n", ShownMessage(PlanFormatRefused(format)).c_str());
      return kExitUsage;
    }
    return CheckedValues(plan) ? RunPlan(plan.options, planOptions) : kExitUsage;
  }
  if (predict.app->parsed()) return CheckedValues(predict) ? RunPredict(predict.options) : kExitUsage;
  // Reached when the parse succeeded without a subcommand. Unknown words have already thrown, so
  // this is a request for nothing in particular and not an error.
  std::fputs(app.help().c_str(), stdout);
  return kExitOk;
}

// Builds a parser for a single run; a caller with many argument lists saves that work by keeping
// one CommandLine.
int RunCommandLine(int argc, char** argv) {
  CommandLine commandLine;
  return commandLine.Run(argc, argv);
}

}  // namespace dravo
