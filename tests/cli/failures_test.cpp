// The command line's failures on the real program: one line each and its
// exit status; Ctrl-C stops cleanly.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/console/console.h"
#include "support/scripted_terminal.h"
#include "app/program_flow.h"
#include "cli_runner.h"
#include "csv_fields.h"
#include "support/temp_folder.h"
#include "support/fake_printer.h"
#include "text/cp437.h"
#include "cli_support.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::ReadFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFile;
using testing::ShippedList;
using testing::kQuirkyStars;

// Each failing run must name its cause in a single line on standard error, leave standard output
// empty, and add nothing to the folder.
TEST(CommandLine, FailuresGiveOneLineAndTheirStatus) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // X is a complete star, and the blank line after it begins a record without fields; that gives
  // the end-of-file message expected below. In zero.csv the period of 0 gives the division by
  // zero.
  WriteFile(folder / "bad.csv", "Bad\r\nName\r\nX,1,2,3,4\r\n\r\n");
  WriteFile(folder / "zero.csv", "Zero\r\nName\r\nStuck,12.0,60.0,51544.5,0\r\n");
  // A directory where the output file should go: the path exists but cannot be written as a file.
  mkdir((folder / "adir").c_str(), 0755);
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // The statuses follow sysexits.h: 64 for a wrong command line, 65 for a star file that opens but
  // cannot be used, 66 for one that cannot be opened, 73 for an output that cannot be made. Some
  // values are well formed yet refused: 1e999 is too large for a double, and 40000 is a whole
  // number beyond the accepted range.
  const Row rows[] = {
      {{"--bogus"}, 64, "--bogus"},
      {{"predict", "--frobnicate"}, 64, "--frobnicate"},
      {{"predict", "--no-settings", "--longitude", "1e999"}, 64, "--longitude 1e999: use DDD.MMSS"},
      {{"predict", "--no-settings", "--nights", "40000"}, 64, "--nights 40000: use a whole number"},
      {{"predict", "--no-settings", "--date", "22.12.2026"}, 64, "--date 22.12.2026: use YYYY-MM-DD"},
      {{"predict", "--no-settings", "--zone", "Mars/Olympus"}, 64, "Mars/Olympus"},
      {{"predict", "--no-settings", "--format", "doc"}, 64, "--format"},
      {{"predict", "--no-settings", "--stars", "missing.csv"}, 66, "cannot be opened: File not found"},
      {{"predict", "--no-settings", "--stars", "bad.csv"}, 65, "Input past end of file"},
      {{"predict", "--no-settings", "--stars", "zero.csv"}, 65, "Division by zero"},
      {{"predict", "--no-settings", "--output", "no/such/folder/out.txt"}, 73, "cannot write"},
      {{"predict", "--no-settings", "--output", "adir"}, 73, "cannot write adir"},
  };
  for (const Row& row : rows) {
    // The arguments are joined for the trace, so a failed check names the row it came from.
    std::string joined;
    for (const std::string& a : row.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CliRun r = RunCli(folder.Path(), row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Nothing half-written: only what the test made is in the folder.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    (void)entry;
    ++entries;
  }
  // The three star files and `adir`. A partial output, or a folder made for
  // no/such/folder/out.txt, would raise the count.
  EXPECT_EQ(entries, 4u);
  // --help and --version work without a terminal.
  EXPECT_EQ(RunCli(folder.Path(), {"--help"}).status, 0);
  const CliRun version = RunCli(folder.Path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 matches only at the very start, so nothing may be printed before the
  // name.
  EXPECT_EQ(version.out.rfind("dravonelle 2.3", 0), 0u);
  // Standard input as the star file.
  const CliRun piped = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "-", "--date",
                                              "2026-12-22", "--nights", "1"},
                              folder / "DravoLst.csv");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("SW Lac"), std::string::npos);
}

}  // namespace
}  // namespace dravo

namespace dravo {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFile;

// Ctrl-C during a long calculation (some ten seconds uninterrupted): one
// line, status 130, no file.
TEST(CommandLine, InterruptStopsCleanly) {
  testing::TempFolder folder;
  std::string stars = "Many\r\nName\r\n";
  // 6000 stars over 900 nights on a single job keep the calculation running long enough for the
  // signal to arrive in the middle of it. Fewer stars or more jobs could let it finish first.
  for (int k = 0; k < 6000; ++k) {
    stars += "S" + std::to_string(k) + "," + std::to_string(k % 24) + ".1," + std::to_string(20 + k % 60) +
             ".3,61000." + std::to_string(k % 97) + "," + std::to_string(0.4 + (k % 50) * 0.05) + "\r\n";
  }
  testing::WriteFile(folder / "many.csv", stars);
  testing::Child child(folder.Path(), {"predict", "--no-settings", "--stars", "many.csv", "--nights", "900",
                                       "--jobs", "1", "--format", "csv", "-o", "out.csv"});
  ASSERT_GT(child.Pid(), 0);
  // The pause lets the program start and get into its calculation. It must remain well short of
  // the whole run, or the signal would come after out.csv is written.
  usleep(700 * 1000);
  child.Signal(SIGINT);
  const CliRun run = child.Wait();
  // 130 is 128 plus 2, the number of SIGINT, as shells report an interrupted command.
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.err, "dravonelle: stopped (Ctrl-C); nothing was written\n");
  // The star list alone remains: neither out.csv nor a temporary file under another name.
  EXPECT_EQ(testing::FolderEntries(folder.Path()), std::vector<std::string>{"many.csv"});  // no output
}

}  // namespace
}  // namespace dravo
