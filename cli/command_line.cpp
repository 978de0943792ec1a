// The command line: --help, --version and `predict` with its options
// (parsed by CLI11).

#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include "cli/predict_options.h"
#include "report/report_lines.h"

namespace dravo {
namespace {

const char* const kExamples = R"(
Examples:
  dravonelle predict                                  tonight's minima, as the dialogue prints them
  dravonelle predict --date 2026-12-22 --nights 30 --format csv --output minima.csv
                                                      a month into a spreadsheet
  dravonelle predict --zone Europe/Prague --longitude -14.25 --latitude 50.05 \
      --format ics --output minima.ics                 a calendar to import (UTC times, stable UIDs)
  dravonelle predict --format json --compact | jq '.events[].star'
  dravonelle predict --nights 1 | lp                   the report on paper
  Nightly job (crontab): 0 12 * * * cd ~/obs && dravonelle predict --nights 1 --format csv --output tonight.csv

Values take the dialogue's forms: longitude DDD.MMSS west positive (east negative),
latitude DD.MMSS, time zone hours behind UT (7 = PDT; -5.5 for India), degrees for the limits.
Unset options keep what Dravo2.ini in the working folder holds, else the built-in defaults.
Exit status: 0 ok, 64 bad option, 65 bad star file, 66 input missing, 69 printer, 73 output, 1 internal.
)";

std::string VersionText() { return std::string("dravonelle ") + kVersionText; }

}  // namespace

bool WantsCommandLine(int argc, char** /*argv*/) { return argc > 1; }

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"Dravonelle: the visible minima of eclipsing binary stars.", "dravonelle"};
  app.set_version_flag("--version", VersionText());
  app.require_subcommand(0, 1);
  app.footer("Run `dravonelle` with no arguments for the full-screen dialogue.");

  PredictOptions o;
  CLI::App* predict = app.add_subcommand("predict", "One calculation, no dialogue: the result to standard output.");
  predict->footer(kExamples);
  const auto text = [&](const char* name, const char* form, std::optional<std::string>& target,
                        const char* what) {
    predict->add_option_function<std::string>(name, [&target](const std::string& v) { target = v; }, what)
        ->option_text(form);
  };
  text("--longitude", "DDD.MMSS", o.longitude, "degrees west of Greenwich, east negative [settings, else 122.50515]");
  text("--latitude", "DD.MMSS", o.latitude, "degrees north, south negative [settings, else 53.45289]");
  text("--time-zone", "H", o.timeZone, "hours behind UT: 7 = PDT, -1 = CET, -5.5 = India [settings, else 7]");
  text("--zone", "NAME", o.zone, "a tz-database zone (Europe/Prague) instead: its rules, daylight saving included");
  text("--date", "YYYY-MM-DD", o.date, "the evening the search starts, at 20:00 local [today]");
  text("--nights", "N", o.nights, "nights to cover [settings, else 7]");
  text("--max-sun", "DEG", o.maxSun, "highest Sun altitude [settings, else -10]");
  text("--min-star", "DEG", o.minStar, "lowest star altitude [settings, else 30]");
  text("--stars", "FILE", o.stars, "the star file as given, - for standard input [settings, else DravoLst.csv]");
  predict->add_flag_callback("--secondary", [&o] { o.secondary = true; },
                             "list secondary minima too [settings, else no]");
  predict->add_flag_callback("--no-secondary", [&o] { o.secondary = false; },
                             "primary minima only");
  predict->add_option_function<std::string>("--settings",
                                            [&o](const std::string& v) {
                                              o.settingsFile = v;
                                              o.settingsNamed = true;
                                            },
                                            "the settings to start from, which must exist [Dravo2.ini, if there]")
      ->option_text("FILE");
  predict->add_flag("--no-settings", o.noSettings, "ignore the settings file: built-in defaults");
  const std::map<std::string, OutputFormat> formats = {
      {"report", OutputFormat::Report}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json},
      {"ics", OutputFormat::Ics},       {"svg", OutputFormat::Svg}, {"pdf", OutputFormat::Pdf},
      {"png", OutputFormat::Png}};
  predict->add_option("--format", o.format, "report, csv, json, ics, svg, pdf or png [report]")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case).description(""))
      ->option_text("FORMAT");
  const std::map<std::string, ReportEncoding> encodings = {{"utf-8", ReportEncoding::Utf8},
                                                           {"utf8", ReportEncoding::Utf8},
                                                           {"cp437", ReportEncoding::Cp437}};
  predict->add_option("--encoding", o.encoding, "of the report: utf-8 or cp437 (the printer's bytes) [utf-8]")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case).description(""))
      ->option_text("ENCODING");
  predict->add_flag("--compact", o.compact, "JSON on one line");
  predict->add_option_function<std::string>("--output,-o", [&o](const std::string& v) { o.output = v; },
                                            "a file written whole or not at all, - for standard output "
                                            "[standard output]")
      ->option_text("FILE");
  predict->add_flag("--print", o.print, "send the report to the default CUPS printer");
  predict->add_option_function<std::string>("--printer", [&o](const std::string& v) { o.printer = v; },
                                            "another CUPS printer for --print")
      ->option_text("NAME");
  predict->add_option("--jobs,-j", o.jobs, "threads for the search, 0 for every core [0]")
      ->check(CLI::Range(0, 1024).description(""))
      ->option_text("N");
  predict->add_flag("--quiet,-q", o.quiet, "no progress line on standard error");
  predict->add_option("--elements", o.elements,
                      "time scale of the epochs: jd (as seen at the Earth), hjd (heliocentric) or "
                      "bjd (barycentric, TDB) [jd]")
      ->check(CLI::IsMember({"jd", "hjd", "bjd"}, CLI::ignore_case).description(""))
      ->transform([](std::string v) {
        for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return v;
      })
      ->option_text("SCALE");
  predict->add_flag("--max-moon-flag", o.maxMoonFlag,
                    "drop the minima the Moon spoils (up, and 2000/distance + percent lit > 100)");
  predict->add_option_function<std::string>("--catalogue", [&o](const std::string& v) { o.catalogue = v; },
                                            "a CSV with named columns instead of the star file, - for standard input")
      ->option_text("FILE");
  predict->add_flag("--strict", o.strict, "with --catalogue: any bad row is an error");
  predict->add_option_function<double>("--duration", [&o](double v) { o.durationHours = v; },
                                       "eclipse duration for every star without its own")
      ->check(CLI::Range(0.0, 240.0).description(""))
      ->option_text("HOURS");
  predict->add_option("--coverage", o.coverage,
                      "with durations: mid (the mid-eclipse instant decides), whole or any part of "
                      "the eclipse observable [mid]")
      ->check(CLI::IsMember({"mid", "whole", "any"}).description(""))
      ->option_text("RULE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", VersionText().c_str());
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "dravonelle: %s (see dravonelle --help)\n", e.what());
    return kExitUsage;
  }
  if (predict->parsed()) return RunPredict(o);
  std::fputs(app.help().c_str(), stdout);
  return kExitOk;
}

}  // namespace dravo
