// The command line's report and machine formats on the real program: the
// report byte for byte the dialogue's, each format read back by an
// independent parser and agreeing with the report to the second.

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

}  // namespace
}  // namespace dravo
