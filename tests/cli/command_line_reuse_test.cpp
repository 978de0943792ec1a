// One command-line parser run on list after list: each run starts from the
// defaults, so an option given once is not there on the next run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_statuses.h"

namespace dravo {
namespace {

int RunOnce(CommandLine& commandLine, std::vector<std::string> args) {
  args.insert(args.begin(), "dravonelle");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return commandLine.Run(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLineReuse, EachRunStartsFromTheDefaults) {
  // Every predict run below ends at the star file that is not there (66)
  // unless an option of its own is refused first (64).
  const std::vector<std::string> tail = {"--no-settings", "--quiet", "--stars", "/nonexistent-dravo/stars.csv"};
  struct Row {
    std::vector<std::string> args;
    int status;
  };
  const Row rows[] = {
      {{"predict", "--nights", "0"}, kExitUsage},
      {{"predict"}, kExitNoInput},  // --nights 0 is gone
      {{"predict", "--format", "yaml"}, kExitUsage},
      {{"predict", "--format", "ics"}, kExitNoInput},
      {{"predict", "--jobs", "x"}, kExitUsage},
      {{"plan", "--nights", "0"}, kExitUsage},
      {{"plan"}, kExitNoInput},
      {{"predict", "--date", "2026-02-30"}, kExitUsage},
      {{"predict", "--date", "2026-02-28"}, kExitNoInput},
  };
  CommandLine commandLine;
  for (const Row& row : rows) {
    std::vector<std::string> args = row.args;
    args.insert(args.end(), tail.begin(), tail.end());
    EXPECT_EQ(RunOnce(commandLine, args), row.status) << args[0] << " " << args[1];
  }
  EXPECT_EQ(RunOnce(commandLine, {"fit"}), kExitUsage);  // the timings file is required
  EXPECT_EQ(RunOnce(commandLine, {"--version"}), kExitOk);
  EXPECT_EQ(RunOnce(commandLine, {"predict", "--no-settings", "--quiet", "--stars", "/nonexistent-dravo/stars.csv"}),
            kExitNoInput);
}

}  // namespace
}  // namespace dravo
