// The command-line mode end to end: the real program with options, its
// output read back by independent parsers, its zones and its failures.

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

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::ReadFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFile;

std::string ShippedList() {
  return ReadFile(std::string(std::getenv("DRAVO_SOURCE_DIR")) + "/data/DravoLst.csv");
}

// A star file with the reader's quirks: CR alone as line end, a quoted name
// holding a comma, blanks around an unquoted name, a record split over
// lines by the stream rule, a Ctrl-Z and junk after the last record.
const char* const kQuirkyStars =
    "Quirks\rName, RA, Dec, Epoch, Period\r"
    "\"bet Per, Algol\",3.081013,40.57204,55528.105,2.867326\r"
    "   RZ Cas  ,2.485551,69.38034,52500.581,1.1952514\r"
    "TW And,0.031823,32.50451,52501.8802\r4.1227286\r"
    "\x1Ajunk after the end";

// The report the dialogue prints with every default on 2026-12-22 and the
// stars of `folder`/DravoLst.csv (code page 437).
std::string DialogueReport(const std::string& folder) {
  char old[4096];
  EXPECT_NE(getcwd(old, sizeof old), nullptr);
  EXPECT_EQ(chdir(folder.c_str()), 0);
  // Intro, nine fields, file name, SecMin, confirmation; blanks through the
  // pages (ignored at the print question), print, no other calculation.
  ScriptedTerminal terminal("x" + std::string(12, '\r') + std::string(400, ' ') + "yN");
  Console console(terminal);
  testing::FakePrinter printer;
  EXPECT_EQ(RunProgram(console, printer, "Dravo2.ini"), 0);
  EXPECT_EQ(printer.prints, 1);
  unlink("Dravo2.ini");
  EXPECT_EQ(chdir(old), 0);
  return printer.last;
}

TEST(CommandLine, ReportIsByteForByteTheDialoguesPrintedReport) {
  for (const std::string& stars : {ShippedList(), std::string(kQuirkyStars)}) {
    TempFolder folder;
    WriteFile(folder / "DravoLst.csv", stars);
    const std::string printed = DialogueReport(folder.Path());
    ASSERT_GT(printed.size(), 500u);
    const CliRun cp437 = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2026-12-22",
                                                "--encoding", "cp437", "--output", "report.txt"});
    ASSERT_EQ(cp437.status, 0) << cp437.err;
    EXPECT_EQ(ReadFile(folder / "report.txt"), printed);
    const CliRun utf8 = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2026-12-22"});
    EXPECT_EQ(utf8.out, Cp437ToUtf8(printed, true));
  }
}

// "2026 Dec 22   20:17:21" of a report line as "2026-12-22T20:17:21".
std::string ReportLocalTime(const std::string& line) {
  static const std::map<std::string, std::string> months = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  const auto two = [](std::string s) {
    for (char& c : s) c = c == ' ' ? '0' : c;
    return s;
  };
  // After the star's name, however long: "2026 Dec 22   20:17:21".
  static const std::regex date(R"((\d{4}) (\w{3}) ([ \d]\d)   ([ \d]\d):([ \d]\d):([ \d]\d))");
  std::smatch m;
  if (!std::regex_search(line, m, date)) return "no date in: " + line;
  return m[1].str() + "-" + months.at(m[2].str()) + "-" + two(m[3].str()) + "T" + two(m[4].str()) +
         ":" + two(m[5].str()) + ":" + two(m[6].str());
}

// "2026-12-22T23:59:60" as the instant it names: "2026-12-23 00:00:00".
std::string Carried(const std::string& iso) {
  std::tm t{};
  if (strptime(iso.substr(0, 17).c_str(), "%Y-%m-%dT%H:%M", &t) == nullptr) return "bad: " + iso;
  const std::time_t at = timegm(&t) + std::stoi(iso.substr(17, 2));
  std::tm out{};
  gmtime_r(&at, &out);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &out);
  return text;
}

