// The whole command on a catalogue the size of a whole-sky survey's
// eclipsing binaries (survey_catalogue.h, 2,200,000 stars made up at
// random, written to a temporary file once per process; nothing is
// downloaded): `predict --catalogue` over 30 nights to CSV and JSON in 4
// threads, made in slices of the window while it is written. Its peak
// memory is measured on the real program (/usr/bin/time -v), not here.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/survey_catalogue.h"
#include "bench/bench_support.h"
#include "cli/command_line.h"

namespace dravo {
namespace {

const std::string& SurveyCatalogueFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/dravo-survey-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    const std::string file = std::string(folder) + "/survey.csv";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + file);
    std::fprintf(out, "name,ra,dec,epoch,period\n");
    for (const StarEntry& star : SurveyCatalogue(2'200'000).stars) {
      std::fprintf(out, "%s,%.17g,%.17g,%.17g,%.17g\n", star.Name.c_str(), star.RaHours * 15, star.DecDegrees,
                   star.Epoch + 2400000, star.Period);
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

const char* const kSurveyFormats[] = {"csv", "json"};

void SurveyExport(benchmark::State& state) {
  const std::string& catalogue = SurveyCatalogueFile();
  const std::string format = kSurveyFormats[state.range(0)];
  std::vector<std::string> args = {"dravonelle", "predict", "--no-settings", "--catalogue", catalogue,
                                   "--date", "2026-12-22", "--nights", std::to_string(state.range(1)),
                                   "--format", format, "-j", std::to_string(state.range(2)), "-q",
                                   "-o", "/dev/null"};
  bench::RunCommandEachIteration(state, std::move(args));
  state.SetLabel(format);
}
BENCHMARK(SurveyExport)
    ->ArgNames({"format", "nights", "jobs"})
    ->Args({0, 30, 4})
    ->Args({1, 30, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace dravo
