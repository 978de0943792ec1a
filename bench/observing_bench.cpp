// The search with the observers' extras against the plain search, as the
// command line runs them: 4,000 stars (the shipped list repeated, each
// copy's epoch moved by 12 s per copy, and an eclipse of 0.12 of its period,
// at most 10 hours) over 365 nights; the search, the sort and the local
// times, in `jobs` threads.
//   extras 0: elements as seen at the Earth, no durations (the plain search)
//   extras 1: heliocentric elements, the durations, whole eclipses only
//   extras 2: barycentric elements, the durations, any part of an eclipse
//   extras 3: elements as seen at the Earth, the durations, the middle
//             deciding (the coverage of every kept eclipse is still found)
//   extras 4: elements as seen at the Earth, the durations, any part

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "astro/light_time.h"
#include "astro/sexagesimal.h"
#include "bench/bench_support.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "predict/observing_search.h"
#include "predict/predict_minima.h"

namespace dravo {
namespace {

StarTable Stars(std::size_t count) {
  std::ifstream in(DRAVO_STAR_LIST, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " DRAVO_STAR_LIST);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  StarFileResult file = ReadStarBytes(bytes.str(), "DravoLst.csv");
  if (!file.ok) throw std::runtime_error("the shipped list did not read");
  const std::vector<StarEntry> list = file.table.stars;
  StarTable stars;
  for (std::size_t k = 0; k < count; ++k) {
    StarEntry star = list[k % list.size()];
    const std::size_t copy = k / list.size();
    star.Name.append(" ").append(std::to_string(copy + 1));
    star.Epoch += 0.000137 * static_cast<double>(copy);
    stars.stars.push_back(star);
  }
  return stars;
}

SearchInputs Inputs(int16_t numdays) {
  SearchInputs in;
  in.Year = 2026;
  in.Month = 12;
  in.Day = 22;
  in.TimeZone = 7;
  in.Numdays = numdays;
  in.LongitudeDegrees = DmsToDecimal(122.50515);  // the built-in site
  in.LatitudeDegrees = DmsToDecimal(53.45289);
  in.MaxSun = -10;
  in.MinStar = 30;
  return in;
}


// Counters of every case: the candidates (the plain search's half cycles,
// whatever the extras test besides) per second and the nanoseconds per
// candidate of the whole iteration, and the bytes per minimum of the event
// table (events and star names).
void SearchWithExtras(benchmark::State& state) {
  const auto starCount = static_cast<std::size_t>(state.range(0));
  const auto numdays = static_cast<int16_t>(state.range(1));
  const auto jobs = static_cast<unsigned>(state.range(2));
  const auto extras = state.range(3);
  const StarTable original = Stars(starCount);

  const ErfaEphemeris helio(ElementsScale::HeliocentricUtc);
  const ErfaEphemeris bary(ElementsScale::BarycentricTdb);
  ObservingOptions options;
  options.clock = extras == 1 ? &helio : extras == 2 ? &bary : nullptr;
  options.coverage = extras == 1   ? CoverageMode::Whole
                     : extras == 3 ? CoverageMode::Mid
                                   : CoverageMode::Any;
  for (const StarEntry& star : original.stars) {
    ObservingStar s;
    s.durationDays = std::min(0.12 * star.Period, 10.0 / 24);
    options.stars.push_back(s);
  }

  double events = 0, candidates = 0, bytes = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    StarTable stars = original;
    SearchInputs in = Inputs(numdays);
    PredictionResult result;
    if (extras == 0) {
      result = PredictMinimaInThreads(in, stars, jobs);
    } else {
      ObservingResult observing = PredictObservable(in, stars, options, jobs);
      result = std::move(observing.prediction);
    }
    if (!result.ok) {
      state.SkipWithError("search failed");
      return;
    }
    SortEventsByTime(result.table, jobs);
    const std::size_t first = FindFirstIndex(result.table, result.window.WindowStart);
    FillLocalTimes(result.table, first, in.TimeZone, jobs);
    benchmark::DoNotOptimize(result.table.events.data());
    events += static_cast<double>(result.table.EventCount());
    candidates += bench::CandidatesOf(stars, result.window);
    bytes += static_cast<double>(result.table.events.capacity() * sizeof(MinimumEvent) +
                                 result.table.names.capacity() * sizeof(std::string));
    for (const std::string& name : result.table.names) {
      if (name.capacity() >= sizeof(std::string)) bytes += static_cast<double>(name.capacity() + 1);
    }
  }
  state.counters["events"] = benchmark::Counter(events / static_cast<double>(state.iterations()));
  state.counters["candidates/s"] = benchmark::Counter(candidates, benchmark::Counter::kIsRate);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
  state.counters["ns/candidate"] = benchmark::Counter(seconds.count() * 1e9 / candidates);
  state.counters["bytes/minimum"] = benchmark::Counter(events > 0 ? bytes / events : 0);
}
BENCHMARK(SearchWithExtras)
    ->ArgNames({"stars", "days", "jobs", "extras"})
    ->Args({4000, 365, 1, 0})
    ->Args({4000, 365, 1, 1})
    ->Args({4000, 365, 2, 1})
    ->Args({4000, 365, 4, 1})
    ->Args({4000, 365, 8, 1})
    ->Args({4000, 365, 2, 0})
    ->Args({4000, 365, 4, 0})
    ->Args({4000, 365, 8, 0})
    ->Args({4000, 365, 1, 2})
    ->Args({4000, 365, 1, 3})
    ->Args({4000, 365, 1, 4})
    ->Args({4000, 365, 8, 2})
    ->Args({4000, 365, 8, 3})
    ->Args({4000, 365, 8, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace dravo
