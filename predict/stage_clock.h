#pragma once

// A timeline of the calculation's stages for whoever tunes it: with the
// environment variable DRAVO_STAGE_TIMES set, each MarkStage(name) adds
// the wall time since the mark before it (or since the clock started) to
// that name's total. Without it, marks cost one test of a flag and nothing
// is kept. Marks are made on the calling (main) thread only.

#include <cstddef>
#include <functional>

namespace dravo {

// Whether the stages are timed (DRAVO_STAGE_TIMES set, read once).
bool StageTimesOn();

// The time since the last mark (or the first call) added to `name`'s
// total, seconds; `name` is a string literal (kept by its address).
void MarkStage(const char* name);

// Every stage marked, in the order first marked: its name, total seconds
// and the number of marks; then forgotten, the clock started again.
void TakeStages(const std::function<void(const char* name, double seconds, std::size_t marks)>& stage);

}  // namespace dravo
