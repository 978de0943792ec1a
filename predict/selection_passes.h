#pragma once

// The selection passes of the event sort followed on the time order alone:
// which event each pass picks, ties included, and where the events it
// never picks (times of +infinity) are left.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dravo {

// Slots and events are counted in 31 bits; the top bit of an entry of the
// time order marks an event whose time equals the one before it.
constexpr uint32_t kSameTime = 0x8000'0000u;
constexpr uint32_t kIndexBits = 0x7fff'ffffu;

// FollowSelectionPasses: byTime holds the events' first slots (0-based) in
// increasing order of time, each group of equal times together in any
// order and flagged with kSameTime after its first member; its first
// `finite` entries are the times below +infinity. Replaces it by the event
// each slot holds once the plain selection passes have run (pass j picks
// the lowest slot holding the smallest remaining time and exchanges it
// with slot j). On one thread (or a small table) every exchange is
// followed; with `threads` > 1 one thread follows the passes in order and
// the others walk ahead, finding where the coming passes' events were
// pushed by the passes already followed.
void FollowSelectionPasses(std::vector<uint32_t>& byTime, std::size_t finite, unsigned threads);

}  // namespace dravo
