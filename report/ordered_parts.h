#pragma once

// A long text made in parts on several threads and written in order: each
// part is made on its own (it depends on nothing made before it), and the
// parts go to the writer one after another as part 0, 1, 2... however the
// threads finish them. At most a few parts per thread wait in memory.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dravo {

// MakePart: part `k`'s text appended to `text` (which comes empty, its
// buffer kept from an earlier part).
using MakePart = std::function<void(std::size_t k, std::string& text)>;
// WritePart: a part's text, in order; false stops the writing (the parts
// not yet made are not made).
using WritePart = std::function<bool(std::string_view text)>;

// WriteInOrder: parts 0..parts-1 made by `make` on up to `jobs` threads (0:
// one per core; the calling thread among them) and given to `write` in
// order, the writing taken in turn by whichever thread finds the next part
// made. At most `aheadPerThread` parts per thread wait in memory: more
// lets the others go on longer while the thread making the next part to
// write is held up (on a busy machine for a time slice of some
// milliseconds), at the cost of their memory. False when `write` stopped
// it. An exception from `make` or `write` (std::bad_alloc) stops the rest
// and is thrown again here.
inline constexpr std::size_t kPartsAheadPerThread = 4;
bool WriteInOrder(std::size_t parts, unsigned jobs, const MakePart& make, const WritePart& write,
                  std::size_t aheadPerThread = kPartsAheadPerThread);

// The slots a part covers: ranges of `partSlots` slots from `first` to
// `end` (exclusive); part k is [PartBegin(k), PartBegin(k + 1)).
struct SlotParts {
  std::size_t first = 1, end = 1, partSlots = 1;
  std::size_t Count() const { return end > first ? (end - first + partSlots - 1) / partSlots : 0; }
  std::size_t PartBegin(std::size_t k) const { return k * partSlots < end - first ? first + k * partSlots : end; }
};

}  // namespace dravo
