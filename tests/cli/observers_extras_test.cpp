// The observers' extras on the real program: heliocentric and barycentric
// elements, catalogue durations and the coverage rules, charts, threads.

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

// Minimum times by star and type from a CSV run: "SW Lac I" -> JD (UT).
std::multimap<std::string, double> TimesByStar(const std::string& csv) {
  std::multimap<std::string, double> out;
  const auto rows = ParseCsv(csv);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    // The UT instant to the second, as a ReducedJD.
    const std::string& utc = rows[k][1];
    const int day = std::stoi(utc.substr(8, 2)), hour = std::stoi(utc.substr(11, 2));
    const int minute = std::stoi(utc.substr(14, 2)), second = std::stoi(utc.substr(17, 2));
    out.emplace(rows[k][6] + " " + rows[k][8], day + (hour + (minute + second / 60.0) / 60) / 24);
  }
  return out;
}

TEST(CommandLine, HeliocentricElementsMoveTheMinimaByTheLightTime) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // A star at the north ecliptic pole: the Earth's orbit lies across its line
  // of sight, so its light time hardly changes through the year.
  WriteFile(folder / "pole.csv",
            "Pole\r\nName\r\nPole,18.0000,66.33,61397.7,0.9\r\nPlane,6.0000,23.26,61397.7,0.9\r\n");
  const std::vector<std::string> base = {"predict", "--no-settings", "--date", "2026-12-22",
                                         "--format", "csv", "--secondary", "--min-star", "0",
                                         "--max-sun", "90"};
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return TimesByStar(r.out);
  };
  const auto jd = run({}), hjd = run({"--elements", "hjd"}), bjd = run({"--elements", "bjd"});
  ASSERT_GT(jd.size(), 300u);
  double largest = 0;
  std::size_t matched = 0;
  for (const auto& [star, t] : jd) {
    const auto range = hjd.equal_range(star);
    for (auto it = range.first; it != range.second; ++it) {
      const double shift = (it->second - t) * 86400;  // seconds
      if (std::fabs(shift) > 600) continue;            // another cycle of the star
      ++matched;
      largest = std::max(largest, std::fabs(shift));
      EXPECT_LE(std::fabs(shift), 8.46 * 60 + 1) << star;
    }
  }
  EXPECT_GT(matched, 300u);
  EXPECT_GT(largest, 6 * 60);  // some star lies near the ecliptic, across the orbit

  const auto shiftOf = [&](const std::multimap<std::string, double>& other, const char* star) {
    std::vector<double> shifts;
    for (auto a = jd.equal_range(star).first; a != jd.equal_range(star).second; ++a) {
      for (auto b = other.equal_range(star).first; b != other.equal_range(star).second; ++b) {
        if (std::fabs(b->second - a->second) * 86400 < 600) shifts.push_back((b->second - a->second) * 86400);
      }
    }
    return shifts;
  };
  for (const std::string file : {"pole.csv"}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--stars", file});
    const auto plain = TimesByStar(RunCli(folder.Path(), args).out);
    args.insert(args.end(), {"--elements", "hjd"});
    const auto helio = TimesByStar(RunCli(folder.Path(), args).out);
    for (const auto& [star, t] : plain) {
      for (auto b = helio.equal_range(star).first; b != helio.equal_range(star).second; ++b) {
        const double shift = (b->second - t) * 86400;
        if (std::fabs(shift) > 600) continue;
        // Within a second of the listed second's rounding for the pole; in
        // late December the Sun lies toward RA 18h, so a star at 6h on the
        // ecliptic sees the Earth a full light time nearer: about -8.2 min.
        if (star.rfind("Pole", 0) == 0) {
          EXPECT_LE(std::fabs(shift), 2) << star;
        } else {
          EXPECT_NEAR(shift, -8.2 * 60, 20) << star;
        }
      }
    }
  }
  // Barycentric elements add TT - UTC (69.184 s) to the heliocentric shift,
  // give or take the Sun's offset from the barycentre (a few seconds).
  const std::vector<double> b = shiftOf(bjd, "SW Lac I"), h = shiftOf(hjd, "SW Lac I");
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(b.size(), h.size());
  EXPECT_NEAR(b[0] - h[0], -69.2, 5);
}

