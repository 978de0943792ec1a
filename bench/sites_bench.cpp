// Several sites in one run against one run a site, the whole command:
//   Sites/sites:N/one_run:1  `--sites FILE` with N sites, once
//   Sites/sites:N/one_run:0  N runs of `--sites FILE --site NAME`
// on the shipped star list over a year, CSV to /dev/null. The one run
// reads the stars once and calculates up to four sites at the same time.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace dravo {
namespace {

const char* const kSiteNames[] = {"Vancouver", "Ondrejov", "Mt John", "La Palma"};

// The sites file, made once per process.
const std::string& SitesFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/dravo-bench-sites-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    const std::string file = std::string(folder) + "/sites.csv";
    std::ofstream(file, std::ios::binary) << "name,longitude,latitude,zone\n"
                                          << "Vancouver,123.0700,49.1500,America/Vancouver\n"
                                          << "Ondrejov,-14.4701,49.5435,Europe/Prague\n"
                                          << "Mt John,-170.2754,-43.5909,Pacific/Auckland\n"
                                          << "La Palma,17.5258,28.4541,Atlantic/Canary\n";
    return file;
  }();
  return path;
}

bool Run(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"dravonelle", "predict", "--no-settings", "--stars", DRAVO_STAR_LIST,
                                   "--date", "2027-01-05", "--nights", "365", "--format", "csv", "-q",
                                   "-o", "/dev/null", "--sites", SitesFile()};
  for (const std::string& name : names) {
    args.push_back("--site");
    args.push_back(name);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return RunCommandLine(static_cast<int>(args.size()), argv.data()) == 0;
}

void Sites(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool oneRun = state.range(1) == 1;
  const std::vector<std::string> names(kSiteNames, kSiteNames + count);
  for (auto _ : state) {
    bool ok = true;
    if (oneRun) {
      ok = Run(names);
    } else {
      for (const std::string& name : names) ok = ok && Run({name});
    }
    if (!ok) {
      state.SkipWithError("predict failed");
      return;
    }
  }
}
BENCHMARK(Sites)
    ->ArgNames({"sites", "one_run"})
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace dravo
