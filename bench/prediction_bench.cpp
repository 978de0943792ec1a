// The whole calculation as the program runs it after "Y": read the star
// file, predict, sort, FirstIndex, local times. Site and limits are the
// built-in defaults, secondary minima included (they are searched and
// stored either way). The star file is the shipped list replicated with
// numbered names, built in memory as star-file bytes.
//
// Counters of every case: candidates (half cycles tested) per second,
// nanoseconds per candidate, and bytes per minimum: what the event table
// holds (events and star names) divided by the minima kept.

#include <cstdio>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/sexagesimal.h"
#include "bench/survey_catalogue.h"
#include "bench/bench_support.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "predict/predict_minima.h"

namespace dravo {
namespace {

std::string ReadShippedList() {
  std::ifstream in(DRAVO_STAR_LIST, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " DRAVO_STAR_LIST);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The shipped list's records repeated until `count` stars, each copy's name
// followed by its copy number ("TW And 2"). The list has unquoted names.
// With `distinct`, each copy's epoch is moved by its copy number times
// 0.000137 day (12 s), so that no two copies share a minimum: a catalogue
// of different stars rather than copies of 96, whose minima tie a
// thousandfold.
std::string ReplicatedStarFile(std::size_t count, bool distinct = false) {
  const std::string list = ReadShippedList();
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t end = list.find('\n', from);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  std::string bytes = lines.at(0) + "\r\n" + lines.at(1) + "\r\n";
  std::vector<std::string> records;
  for (std::size_t k = 2; k < lines.size(); ++k) {
    if (!lines[k].empty()) records.push_back(lines[k]);
  }
  for (std::size_t k = 0; k < count; ++k) {
    std::string record = records[k % records.size()];
    const std::size_t copy = k / records.size();
    if (distinct && copy > 0) {
      // The epoch is the fourth field.
      std::size_t at = 0;
      for (int field = 0; field < 3; ++field) at = record.find(',', at) + 1;
      const std::size_t end = record.find(',', at);
      const double epoch = std::stod(record.substr(at, end - at)) + 0.000137 * static_cast<double>(copy);
      char text[32];
      std::snprintf(text, sizeof text, "%.6f", epoch);
      record = record.substr(0, at) + text + record.substr(end);
    }
    const std::size_t comma = record.find(',');
    bytes += record.substr(0, comma) + " " + std::to_string(copy + 1) + record.substr(comma) + "\r\n";
  }
  return bytes;
}

// The bytes the event table holds: its events and its star names.
double TableBytes(const EventTable& table) {
  double bytes = static_cast<double>(table.events.capacity() * sizeof(MinimumEvent) +
                                     table.names.capacity() * sizeof(std::string));
  for (const std::string& name : table.names) {
    if (name.capacity() >= sizeof(std::string)) bytes += static_cast<double>(name.capacity() + 1);
  }
  return bytes;
}

// The real time of the timed parts of a case's iterations, summed.
class Stopwatch {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() {
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double seconds() const { return seconds_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
};

// The counters of every case, from the totals over its iterations.
// A case without a search (the sort of made-up events) states no candidates.
void StateCounters(benchmark::State& state, double candidates, double events, double bytes,
                   const Stopwatch& watch) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes/minimum"] = benchmark::Counter(events > 0 ? bytes / events : 0);
  state.counters["minima"] = benchmark::Counter(events / iterations);
  if (candidates == 0) return;
  state.counters["candidates/s"] = benchmark::Counter(candidates, benchmark::Counter::kIsRate);
  state.counters["ns/candidate"] = benchmark::Counter(watch.seconds() * 1e9 / candidates);
  state.counters["candidates"] = benchmark::Counter(candidates / iterations);
}

SearchInputs DefaultInputs(int16_t numdays) {
  SearchInputs in;
  in.Year = 2026;
  in.Month = 12;
  in.Day = 22;
  in.TimeZone = 7;
  in.Numdays = numdays;
  in.LongitudeDegrees = DmsToDecimal(122.50515);
  in.LatitudeDegrees = DmsToDecimal(53.45289);
  in.MaxSun = -10;
  in.MinStar = 30;
  return in;
}


void WholeCalculation(benchmark::State& state) {
  const auto starCount = static_cast<std::size_t>(state.range(0));
  const auto numdays = static_cast<int16_t>(state.range(1));
  const std::string bytes = ReplicatedStarFile(starCount);

  double candidates = 0, events = 0, tableBytes = 0;
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    StarFileResult file = ReadStarBytes(bytes, "DravoLst.csv");
    if (!file.ok) {
      state.SkipWithError("star file did not read");
      return;
    }
    SearchInputs in = DefaultInputs(numdays);
    PredictionResult result = PredictMinima(in, file.table);
    if (!result.ok) {
      state.SkipWithError("search failed");
      return;
    }
    SortEventsByTime(result.table);
    const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
    FillLocalTimes(result.table, first, in.TimeZone);
    benchmark::DoNotOptimize(result.table.events.data());
    watch.Stop();
    candidates += bench::CandidatesOf(file.table, result.window);
    events += static_cast<double>(result.table.EventCount());
    tableBytes += TableBytes(result.table);
  }
  StateCounters(state, candidates, events, tableBytes, watch);
}
BENCHMARK(WholeCalculation)
    ->ArgNames({"stars", "days"})
    ->Args({200, 365})
    ->Args({10000, 30})
    ->Args({200, 3650})
    ->Args({100000, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole calculation in `jobs` threads (search, sort and local times;
// the star file is read in one).
void WholeCalculationInThreads(benchmark::State& state) {
  const auto starCount = static_cast<std::size_t>(state.range(0));
  const auto numdays = static_cast<int16_t>(state.range(1));
  const auto jobs = static_cast<unsigned>(state.range(2));
  const bool distinct = state.range(3) != 0;
  const std::string bytes = ReplicatedStarFile(starCount, distinct);

  double candidates = 0, events = 0, tableBytes = 0;
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    StarFileResult file = ReadStarBytes(bytes, "DravoLst.csv");
    if (!file.ok) {
      state.SkipWithError("star file did not read");
      return;
    }
    SearchInputs in = DefaultInputs(numdays);
    PredictionResult result = PredictMinimaInThreads(in, file.table, jobs);
    if (!result.ok) {
      state.SkipWithError("search failed");
      return;
    }
    SortEventsByTime(result.table, jobs);
    const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
    FillLocalTimes(result.table, first, in.TimeZone, jobs);
    benchmark::DoNotOptimize(result.table.events.data());
    watch.Stop();
    candidates += bench::CandidatesOf(file.table, result.window);
    events += static_cast<double>(result.table.EventCount());
    tableBytes += TableBytes(result.table);
  }
  StateCounters(state, candidates, events, tableBytes, watch);
}
BENCHMARK(WholeCalculationInThreads)
    ->ArgNames({"stars", "days", "jobs", "distinct"})
    ->Args({100000, 365, 1, 0})
    ->Args({100000, 365, 8, 0})
    ->Args({100000, 365, 1, 1})
    ->Args({100000, 365, 2, 1})
    ->Args({100000, 365, 4, 1})
    ->Args({100000, 365, 8, 1})
    ->Args({100000, 365, 15, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole calculation (search, sort, local times) of the survey-sized
// catalogue over `days` nights in `jobs` threads; the catalogue is made
// outside the timing.
void SurveyCalculation(benchmark::State& state) {
  const auto starCount = static_cast<std::size_t>(state.range(0));
  const auto numdays = static_cast<int16_t>(state.range(1));
  const auto jobs = static_cast<unsigned>(state.range(2));
  const StarTable catalogue = SurveyCatalogue(starCount);
  double candidates = 0, events = 0, bytes = 0;
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    StarTable stars = catalogue;
    state.ResumeTiming();
    watch.Start();
    SearchInputs in = DefaultInputs(numdays);
    PredictionResult result = PredictMinimaInThreads(in, stars, jobs);
    if (!result.ok) {
      state.SkipWithError("search failed");
      return;
    }
    SortEventsByTime(result.table, jobs);
    const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
    FillLocalTimes(result.table, first, in.TimeZone, jobs);
    benchmark::DoNotOptimize(result.table.events.data());
    watch.Stop();
    state.PauseTiming();
    candidates += bench::CandidatesOf(stars, result.window);
    events += static_cast<double>(result.table.EventCount());
    bytes += TableBytes(result.table);
    state.ResumeTiming();
  }
  StateCounters(state, candidates, events, bytes, watch);
}
BENCHMARK(SurveyCalculation)
    ->ArgNames({"stars", "days", "jobs"})
    ->Args({2200000, 10, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The sort alone on the events of the 100,000 stars over 30 days, as the
// search leaves them (a run per star, copies of a star tied).
void SortSearchEvents(benchmark::State& state) {
  StarFileResult file = ReadStarBytes(ReplicatedStarFile(100000), "DravoLst.csv");
  SearchInputs in = DefaultInputs(30);
  const PredictionResult result = PredictMinima(in, file.table);
  if (!file.ok || !result.ok) {
    state.SkipWithError("search failed");
    return;
  }
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    EventTable table = result.table;
    state.ResumeTiming();
    watch.Start();
    SortEventsByTime(table);
    benchmark::DoNotOptimize(table.events.data());
    watch.Stop();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(result.table.EventCount()));
  const auto iterations = static_cast<double>(state.iterations());
  StateCounters(state, bench::CandidatesOf(file.table, result.window) * iterations,
                static_cast<double>(result.table.EventCount()) * iterations,
                TableBytes(result.table) * iterations, watch);
}
BENCHMARK(SortSearchEvents)->Unit(benchmark::kMillisecond);

// The star file of `stars` records read from memory alone (the bytes
// handed over as the reading of a file hands them).
void StarFileReading(benchmark::State& state) {
  const std::string bytes = ReplicatedStarFile(static_cast<std::size_t>(state.range(0)));
  double stars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = bytes;
    state.ResumeTiming();
    StarFileResult file = ReadStarBytes(std::move(copy), "DravoLst.csv");
    if (!file.ok) {
      state.SkipWithError("star file did not read");
      return;
    }
    benchmark::DoNotOptimize(file.table.stars.data());
    stars += static_cast<double>(file.table.StarCount());
  }
  state.counters["stars/s"] = benchmark::Counter(stars, benchmark::Counter::kIsRate);
}
BENCHMARK(StarFileReading)->ArgName("stars")->Arg(100000)->Unit(benchmark::kMillisecond);

// The sort alone on a million events with many equal times.
void SortMillionEvents(benchmark::State& state) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> day(0, 50000);
  EventTable original;
  for (int k = 0; k < 1'000'000; ++k) {
    MinimumEvent& e = original.events.emplace_back();
    e.JD = 61000 + day(random) * 0.001;
    e.Star = static_cast<uint32_t>(k % 10000);
  }
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    EventTable table = original;
    state.ResumeTiming();
    watch.Start();
    SortEventsByTime(table);
    benchmark::DoNotOptimize(table.events.data());
    watch.Stop();
  }
  state.SetItemsProcessed(state.iterations() * 1'000'000);
  const auto iterations = static_cast<double>(state.iterations());
  StateCounters(state, 0, 1e6 * iterations, TableBytes(original) * iterations, watch);
}
BENCHMARK(SortMillionEvents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravo
