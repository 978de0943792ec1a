// The command line's local times on the real program: a named zone across
// its change to winter time, fractional offsets between their neighbours.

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

// The local times of a CSV run by the date number, with their offsets.
std::map<std::string, std::string> LocalTimes(const std::string& folder, std::vector<std::string> zone,
                                              const char* date, const char* nights) {
  std::vector<std::string> args = {"predict", "--no-settings", "--longitude", "-14.25", "--latitude",
                                   "50.05", "--date", date, "--nights", nights, "--format", "csv",
                                   "--secondary", "--min-star", "10"};
  args.insert(args.end(), zone.begin(), zone.end());
  const CliRun r = RunCli(folder, args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> out;
  const auto rows = ParseCsv(r.out);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    // "2026-10-25 01:30:00" and -120 as "2026-10-25T01:30:00+02:00", then the night.
    const int east = std::stoi(rows[k][3]);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", east < 0 ? '-' : '+', std::abs(east) / 60,
                  std::abs(east) % 60);
    out[rows[k][0]] = rows[k][2].substr(0, 10) + "T" + rows[k][2].substr(11) + offset + " " + rows[k][4];
  }
  return out;
}

TEST(CommandLine, ZoneRulesCrossTheChangeToWinterTime) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // Europe/Prague leaves summer time on 2026 October 25 at 01:00 UT.
  const auto zone = LocalTimes(folder.Path(), {"--zone", "Europe/Prague"}, "2026-10-22", "7");
  const auto summer = LocalTimes(folder.Path(), {"--time-zone", "-2"}, "2026-10-22", "7");
  const auto winter = LocalTimes(folder.Path(), {"--time-zone", "-1"}, "2026-10-22", "7");
  ASSERT_GT(zone.size(), 50u);
  std::size_t before = 0, after = 0;
  for (const auto& [jd, local] : zone) {
    SCOPED_TRACE(jd + " " + local);
    const bool isSummer = std::stod(jd) < 61338.5 + 1.0 / 24;  // 2026-10-25 01:00 UT
    const auto& bracket = isSummer ? summer : winter;
    if (bracket.count(jd) == 0) continue;  // at a window edge of the other run
    EXPECT_EQ(local.substr(0, 19), bracket.at(jd).substr(0, 19));
    EXPECT_EQ(local.substr(19, 6), isSummer ? "+02:00" : "+01:00");
    (isSummer ? before : after)++;
    // The night begins on the local date at or before local noon.
    const int hour = std::stoi(local.substr(11, 2));
    const std::string date = local.substr(0, 10), night = local.substr(26, 10);
    EXPECT_EQ(hour >= 12, date == night);
  }
  EXPECT_GT(before, 10u);
  EXPECT_GT(after, 10u);
}

TEST(CommandLine, FractionalOffsetsLieHalfAnHourBetweenTheirNeighbours) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const auto india = LocalTimes(folder.Path(), {"--time-zone", "-5.5"}, "2026-12-22", "3");
  const auto five = LocalTimes(folder.Path(), {"--time-zone", "-5"}, "2026-12-22", "3");
  const auto six = LocalTimes(folder.Path(), {"--time-zone", "-6"}, "2026-12-22", "3");
  const auto minutes = [](const std::string& iso) {  // minutes of the local clock within a day
    return std::stoi(iso.substr(11, 2)) * 60 + std::stoi(iso.substr(14, 2)) +
           std::stoi(iso.substr(8, 2)) * 1440;
  };
  std::size_t compared = 0;
  for (const auto& [jd, local] : india) {
    if (five.count(jd) == 0 || six.count(jd) == 0) continue;
    EXPECT_EQ(local.substr(19, 6), "+05:30");
    EXPECT_EQ(minutes(local) - minutes(five.at(jd)), 30) << jd;
    EXPECT_EQ(minutes(six.at(jd)) - minutes(local), 30) << jd;
    EXPECT_EQ(local.substr(17, 2), five.at(jd).substr(17, 2));  // the same second
    ++compared;
  }
  EXPECT_GT(compared, 20u);
}

}  // namespace
}  // namespace dravo
