// Sorted shares merged on threads: the same run as merging them pairwise
// with std::merge, equal keys included, whatever the shares' sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "predict/parallel_merge.h"

namespace dravo {
namespace {

// A key with its place before sorting: equal keys tell apart which share
// and which element each came from, so the order among them is checked.
struct Item {
  int key;
  int id;
  bool operator==(const Item&) const = default;
};

bool KeyLess(const Item& a, const Item& b) { return a.key < b.key; }

// The shares merged pairwise, level after level, with std::merge.
std::vector<Item> PairwiseMerged(std::vector<Item> data, std::vector<std::size_t> bounds) {
  while (bounds.size() > 2) {
    std::vector<Item> out(data.size());
    std::vector<std::size_t> next;
    for (std::size_t s = 0; s + 1 < bounds.size(); s += 2) {
      const std::size_t first = bounds[s], middle = bounds[s + 1];
      const std::size_t last = s + 2 < bounds.size() ? bounds[s + 2] : middle;
      std::merge(data.begin() + first, data.begin() + middle, data.begin() + middle, data.begin() + last,
                 out.begin() + first, KeyLess);
      next.push_back(first);
    }
    next.push_back(data.size());
    data = std::move(out);
    bounds = std::move(next);
  }
  return data;
}

TEST(ParallelMerge, SameRunAsPairwiseMergesForAnySharesAndThreads) {
  std::mt19937 random(4711);
  for (const int keys : {3, 1000}) {  // few keys: long runs of ties
    std::uniform_int_distribution<int> key(0, keys);
    for (const std::size_t shares : {1u, 2u, 3u, 5u, 8u, 13u}) {
      for (const unsigned threads : {1u, 2u, 4u, 7u}) {
        SCOPED_TRACE(std::to_string(keys) + " keys, " + std::to_string(shares) + " shares, " +
                     std::to_string(threads) + " threads");
        // Shares of uneven sizes, some empty.
        std::uniform_int_distribution<std::size_t> size(0, 300);
        std::vector<std::size_t> bounds = {0};
        for (std::size_t s = 0; s < shares; ++s) bounds.push_back(bounds.back() + (s % 4 == 1 ? 0 : size(random)));
        std::vector<Item> data(bounds.back());
        for (std::size_t k = 0; k < data.size(); ++k) data[k] = {key(random), static_cast<int>(k)};
        for (std::size_t s = 0; s < shares; ++s) {
          std::stable_sort(data.begin() + bounds[s], data.begin() + bounds[s + 1], KeyLess);
        }
        const std::vector<Item> expected = PairwiseMerged(data, bounds);
        std::vector<Item> scratch(data.size());
        const Item* merged = MergeSortedShares(data.data(), scratch.data(), data.size(), shares,
                                               [&](std::size_t s) { return bounds[s]; }, threads, KeyLess);
        ASSERT_EQ(std::vector<Item>(merged, merged + data.size()), expected);
      }
    }
  }
}

}  // namespace
}  // namespace dravo
