#pragma once

// What the bench cases share: the candidate count that their rates are
// given in, and the whole command run once an iteration.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "files/star_file.h"
#include "predict/minimum_event.h"

namespace dravo::bench {

// Half cycles the plain search tests for these stars over the window.
inline double CandidatesOf(const StarTable& stars, const SearchWindow& window) {
  double total = 0;
  for (const StarEntry& star : stars.stars) {
    const auto bound = [&](double t) {
      return static_cast<double>(
          std::floor(2 * (static_cast<long double>(t) - star.Epoch) / star.Period + 0.000000001) *
          0.5L);
    };
    const double count = (bound(window.WindowEnd) - bound(window.WindowStart)) * 2 + 1;
    if (count > 0) total += count;
  }
  return total;
}

// `args` (the program's name first) given to the command line once an
// iteration; a run that fails ends the case with an error.
inline void RunCommandEachIteration(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    if (RunCommandLine(static_cast<int>(args.size()), argv.data()) != 0) {
      state.SkipWithError("predict failed");
      return;
    }
  }
}

}  // namespace dravo::bench
