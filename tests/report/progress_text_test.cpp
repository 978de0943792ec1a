// The words of a long calculation's progress.

#include "report/progress_text.h"

#include <gtest/gtest.h>

namespace dravo {
namespace {

TEST(ProgressText, CountsAreGroupedAndTheRowFitsTheScreen) {
  struct Case {
    std::size_t count;
    const char* text;
  };
  // 999 and 1000 stand on either side of the first comma; 4100000 needs two commas and must keep
  // the zeros inside its groups.
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{123456, "123,456"},
                        Case{4100000, "4,100,000"}}) {
    EXPECT_EQ(GroupedCount(c.count), c.text);
  }
  EXPECT_EQ(SearchProgressText(1234, 4100000, 56789),
            "Searching... 1,234 of 4,100,000 stars, 56,789 minima found");
  // The noun follows the total, not the count done: 0 of 1 still takes "star".
  EXPECT_EQ(SearchProgressText(0, 1, 1), "Searching... 0 of 1 star, 1 minimum found");
  // The slice's last field holds minima from earlier slices and is added to the current count:
  // 1,000,000 + 56,789 = 1,056,789.
  EXPECT_EQ(SlicedSearchProgressText({31, 60, 365, 1'000'000}, 1234, 4100000, 56789),
            "Nights 31-60 of 365: 1,234 of 4,100,000 stars, 1,056,789 minima");
  // A slice whose first and last night are equal is written as one night, without a range.
  EXPECT_EQ(SlicedSearchProgressText({365, 365, 365, 0}, 0, 1, 1), "Night 365 of 365: 0 of 1 star, 1 minimum");
  // With sizes of only 100 and 200 bytes the megabyte part is left out.
  EXPECT_EQ(ReadingProgressText(12288, 100, 200), "Reading the star file... 12,288 stars");
  EXPECT_EQ(ReadingProgressText(1, 3u << 20, 96u << 20), "Reading the star file... 1 star, 3 of 96 MB");

  // The largest counts the limits allow fit the status row.
  EXPECT_LE(SearchProgressText(1'000'000, 1'000'000, 4'999'999).size(), 79u);
  // The sum here is 99,999,999 minima, so the row comes to 75 characters.
  EXPECT_LE(SlicedSearchProgressText({3641, 3650, 3650, 99'000'000}, 10'000'000, 10'000'000, 999'999).size(),
            79u);
  EXPECT_LE(ReadingProgressText(1'000'000, 64u << 20, 64u << 20).size(), 79u);
}

}  // namespace
}  // namespace dravo