TEST(CommandLine, CatalogueEclipsesAndTheirCoverage) {
  TempFolder folder;
  // A catalogue as an observer exports it: named columns in another order,
  // sexagesimal coordinates, full Julian dates, durations in hours.
  WriteFile(folder / "mine.csv",
            "period,Star,RAJ2000,DEJ2000,hjd0,dur,comment\n"
            "2.867326,Algol,03 08 10.13,+40 57 20.3,2455528.105,9.6,the demon\n"
            "1.1952514,RZ Cas,02:48:55.51,+69:38:03.4,2452500.581,4.8,\n"
            "0.5,Broken,99 00 00,+10 00 00,2452500.5,2,\n");
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"predict", "--no-settings", "--date", "2026-12-22",
                                     "--nights", "14", "--catalogue", "mine.csv", "--elements", "hjd"};
    if (std::find(extra.begin(), extra.end(), "--format") == extra.end()) {
      args.insert(args.end(), {"--format", "json", "--compact"});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(folder.Path(), args);
  };
  const CliRun mid = run({});
  ASSERT_EQ(mid.status, 0) << mid.err;
  // The bad row is skipped with its message, and a summary follows.
  EXPECT_NE(mid.err.find("row 3"), std::string::npos) << mid.err;
  EXPECT_NE(mid.err.find("2 stars read"), std::string::npos) << mid.err;
  const auto any = nlohmann::json::parse(run({"--coverage", "any"}).out)["events"];
  const auto whole = nlohmann::json::parse(run({"--coverage", "whole"}).out)["events"];
  const auto middle = nlohmann::json::parse(mid.out)["events"];
  ASSERT_GT(any.size(), whole.size());
  ASSERT_GT(whole.size(), 0u);
  EXPECT_GE(any.size(), middle.size());
  for (const auto& e : whole) EXPECT_DOUBLE_EQ(e["eclipse"]["observable_fraction"].get<double>(), 1.0);
  for (const auto& e : any) {
    EXPECT_GT(e["eclipse"]["observable_fraction"].get<double>(), 0);
    EXPECT_FALSE(e["eclipse"]["observable_start_utc"].is_null());
  }
  // The ICS events span the eclipse: Algol's 9.6 hours.
  const CliRun ics = run({"--format", "ics"});
  icalcomponent* calendar = icalparser_parse_string(ics.out.c_str());
  ASSERT_NE(calendar, nullptr);
  icalcomponent* first = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
  ASSERT_NE(first, nullptr);
  const auto seconds = icaltime_as_timet(icalcomponent_get_dtend(first)) -
                      icaltime_as_timet(icalcomponent_get_dtstart(first));
  const std::string summary = icalcomponent_get_summary(first);
  EXPECT_NEAR(static_cast<double>(seconds), summary.rfind("Algol", 0) == 0 ? 9.6 * 3600 : 4.8 * 3600, 2) << summary;
  icalcomponent_free(calendar);
  // --strict: the bad row is an error.
  EXPECT_EQ(run({"--strict"}).status, 65);
}

TEST(CommandLine, ChartsInEveryFormat) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  struct Row {
    const char* format;
    std::string starts;
  };
  const Row rows[] = {{"png", "\x89PNG\r\n"}, {"pdf", "%PDF-"}, {"svg", "<?xml"}, {"html", "<!DOCTYPE html>"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2026-12-22",
                                            "--duration", "2", "--format", row.format, "-o", "chart"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(folder / "chart").rfind(row.starts, 0), 0u);
  }
}

}  // namespace
}  // namespace dravo

namespace dravo {
namespace {

TEST(CommandLine, EveryNumberOfJobsGivesTheSameBytes) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "DravoLst.csv", ShippedList());
  std::string first;
  for (const char* jobs : {"1", "3", "8"}) {
    const testing::CliRun r = testing::RunCli(
        folder.Path(), {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "60",
                        "--secondary", "--jobs", jobs, "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (first.empty()) first = r.out;
    EXPECT_EQ(r.out, first) << "--jobs " << jobs;
  }
  EXPECT_GT(first.size(), 100000u);
}

}  // namespace
}  // namespace dravo

namespace dravo {
namespace {

}  // namespace
}  // namespace dravo
