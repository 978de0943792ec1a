// Machine formats of more minima than a slice holds are made in slices
// while they are written: on the real program, with a memory budget so
// small (DRAVO_MEMORY) that a year of the shipped list takes many slices,
// every format gives the bytes of the calculation made whole.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

TEST(SlicedOutput, EveryMachineFormatIsTheWholeCalculations) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadFile(SourceDir() + "/data/DravoLst.csv"));
  const std::vector<std::vector<std::string>> cases = {
      {"--format", "csv", "--nights", "365"},
      {"--format", "json", "--nights", "365", "--secondary", "--max-moon-flag"},
      {"--format", "csv", "--nights", "200", "--zone", "Europe/Prague"},
      {"--format", "ics", "--nights", "365"},
  };
  for (const std::vector<std::string>& c : cases) {
    std::vector<std::string> args = {"predict", "--no-settings", "--quiet", "--date", "2026-12-22", "-o", "out"};
    args.insert(args.end(), c.begin(), c.end());
    const CliRun whole = RunCli(folder.Path(), args);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string wholeBytes = ReadFile(folder / "out");
    // A slice of a thousand minima at the most.
    setenv("DRAVO_MEMORY", "1M", 1);
    const CliRun sliced = RunCli(folder.Path(), args);
    unsetenv("DRAVO_MEMORY");
    ASSERT_EQ(sliced.status, 0) << sliced.err;
    std::string slicedBytes = ReadFile(folder / "out");
    if (c[1] == "ics") {
      // The calendar's stamp of when it was made.
      const auto stamps = [](std::string text) {
        for (std::size_t at = text.find("DTSTAMP:"); at != std::string::npos; at = text.find("DTSTAMP:", at + 1)) {
          text.replace(at + 8, 16, std::string(16, 'x'));
        }
        return text;
      };
      EXPECT_EQ(stamps(slicedBytes), stamps(wholeBytes));
    } else {
      EXPECT_EQ(slicedBytes, wholeBytes) << c[1];
    }
    EXPECT_GT(wholeBytes.size(), 100000u);
  }
}

}  // namespace
}  // namespace dravo
