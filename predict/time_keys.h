#pragma once

// The keys the event sort orders: an event's time as an unsigned number
// of the same order, beside the event's slot, and their sort.

#include <cstddef>
#include <cstdint>

namespace dravo {

// A key beside its slot in 12 bytes: the key in two halves.
struct TimeKey {
  uint32_t high, low, slot;
  uint64_t Key() const { return uint64_t{high} << 32 | low; }
};

// SortTimeKeys: keys [first, first + count) in increasing order of Key(),
// equal keys kept in the order they came (stable). `scratch` holds room
// for `count` keys; its contents are left unspecified. A least significant
// digit radix sort over the bits in which the keys differ: the times of one
// calculation share their sign, exponent and leading digits, so a window
// of weeks needs four passes of 11 bits, read and written in order.
void SortTimeKeys(TimeKey* first, std::size_t count, TimeKey* scratch);

}  // namespace dravo
