// The writing of a result and the whole `predict` command.
//
//   CsvWriter: the CSV of a calculation already made, a row at a time or
//     in parts on threads (4,000 stars, the
//     shipped list repeated with each copy's epoch moved by 12 s, over 365
//     nights, with the Moon, the sky and the nights as the command line
//     finds them for CSV): the rows made from the result record and
//     written into a sink that only counts.
//   IcsWriter: the same calendar, a row at a time or in parts on threads.
//   WholePredict: `dravonelle predict` as a user runs it on 100,000 such
//     stars over 365 nights (secondaries listed) in a format and a number
//     of jobs, the output to /dev/null: reading, search, sort, extras,
//     local times, nights and the writing. The star file is made in a
//     temporary folder; nothing is downloaded.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "cli/command_line.h"
#include "files/star_file.h"
#include "report/export_builder.h"
#include "report/export_rows.h"
#include "session/observing_run.h"

namespace dravo {
namespace {

// The shipped list's records repeated until `count` stars, each copy's name
// followed by its copy number and its epoch moved by its copy number times
// 0.000137 day (12 s): different stars rather than copies whose minima tie.
std::string DistinctStarFile(std::size_t count) {
  std::ifstream in(DRAVO_STAR_LIST, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " DRAVO_STAR_LIST);
  std::ostringstream whole;
  whole << in.rdbuf();
  std::istringstream lines(whole.str());
  std::string line, bytes;
  std::vector<std::string> records;
  for (int k = 0; std::getline(lines, line); ++k) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (k < 2) {
      bytes += line + "\r\n";  // the title and the column names
    } else if (!line.empty()) {
      records.push_back(line);
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::string record = records[k % records.size()];
    const std::size_t copy = k / records.size();
    std::size_t at = 0;  // the epoch is the fourth field
    for (int field = 0; field < 3; ++field) at = record.find(',', at) + 1;
    const std::size_t end = record.find(',', at);
    char epoch[32];
    std::snprintf(epoch, sizeof epoch, "%.6f", std::stod(record.substr(at, end - at)) + 0.000137 * static_cast<double>(copy));
    if (copy > 0) record = record.substr(0, at) + epoch + record.substr(end);
    const std::size_t comma = record.find(',');
    bytes += record.substr(0, comma) + " " + std::to_string(copy + 1) + record.substr(comma) + "\r\n";
  }
  return bytes;
}

// A sink that only counts the bytes.
class CountingSink final : public ExportSink {
 public:
  void Write(std::string_view bytes) override { count += bytes.size(); }
  std::size_t count = 0;
};

// The calculation the command line makes for CSV: the default site and
// limits from 2027-01-05, secondaries listed, the Moon, the sky and the
// nights.
ObservingRun CsvCalculation(std::size_t stars, int16_t nights) {
  StarFileResult file = ReadStarBytes(DistinctStarFile(stars), "stars.csv");
  if (!file.ok) throw std::runtime_error("the star file did not read");
  ObservingInputs in;
  RunParameters& p = in.parameters;
  p.Longitude = 122.50515;
  p.LongitudeDegrees = 122.0 + 50.0 / 60 + 51.5 / 3600;
  p.Latitude = 53.45289;
  p.LatitudeDegrees = 53.0 + 45.0 / 60 + 28.9 / 3600;
  p.TimeZone = 7;
  p.Year = 2027;
  p.Month = 1;
  p.Day = 5;
  p.Numdays = nights;
  p.MaxSun = -10;
  p.MinStar = 30;
  p.SecMin = true;
  in.zone = ZoneRule::WholeHours(7);
  in.stars = std::move(file.table);
  in.moon = in.sky = in.nights = true;
  in.jobs = 0;
  ObservingOutcome outcome = RunObserving(std::move(in));
  if (!outcome.ok) throw std::runtime_error("the calculation failed");
  return std::move(outcome.run);
}

// A writer's counters: the minima of `run`, their rate and the bytes
// written per minimum (`bytes` over every iteration).
void WriterCounters(benchmark::State& state, const ObservingRun& run, double bytes) {
  double rows = 0;
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) rows += 1;
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["minima"] = benchmark::Counter(rows);
  state.counters["minima/s"] = benchmark::Counter(rows * iterations, benchmark::Counter::kIsRate);
  state.counters["ns/minimum"] =
      benchmark::Counter(rows * iterations * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes/minimum"] = benchmark::Counter(bytes / iterations / rows);
}

// jobs 0: the writer a row at a time (WriteCsv); else the rows made in
// parts on that many threads and written in order (WriteCalculationCsv).
void CsvWriter(benchmark::State& state) {
  const ObservingRun run = CsvCalculation(static_cast<std::size_t>(state.range(0)), 365);
  const auto jobs = static_cast<unsigned>(state.range(1));
  double bytes = 0;
  for (auto _ : state) {
    CountingSink sink;
    const ExportData data = ExportDataOf(run, ExportRequest{});
    if (jobs == 0) {
      CalculationRows made(run);
      WriteCsv(data, made, sink);
    } else {
      WriteCalculationCsv(run, data, sink, jobs, {});
    }
    bytes += static_cast<double>(sink.count);
  }
  WriterCounters(state, run, bytes);
}
BENCHMARK(CsvWriter)
    ->ArgNames({"stars", "jobs"})
    ->ArgsProduct({{4000}, {0, 1, 2, 4, 8, 15}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same for the calendar: jobs 0 the writer a row at a time (WriteIcs),
// else the events made and serialized by libical in parts on that many
// threads and written in order (WriteCalculationIcs).
void IcsWriter(benchmark::State& state) {
  const ObservingRun run = CsvCalculation(static_cast<std::size_t>(state.range(0)), 365);
  const auto jobs = static_cast<unsigned>(state.range(1));
  double bytes = 0;
  for (auto _ : state) {
    CountingSink sink;
    const ExportData data = ExportDataOf(run, ExportRequest{});
    std::string error;
    bool written = false;
    if (jobs == 0) {
      CalculationRows made(run);
      written = WriteIcs(data, made, sink, error);
    } else {
      written = WriteCalculationIcs(run, data, sink, jobs, {}, error);
    }
    if (!written) state.SkipWithError(error.c_str());
    bytes += static_cast<double>(sink.count);
  }
  WriterCounters(state, run, bytes);
}
BENCHMARK(IcsWriter)
    ->ArgNames({"stars", "jobs"})
    ->ArgsProduct({{1000}, {0, 1, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The star file of the whole command in a temporary folder, made once per
// process and removed with it.
class TemporaryStarFile {
 public:
  TemporaryStarFile() {
    char folder[] = "/tmp/dravo-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = folder;
    path_ = folder_ + "/stars.csv";
    std::ofstream(path_, std::ios::binary) << DistinctStarFile(100000);
  }
  ~TemporaryStarFile() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  TemporaryStarFile(const TemporaryStarFile&) = delete;
  TemporaryStarFile& operator=(const TemporaryStarFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
};

const std::string& WholeStarFile() {
  static const TemporaryStarFile file;
  return file.Path();
}

const char* const kFormats[] = {"report", "csv", "json", "ics"};

void WholePredict(benchmark::State& state) {
  const std::string& stars = WholeStarFile();
  const std::string format = kFormats[state.range(0)];
  const std::string jobs = std::to_string(state.range(1));
  std::vector<std::string> args = {"dravonelle", "predict", "--no-settings", "--stars", stars,
                                   "--date",     "2027-01-05", "--nights", "365", "--secondary",
                                   "--format",   format,   "-j", jobs, "-q", "-o", "/dev/null"};
  bench::RunCommandEachIteration(state, std::move(args));
  state.SetLabel(format);
}
BENCHMARK(WholePredict)
    ->ArgNames({"format", "jobs"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, 15}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace dravo
