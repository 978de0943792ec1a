// The radix sort of the event sort's keys: increasing keys, equal keys in
// the order they came, whichever bits the keys differ in.

#include "predict/time_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace dravo {
namespace {

TimeKey KeyOf(uint64_t key, uint32_t slot) {
  return {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), slot};
}

// Keys spread over one band of bits (a few values repeated, so that ties
// abound), sorted by the radix sort and by std::stable_sort.
TEST(TimeKeys, SameOrderAsAStableSortOverEveryBandOfBits) {
  struct Band {
    const char* what;
    unsigned lowest, bits;
    uint64_t fixed;  // the bits every key shares
  };
  const Band bands[] = {
      {"weeks of reduced JD (42 low bits)", 0, 42, 0xC0ED'CC00'0000'0000u},
      {"one low bit", 0, 1, 0xC0ED'CC00'0000'0000u},
      {"high bits only", 52, 12, 0},
      {"a band in the middle", 20, 23, 0x8000'0000'0000'0001u},
      {"all 64 bits", 0, 64, 0},
  };
  std::mt19937_64 random(20270104);
  for (const Band& band : bands) {
    for (const std::size_t count : {2, 63, 64, 255, 3001, 70000}) {
      SCOPED_TRACE(std::string(band.what) + ", " + std::to_string(count) + " keys");
      const uint64_t mask = band.bits == 64 ? ~uint64_t{0} : ((uint64_t{1} << band.bits) - 1) << band.lowest;
      std::vector<uint64_t> values(1 + count / 7);
      for (uint64_t& v : values) v = (band.fixed & ~mask) | (random() & mask);
      std::vector<TimeKey> keys(count);
      for (std::size_t k = 0; k < count; ++k) {
        keys[k] = KeyOf(values[random() % values.size()], static_cast<uint32_t>(k));
      }
      std::vector<TimeKey> expected = keys;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const TimeKey& a, const TimeKey& b) { return a.Key() < b.Key(); });
      std::vector<TimeKey> scratch(count);
      SortTimeKeys(keys.data(), count, scratch.data());
      for (std::size_t k = 0; k < count; ++k) {
        ASSERT_EQ(keys[k].Key(), expected[k].Key()) << "place " << k;
        ASSERT_EQ(keys[k].slot, expected[k].slot) << "place " << k;
      }
    }
  }
}

}  // namespace
}  // namespace dravo
