// Option values refused where they come in: the real program, one line
// naming the option, the value and the accepted form, status 64, nothing on
// standard output; the values at the edges of each range taken.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::TempFolder;

// Runs the program once per option value and compares exit status, standard error and standard
// output, so the wording of each refusal is fixed here to the character. The first test pairs
// refused arguments with the complete message. The second takes values that must get past the
// option check, which shows in the run failing later, at the star list, with another status. The
// last measures the help texts line by line. Each test has a temporary folder of its own.
TEST(OptionValues, NonsenseIsRefusedWithItsLine) {
  TempFolder folder;
  struct Row {
    std::vector<std::string> args;
    const char* line;
  };
  // Angles are written as degrees, then two digits each of minutes and seconds: 14.65 fails on 65
  // minutes, 14.3075 on 75 seconds, and 180.0001 is one second past the limit. 2100 is divisible
  // by 100 but not by 400, so it has no 29 February.
  const Row rows[] = {
      {{"--max-sun", "abc"}, "--max-sun abc: use degrees above the horizon from -90 to 90 (e.g. -10)"},
      {{"--min-star", "91"}, "--min-star 91: use degrees above the horizon from -90 to 90 (e.g. -10)"},
      {{"--latitude", "95"},
       "--latitude 95: use DD.MMSS, degrees north from -90 to 90 (south negative), minutes and "
       "seconds below 60, e.g. 50.0512"},
      {{"--longitude", "14.65"},
       "--longitude 14.65: use DDD.MMSS, degrees west of Greenwich from -180 to 180 (east "
       "negative), minutes and seconds below 60, e.g. 122.30 or -14.2530"},
      {{"--longitude", "14.3075"},
       "--longitude 14.3075: use DDD.MMSS, degrees west of Greenwich from -180 to 180 (east "
       "negative), minutes and seconds below 60, e.g. 122.30 or -14.2530"},
      {{"--longitude", "180.0001"},
       "--longitude 180.0001: use DDD.MMSS, degrees west of Greenwich from -180 to 180 (east "
       "negative), minutes and seconds below 60, e.g. 122.30 or -14.2530"},
      {{"--time-zone", "7h"}, "--time-zone 7h: use hours behind UT, from -24 to 24 (e.g. 7, -1, -5.5)"},
      {{"--date", "2027-02-30"}, "--date 2027-02-30: use YYYY-MM-DD, a day of the calendar (e.g. 2026-12-22)"},
      {{"--date", "2100-02-29"}, "--date 2100-02-29: use YYYY-MM-DD, a day of the calendar (e.g. 2026-12-22)"},
      {{"--nights", "0"}, "--nights 0: use a whole number of nights from 1 to 3660"},
      {{"--nights", "-3"}, "--nights -3: use a whole number of nights from 1 to 3660"},
      {{"--nights", "2.5"}, "--nights 2.5: use a whole number of nights from 1 to 3660"},
      {{"--format", "1"}, "--format 1: use report, csv, json, ics, svg, pdf, png or html"},
      {{"--encoding", "latin1"}, "--encoding latin1: use utf-8 or cp437"},
      {{"--jobs", "-1"}, "--jobs -1: use a whole number of threads from 0 (every core) to 1024"},
      {{"--elements", "tt"}, "--elements tt: use jd, hjd or bjd"},
      {{"--coverage", "half"}, "--coverage half: use mid, whole or any"},
      {{"--duration", "0"}, "--duration 0: use hours, more than 0 and less than 240 (e.g. 2.5)"},
      {{"--frobnicate"}, "not an option or argument of dravonelle: --frobnicate (see dravonelle --help)"},
      {{"--nights"}, "--nights needs a value (see dravonelle --help)"},
      {{"--nights", "1", "--nights", "2"}, "--nights is given more than once (see dravonelle --help)"},
  };
  for (const Row& row : rows) {
    // The folder holds no star list, so status 64 also shows that options are checked before the
    // stars are looked for.
    std::vector<std::string> args = {"predict", "--no-settings"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(row.line);
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 64);
    // Compared whole, not searched, so a second line or a missing line end fails too.
    EXPECT_EQ(r.err, std::string("dravonelle: ") + row.line + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(OptionValues, EdgesOfEachRangeAndNamesInAnyCaseAreTaken) {
  TempFolder folder;
  // No star file: every value below passes its check, and the run stops
  // only at the missing star list (status 66).
  const std::vector<std::vector<std::string>> accepted = {
      {"--longitude", "-180"}, {"--longitude", "14.5959"}, {"--latitude", "-90.0000"},
      {"--latitude", "50.05"}, {"--time-zone", "-5.5"},    {"--date", "2028-02-29"},
      {"--nights", "3660"},    {"--max-sun", "90"},        {"--min-star", "-0.5"},
      {"--format", "CSV"},     {"--encoding", "UTF-8"},    {"--elements", "HJD"},
      {"--coverage", "WHOLE"}, {"--jobs", "0"},            {"--duration", "239.9"},
  };
  // 14.5959 has the largest minutes and seconds allowed, -180 and -90.0000 are the lower ends
  // themselves, and 239.9 lies just under a limit of 240 that is itself refused.
  for (const std::vector<std::string>& option : accepted) {
    std::vector<std::string> args = {"predict", "--no-settings", "--stars", "none.csv"};
    args.insert(args.end(), option.begin(), option.end());
    SCOPED_TRACE(option[0] + " " + option[1]);
    const CliRun r = RunCli(folder.Path(), args);
    // A refused value would end with 64, so 66 proves that the value was taken.
    EXPECT_EQ(r.status, 66) << r.err;
  }
}

TEST(OptionValues, HelpFitsEightyColumns) {
  TempFolder folder;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"predict", "--help"}, {"fit", "--help"}}) {
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      // std::getline drops the line end, so the 80 counts the text alone, in bytes.
      EXPECT_LE(line.size(), 80u) << line;
    }
    // With empty output the loop above would check nothing and pass.
    EXPECT_GT(count, 5u);
  }
}

}  // namespace
}  // namespace dravo
