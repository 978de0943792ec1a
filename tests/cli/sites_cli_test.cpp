// The site's horizon and several sites in one run, on the real program.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "cli_support.h"
#include "csv_fields.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::RunCli;
using testing::ShippedList;
using testing::TempFolder;
using testing::WriteFile;

const std::vector<std::string> kWeek = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "7",
                                        "--min-star", "20", "--format", "csv"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The CSV's rows by their minimum: "61397.74817 YY Eri I" -> the row.
std::map<std::string, std::vector<std::string>> RowsByMinimum(const std::string& csv) {
  std::map<std::string, std::vector<std::string>> out;
  const auto rows = ParseCsv(csv);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].size() > 8) out[rows[k][0] + " " + rows[k][6] + " " + rows[k][8]] = rows[k];
  }
  return out;
}

TEST(Horizon, ARoofToTheSouthHidesMinimaMinStarKeeps) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "roof.hrz", "# the roof: 35 degrees from south-east to south-west\n"
                                 "0 0\n135 0\n135 35\n225 35\n225 0\n");
  const CliRun plain = RunCli(folder.Path(), kWeek);
  const CliRun roofed = RunCli(folder.Path(), With(kWeek, {"--horizon", "roof.hrz"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(roofed.status, 0) << roofed.err;
  const auto before = RowsByMinimum(plain.out), after = RowsByMinimum(roofed.out);
  // YY Eri at 25.7 degrees, azimuth 174.5: kept at MinStar 20, behind the roof.
  ASSERT_TRUE(before.count("61397.74817 YY Eri I"));
  EXPECT_FALSE(after.count("61397.74817 YY Eri I"));
  std::size_t hidden = 0;
  for (const auto& [key, row] : before) {
    const double az = std::stod(row[10]), alt = std::stod(row[11]);
    const bool behind = az > 135 && az < 225 && alt <= 35;
    hidden += behind ? 1 : 0;
    if (behind) {
      EXPECT_FALSE(after.count(key)) << key;
    } else {
      ASSERT_TRUE(after.count(key)) << key;
      EXPECT_EQ(after.at(key), row) << key;  // every other minimum as it was
    }
  }
  EXPECT_EQ(after.size() + hidden, before.size());
  EXPECT_GE(hidden, 5u);

  // With eclipses of three hours: `whole` keeps only eclipses clear of the
  // roof throughout, `any` keeps the rest with their fractions cut.
  for (const char* mode : {"whole", "any"}) {
    SCOPED_TRACE(mode);
    const std::vector<std::string> eclipses = {"--duration", "3", "--coverage", mode};
    const CliRun open = RunCli(folder.Path(), With(kWeek, eclipses));
    const CliRun cut = RunCli(folder.Path(), With(With(kWeek, eclipses), {"--horizon", "roof.hrz"}));
    ASSERT_EQ(open.status, 0) << open.err;
    ASSERT_EQ(cut.status, 0) << cut.err;
    const auto wide = RowsByMinimum(open.out), narrow = RowsByMinimum(cut.out);
    EXPECT_LT(narrow.size(), wide.size());
    std::size_t smaller = 0;
    for (const auto& [key, row] : narrow) {
      ASSERT_TRUE(wide.count(key)) << key;
      const double fraction = std::stod(row[24]), was = std::stod(wide.at(key)[24]);
      EXPECT_LE(fraction, was) << key;
      if (std::string(mode) == "whole") {
        EXPECT_EQ(fraction, 1) << key;
      }
      smaller += fraction < was ? 1 : 0;
    }
    if (std::string(mode) == "any") {
      EXPECT_GT(smaller, 0u);
    }
  }
}

TEST(Horizon, ABadHorizonFileIsNamedWithItsLine) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "h.txt", "0 10\n90 12 trees\n");
  const CliRun bad = RunCli(folder.Path(), With(kWeek, {"--horizon", "h.txt"}));
  EXPECT_EQ(bad.status, 65);
  EXPECT_EQ(bad.err, "dravonelle: horizon file \"h.txt\" line 2: \"trees\" follows the azimuth and the altitude "
                     "(a comment line begins with # or ;)\n");
  EXPECT_TRUE(bad.out.empty());
  const CliRun missing = RunCli(folder.Path(), With(kWeek, {"--horizon", "none.txt"}));
  EXPECT_EQ(missing.status, 66);
  EXPECT_EQ(missing.err, "dravonelle: horizon file \"none.txt\" cannot be read: No such file or directory\n");
}

}  // namespace
}  // namespace dravo
