// The stages' timeline: totals of steady-clock intervals by name.

#include "predict/stage_clock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dravo {
namespace {

using Clock = std::chrono::steady_clock;

struct StageTotal {
  const char* name;
  double seconds;
  std::size_t marks;
};

struct StageTimeline {
  // Set when Timeline() is first called, so a first MarkStage records almost no time: marks A, B,
  // C at 0, 2 and 5 s give about 0, 2 and 3 s.
  Clock::time_point last = Clock::now();
  std::vector<StageTotal> totals;
};

StageTimeline& Timeline() {
  static StageTimeline timeline;
  return timeline;
}

}  // namespace

bool StageTimesOn() {
  // Any value turns timing on, even an empty one.
  static const bool on = std::getenv("DRAVO_STAGE_TIMES") != nullptr;
  return on;
}

void MarkStage(const char* name) {
  if (!StageTimesOn()) return;
  StageTimeline& timeline = Timeline();
  // Read once for both the interval and the new `last`, so no time falls between two marks.
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - timeline.last).count();
  timeline.last = now;
  for (StageTotal& total : timeline.totals) {
    // Compared by text, so equal names at different addresses share a total.
    if (std::strcmp(total.name, name) == 0) {
      total.seconds += seconds;
      ++total.marks;
      return;
    }
  }
  timeline.totals.push_back({name, seconds, 1});
}

void TakeStages(const std::function<void(const char* name, double seconds, std::size_t marks)>& stage) {
  if (!StageTimesOn()) return;
  StageTimeline& timeline = Timeline();
  // `stage` must not call MarkStage: a new name would grow the vector being iterated.
  for (const StageTotal& total : timeline.totals) stage(total.name, total.seconds, total.marks);
  timeline.totals.clear();
  timeline.last = Clock::now();
}

}  // namespace dravo
