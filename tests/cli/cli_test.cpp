// The command-line mode end to end: the real program with options, its
// output read back by independent parsers, its zones and its failures.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/console/console.h"
#include "app/console/scripted_terminal.h"
#include "app/program_flow.h"
#include "cli_runner.h"
#include "files/temp_dir.h"
#include "support/fake_printer.h"
#include "text/cp437.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::TempDir;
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
    TempDir folder;
    WriteFile(folder / "DravoLst.csv", stars);
    const std::string printed = DialogueReport(folder.path());
    ASSERT_GT(printed.size(), 500u);
    const CliRun cp437 = RunCli(folder.path(), {"predict", "--no-settings", "--date", "2026-12-22",
                                                "--encoding", "cp437", "--output", "report.txt"});
    ASSERT_EQ(cp437.status, 0) << cp437.err;
    EXPECT_EQ(ReadFile(folder / "report.txt"), printed);
    const CliRun utf8 = RunCli(folder.path(), {"predict", "--no-settings", "--date", "2026-12-22"});
    EXPECT_EQ(utf8.out, Cp437ToUtf8(printed, true));
  }
}

// RFC 4180 fields of a CSV text (quotes doubled inside quoted fields).
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (quoted) {
      if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
        rows.back().back() += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
      rows.emplace_back(1);
      ++k;
    } else {
      rows.back().back() += c;
    }
  }
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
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

TEST(CommandLine, EachFormatReadsBackAndAgreesWithTheReportToTheSecond) {
  TempDir folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const std::vector<std::string> common = {"predict", "--no-settings", "--date", "2026-12-22",
                                           "--secondary"};
  const auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = common;
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = RunCli(folder.path(), args);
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
  EXPECT_EQ(csv[0][0], "jd");
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    ASSERT_EQ(csv[k + 1].size(), csv[0].size());
    EXPECT_EQ(" " + csv[k + 1][0], lines[k].substr(5, 12));           // the date number as shown
    EXPECT_EQ(csv[k + 1][2].substr(0, 19), ReportLocalTime(lines[k]));  // local time to the second
    EXPECT_EQ(csv[k + 1][2].substr(19), "-07:00");
    EXPECT_EQ(csv[k + 1][6], lines[k].substr(lines[k].find_last_of(' ') + 1));  // I / II
  }

  const nlohmann::json json = nlohmann::json::parse(run({"--format", "json", "--compact"}));
  ASSERT_EQ(json["events"].size(), lines.size());
  EXPECT_EQ(json["inputs"]["star_count"], 96);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(json["events"][k]["utc"], csv[k + 1][1]);
    EXPECT_EQ(json["events"][k]["star"], csv[k + 1][5]);
    EXPECT_TRUE(json["events"][k]["altitude"].is_number());
  }

  const std::string ics = run({"--format", "ics"});
  icalcomponent* calendar = icalparser_parse_string(ics.c_str());
  ASSERT_NE(calendar, nullptr);
  std::set<std::string> uids;
  std::size_t k = 0;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
       e != nullptr; e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT), ++k) {
    ASSERT_LT(k, lines.size());
    const icaltimetype start = icalcomponent_get_dtstart(e);
    EXPECT_TRUE(icaltime_is_utc(start));
    char utc[32];
    std::snprintf(utc, sizeof utc, "%04d-%02d-%02dT%02d:%02d:%02dZ", start.year, start.month,
                  start.day, start.hour, start.minute, start.second);
    EXPECT_EQ(utc, csv[k + 1][1]);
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
  for (std::size_t k = 1; k < rows.size(); ++k) out[rows[k][0]] = rows[k][2] + " " + rows[k][3];
  return out;
}

TEST(CommandLine, ZoneRulesCrossTheChangeToWinterTime) {
  TempDir folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // Europe/Prague leaves summer time on 2026 October 25 at 01:00 UT.
  const auto zone = LocalTimes(folder.path(), {"--zone", "Europe/Prague"}, "2026-10-22", "7");
  const auto summer = LocalTimes(folder.path(), {"--time-zone", "-2"}, "2026-10-22", "7");
  const auto winter = LocalTimes(folder.path(), {"--time-zone", "-1"}, "2026-10-22", "7");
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
  TempDir folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const auto india = LocalTimes(folder.path(), {"--time-zone", "-5.5"}, "2026-12-22", "3");
  const auto five = LocalTimes(folder.path(), {"--time-zone", "-5"}, "2026-12-22", "3");
  const auto six = LocalTimes(folder.path(), {"--time-zone", "-6"}, "2026-12-22", "3");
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
  TempDir folder;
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
      {{"predict", "--no-settings", "--longitude", "1e999"}, 64, "--longitude 1e999: Overflow"},
      {{"predict", "--no-settings", "--nights", "40000"}, 64, "--nights 40000: Overflow"},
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
    const CliRun r = RunCli(folder.path(), row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Nothing half-written: only what the test made is in the folder.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
  // --help and --version work without a terminal.
  EXPECT_EQ(RunCli(folder.path(), {"--help"}).status, 0);
  const CliRun version = RunCli(folder.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("dravonelle 2.3", 0), 0u);
  // Standard input as the star file.
  const CliRun piped = RunCli(folder.path(), {"predict", "--no-settings", "--stars", "-", "--date",
                                              "2026-12-22", "--nights", "1"},
                              folder / "DravoLst.csv");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("SW Lac"), std::string::npos);
}

}  // namespace
}  // namespace dravo