TEST(CommandLine, EachFormatReadsBackAndAgreesWithTheReportToTheSecond) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const std::vector<std::string> common = {"predict", "--no-settings", "--date", "2026-12-22",
                                           "--secondary"};
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = common;
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  // The report's result lines, in order.
  std::vector<std::string> lines;
  const std::string report = run({});
  for (std::size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = report.substr(at, end - at);
    if (line.size() > 60 && line[5] == ' ' && line[6] >= '0' && line[6] <= '9') lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 50u);

  const auto csv = ParseCsv(run({"--format", "csv"}));
  ASSERT_EQ(csv.size(), lines.size() + 1);
  EXPECT_EQ(csv[0][0], "reduced_jd");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    ASSERT_EQ(csv[k + 1].size(), csv[0].size());
    EXPECT_EQ(" " + csv[k + 1][0], lines[k].substr(5, 12));  // the date number as shown
    // The local time to the second (the report's second 60 carried).
    EXPECT_EQ(csv[k + 1][2], Carried(ReportLocalTime(lines[k])));
    EXPECT_EQ(csv[k + 1][3], "-420");
    EXPECT_EQ(csv[k + 1][8], lines[k].substr(lines[k].find_last_of(' ') + 1));  // I / II
    // West of the meridian (azimuth past south) the hour angle is positive.
    EXPECT_EQ(std::stod(csv[k + 1][10]) > 180, std::stod(csv[k + 1][14]) > 0);
  }

  const nlohmann::json json = nlohmann::json::parse(run({"--format", "json", "--compact"}));
  ASSERT_EQ(json["events"].size(), lines.size());
  EXPECT_EQ(json["inputs"]["star_count"], 96);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string utc = json["events"][k]["utc"];
    EXPECT_EQ(utc.substr(0, 10) + " " + utc.substr(11, 8), csv[k + 1][1]);
    EXPECT_EQ(json["events"][k]["star"], csv[k + 1][6]);
    EXPECT_TRUE(json["events"][k]["altitude_deg"].is_number());
  }

  const std::string ics = run({"--format", "ics"});
  icalcomponent* calendar = icalparser_parse_string(ics.c_str());
  ASSERT_NE(calendar, nullptr);
  std::set<std::string> uids;
  std::size_t k = 0;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT), ++k) {
    ASSERT_LT(k, lines.size());
    // No duration: two hours centred on the minimum.
    const icaltimetype start = icalcomponent_get_dtstart(e);
    EXPECT_TRUE(icaltime_is_utc(start));
    const icaltimetype mid = icaltime_add(start, icaldurationtype_from_int(3600));
    char utc[32];
    std::snprintf(utc, sizeof utc, "%04d-%02d-%02d %02d:%02d:%02d", mid.year, mid.month, mid.day,
                  mid.hour, mid.minute, mid.second);
    EXPECT_EQ(utc, csv[k + 1][1]);
    EXPECT_EQ(icaltime_as_timet(icalcomponent_get_dtend(e)) - icaltime_as_timet(start), 7200);
    uids.insert(icalcomponent_get_uid(e));
    EXPECT_NE(std::string(icalcomponent_get_summary(e)).find(" minimum"), std::string::npos);
  }
  EXPECT_EQ(k, lines.size());
  EXPECT_EQ(uids.size(), lines.size());  // one UID per star and minimum
  icalcomponent_free(calendar);
  // The same calculation gives the same UIDs.
  EXPECT_NE(run({"--format", "ics"}).find(*uids.begin()), std::string::npos);
}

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

TEST(CommandLine, FailuresGiveOneLineAndTheirStatus) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "bad.csv", "Bad\r\nName\r\nX,1,2,3,4\r\n\r\n");
  WriteFile(folder / "zero.csv", "Zero\r\nName\r\nStuck,12.0,60.0,51544.5,0\r\n");
  mkdir((folder / "adir").c_str(), 0755);
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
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
  EXPECT_EQ(entries, 4u);
  // --help and --version work without a terminal.
  EXPECT_EQ(RunCli(folder.Path(), {"--help"}).status, 0);
  const CliRun version = RunCli(folder.Path(), {"--version"});
  EXPECT_EQ(version.status, 0);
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

// Ctrl-C during a long calculation (some ten seconds uninterrupted): one
// line, status 130, no file.
TEST(CommandLine, InterruptStopsCleanly) {
  testing::TempFolder folder;
  std::string stars = "Many\r\nName\r\n";
  for (int k = 0; k < 6000; ++k) {
    stars += "S" + std::to_string(k) + "," + std::to_string(k % 24) + ".1," + std::to_string(20 + k % 60) +
             ".3,61000." + std::to_string(k % 97) + "," + std::to_string(0.4 + (k % 50) * 0.05) + "\r\n";
  }
  testing::WriteFile(folder / "many.csv", stars);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.Path().c_str()) != 0) _exit(127);
    const int err = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    execl(testing::ProgramPath().c_str(), "dravonelle", "predict", "--no-settings", "--stars",
          "many.csv", "--nights", "900", "--jobs", "1", "--format", "csv", "-o", "out.csv",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  usleep(700 * 1000);
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(testing::ReadFile(folder / ".stderr"), "dravonelle: stopped (Ctrl-C); nothing was written\n");
  EXPECT_EQ(testing::FolderEntries(folder.Path()).size(), 2u);  // the stars and .stderr
}

}  // namespace
}  // namespace dravo
