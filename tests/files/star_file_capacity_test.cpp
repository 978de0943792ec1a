// How much the star file reader takes: a hundred thousand records, the
// limits that follow the memory budget, and the progress it reports on the
// way, with a stop when told.

#include "files/input_limits.h"
#include "files/star_file.h"
#include "messages/describe_failure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "star_records.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// The tables grow: 100,000 records, in order, with their line numbers.
TEST(ReadStarBytes, HundredThousandStars) {
  constexpr std::size_t kStars = 100000;
  std::string bytes = kHeadings;
  bytes.reserve(kStars * 50);
  for (std::size_t i = 1; i <= kStars; ++i) {
    bytes += "Star " + std::to_string(i) + ",1.2345,-12.3456," + std::to_string(50000 + i) + ",1.5\r\n";
  }
  const StarFileResult r = ReadStarBytes(std::move(bytes), "big.csv");
  ASSERT_TRUE(r.ok) << DescribeStarFileError(r.error);
  ASSERT_EQ(r.table.StarCount(), kStars);
  EXPECT_EQ(r.table.stars.back().Name, "Star 100000");
  EXPECT_EQ(r.table.stars.back().Epoch, 150000);
  EXPECT_EQ(r.table.recordLines.back(), kStars + 2);
}

// The limits, here those of a budget of 64 MiB (8 MiB of text, 16,384
// stars): a larger file is refused before it is read (a sparse file costs
// no disk), a file of more stars at the first star beyond, each with the
// limit in its message; a file at both limits is read.
TEST(StarFileLimits, TooLargeAndTooManyAreRefusedWithTheLimit) {
  const InputLimits limits = InputLimitsFor(std::size_t{64} << 20);
  ASSERT_EQ(limits.bytes, std::size_t{8} << 20);
  ASSERT_EQ(limits.stars, 16384u);
  TempFolder dir;
  const std::string big = dir / "big.csv";
  WriteFile(big, kHeadings + kTwAnd);
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(limits.bytes) + 1), 0);
  const StarFileResult large = ReadStarFile(big, "BIG.csv", nullptr, limits);
  ASSERT_FALSE(large.ok);
  EXPECT_EQ(DescribeStarFileError(large.error),
            "Star file \"BIG.csv\" cannot be opened: File too large (at most 8 MB)");

  std::string bytes = kHeadings;
  for (std::size_t i = 0; i < limits.stars; ++i) bytes += "S,1,2,3,4\r\n";
  const StarFileResult all = ReadStarBytes(bytes, "ALL.csv", nullptr, limits);
  ASSERT_TRUE(all.ok);
  EXPECT_EQ(all.table.StarCount(), limits.stars);
  bytes += "S,1,2,3,4\r\n";
  const StarFileResult many = ReadStarBytes(std::move(bytes), "MANY.csv", nullptr, limits);
  ASSERT_FALSE(many.ok);
  EXPECT_EQ(many.error.failure, ReadFailure::TooManyStars);
  EXPECT_EQ(DescribeStarFileError(many.error),
            "Star file \"MANY.csv\", record 16385 (line 16387): More than 16,384 stars");
}

// The budget's text as DRAVO_MEMORY gives it, and the limits of budgets
// small and large: an eighth in text (whole mebibytes), a quarter in stars.
TEST(StarFileLimits, TheLimitsFollowTheBudget) {
  const struct {
    const char* text;
    std::optional<std::size_t> bytes;
  } sizes[] = {
      {"512M", std::size_t{512} << 20}, {"2G", std::size_t{2} << 30}, {"1000", 1000},
      {"64k", std::size_t{64} << 10},   {"0", std::nullopt},          {"", std::nullopt},
      {"1.5G", std::nullopt},           {"-3M", std::nullopt},        {"12T", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& s : sizes) EXPECT_EQ(ParseMemorySize(s.text), s.bytes) << s.text;
  const struct {
    std::size_t budget, bytes, stars;
  } limits[] = {
      {std::size_t{24} << 30, std::size_t{3} << 30, 6'291'456},
      {std::size_t{1} << 30, std::size_t{128} << 20, 262'144},
      {(std::size_t{1} << 30) + 12345, std::size_t{128} << 20, 262'147},
      {std::size_t{1} << 20, kFewestInputBytes, kFewestInputStars},
  };
  for (const auto& l : limits) {
    EXPECT_EQ(InputLimitsFor(l.budget).bytes, l.bytes) << l.budget;
    EXPECT_EQ(InputLimitsFor(l.budget).stars, l.stars) << l.budget;
  }
  EXPECT_GE(MemoryBudgetBytes(), 1u);
  EXPECT_LE(MemoryBudgetBytes(), MachineMemoryBytes());
}

// The reader reports how far it is every few thousand records and stops
// when told to.
TEST(StarFileProgress, ReportsAndStops) {
  struct Recorder final : StarFileProgress {
    std::vector<std::size_t> stars;
    std::size_t stopAfter = 0;  // 0: never
    void Read(std::size_t starsRead, std::size_t bytesRead, std::size_t bytesTotal) override {
      EXPECT_LE(bytesRead, bytesTotal);
      stars.push_back(starsRead);
    }
    bool Cancelled() override { return stopAfter != 0 && stars.size() >= stopAfter; }
  };
  std::string bytes = kHeadings;
  for (std::size_t i = 0; i < 3 * kReadProgressStars; ++i) bytes += "S,1,2,3,4\r\n";

  Recorder all;
  const StarFileResult read = ReadStarBytes(bytes, "f", &all);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(all.stars, (std::vector<std::size_t>{0, kReadProgressStars, 2 * kReadProgressStars}));

  Recorder stopping;
  stopping.stopAfter = 2;
  const StarFileResult stopped = ReadStarBytes(bytes, "f", &stopping);
  ASSERT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.error.failure, ReadFailure::Cancelled);
  EXPECT_EQ(stopped.error.record, kReadProgressStars + 1);
}

}  // namespace
}  // namespace dravo
