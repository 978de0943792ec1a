#pragma once

// Sorted shares of an array merged into one sorted run on several threads:
// neighbouring shares merged pairwise, level after level, each level's
// merges cut into pieces of their output that threads merge on their own.
// A piece's inputs are found by the co-rank of its output bounds (a binary
// search on the two runs), so every thread writes its own range of the
// output and no level has a merge left for one thread alone.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "predict/thread_run.h"

namespace dravo {

// How many of the first `rank` elements of merge(a, b) come from a (the
// rest from b), std::merge's way: an element of a before an equal one of b.
template <typename T, typename Less>
std::size_t CoRank(const T* a, std::size_t aCount, const T* b, std::size_t bCount, std::size_t rank,
                   Less less) {
  std::size_t low = rank > bCount ? rank - bCount : 0;
  std::size_t high = std::min(rank, aCount);
  while (low < high) {
    const std::size_t i = low + (high - low) / 2;
    // a[i] not after b[rank - i - 1]: a[i] is among the first `rank`.
    if (!less(b[rank - i - 1], a[i])) {
      low = i + 1;
    } else {
      high = i;
    }
  }
  return low;
}

// The shares [bound(s), bound(s + 1)) for s in 0..shares-1 of `data`
// (`count` elements), each sorted by `less`, merged into one run on up to
// `threads` threads, through `scratch` (room for `count`). Returns where
// the run lies: `data` or `scratch`. The same elements in the same order as
// merging the shares pairwise with std::merge.
template <typename T, typename Less, typename Bound>
T* MergeSortedShares(T* data, T* scratch, std::size_t count, std::size_t shares, Bound bound,
                     unsigned threads, Less less) {
  // Output pieces a level is cut into, per thread: enough that a thread
  // held up for a moment leaves little for the others to wait on.
  constexpr std::size_t kPiecesPerThread = 4;
  const std::size_t pieceSize = std::max<std::size_t>(1, count / (std::size_t{threads} * kPiecesPerThread) + 1);
  struct Piece {
    std::size_t first, middle, last;  // the two runs [first, middle), [middle, last)
    std::size_t from, to;             // the output ranks of the piece within them
  };
  std::vector<Piece> pieces;
  T* in = data;
  T* out = scratch;
  for (std::size_t width = 1; width < shares; width *= 2) {
    pieces.clear();
    for (std::size_t s = 0; s < shares; s += 2 * width) {
      const std::size_t first = bound(s);
      const std::size_t middle = bound(std::min(shares, s + width));
      const std::size_t last = bound(std::min(shares, s + 2 * width));
      for (std::size_t from = 0; from < last - first; from += pieceSize) {
        pieces.push_back({first, middle, last, from, std::min(last - first, from + pieceSize)});
      }
    }
    RunParts(pieces.size(), threads, [&](std::size_t k) {
      const Piece& p = pieces[k];
      const T* a = in + p.first;
      const T* b = in + p.middle;
      const std::size_t aCount = p.middle - p.first;
      const std::size_t bCount = p.last - p.middle;
      const std::size_t aFrom = CoRank(a, aCount, b, bCount, p.from, less);
      const std::size_t aTo = CoRank(a, aCount, b, bCount, p.to, less);
      std::merge(a + aFrom, a + aTo, b + (p.from - aFrom), b + (p.to - aTo), out + p.first + p.from, less);
    });
    std::swap(in, out);
  }
  return in;
}

}  // namespace dravo
