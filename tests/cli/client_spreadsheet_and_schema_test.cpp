// The machine formats read by the other clients observers use: a
// spreadsheet importer (Gnumeric's ssconvert), a JSON Schema validator and
// Python's own date-time parser. scripts/install-deps installs them; a test
// whose client is missing is skipped, except under CI.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "client_tools.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using client_test::PythonHas;
using client_test::Shell;
using client_test::ShellRun;
using client_test::ShippedList;
using client_test::Year;
using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;
using testing::WriteFile;

// The cells of a Gnumeric workbook (gzip XML) by row and column: the value
// type (40 a number, 60 text), the number format and the value.
struct Cell {
  int type = 0;
  std::string format, value;
};
// Scans the unzipped XML text and keys each match by row, then column, so iterating the map gives
// row 0, the header, first. A cell the pattern does not match has no entry, and the tests read a
// missing key as an empty cell or the end of the header. Values stay as written in the XML, with
// entities not decoded.
std::map<std::pair<int, int>, Cell> Cells(const std::string& xml) {
  // Compiled once, on the first call. The format group is optional and yields an empty string when
  // the attribute is absent. The raw string needs its own delimiter because the pattern itself
  // contains a parenthesis followed by a quote.
  static const std::regex cell(
      R"re(<gnm:Cell Row="(\d+)" Col="(\d+)" ValueType="(\d+)"(?: ValueFormat="([^"]*)")?>([^<]*)</gnm:Cell>)re");
  std::map<std::pair<int, int>, Cell> out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
    out[{std::stoi((*it)[1]), std::stoi((*it)[2])}] = {std::stoi((*it)[3]), (*it)[4], (*it)[5]};
  }
  return out;
}

TEST(Clients, ASpreadsheetImportsEveryTimeAsADateTimeAndEveryNumberAsANumber) {
  REQUIRE_TOOL("ssconvert", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const CliRun r = RunCli(folder.Path(), Year({"--format", "csv", "--duration", "3", "--coverage", "any",
                                               "--elements", "hjd", "--zone", "America/Vancouver", "-o", "year.csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The fixed locale keeps the reading of decimal points and dates independent of the machine's
  // settings.
  const ShellRun converted = Shell("cd " + folder.Path() + " && LC_ALL=C.UTF-8 ssconvert year.csv year.gnumeric");
  ASSERT_EQ(converted.status, 0) << converted.out;
  EXPECT_EQ(converted.out, "");  // not one complaint
  // The exit status of zcat is not looked at: if it fails there are no cells, and the header count
  // below stops the test.
  const auto cells = Cells(Shell("zcat " + (folder / "year.gnumeric")).out);
  std::vector<std::string> header;
  for (int col = 0; cells.count({0, col}) != 0; ++col) header.push_back(cells.at({0, col}).value);
  // Pins the column count for exactly these options; a column added to or dropped from the export
  // has to be reflected here.
  ASSERT_EQ(header.size(), 30u);
  // The columns that must arrive as text. Any column not named here is required to be a number, so
  // a new text column belongs in this set.
  const std::set<std::string> text = {"weekday", "star", "type", "night_dark"};
  int rows = 0;
  std::map<std::string, int> seen;
  for (const auto& [at, c] : cells) {
    if (at.first == 0) continue;
    // Row 0 is the header, so the highest row number is also the number of data rows.
    rows = std::max(rows, at.first);
    const std::string& column = header.at(static_cast<std::size_t>(at.second));
    SCOPED_TRACE(column + " row " + std::to_string(at.first) + ": " + c.value);
    ++seen[column];
    // The length test comes first because size() - 4 would wrap round for a short name such as
    // "jd". For "window_start_utc", 16 characters, the comparison starts at 12; plain "utc" is too
    // short for the suffix test and is named separately.
    const bool dateTime = column == "utc" || column == "local" ||
                          (column.size() > 4 && column.compare(column.size() - 4, 4, "_utc") == 0);
    if (text.count(column) != 0) {
      EXPECT_EQ(c.type, 60);
    } else {
      ASSERT_EQ(c.type, 40);  // a number: a date-time is the spreadsheet's serial day
      // Checked both ways: a date must carry a year in its format, and a plain number must not
      // have been taken for a date. "night" is a date without a time, hence its own case.
      EXPECT_EQ(c.format.find("yyyy") != std::string::npos, dateTime || column == "night");
    }
    // The serial day of UTC is the reduced JD less 15018.5 (1899 December
    // 30), within the shown JD's five decimals and the second's rounding.
    if (column == "utc") {
      // Column 0 holds the JD of the same row. For example, 2027-01-01 0h UTC is reduced JD
      // 61406.5, and less 15018.5 that is serial day 46388.
      const double jd = std::stod(cells.at({at.first, 0}).value);
      // Five decimals of a day are off by at most 0.43 s and a rounded second by 0.5 s, together
      // 0.93 s, which fits within the 1.5 s allowed.
      EXPECT_NEAR(std::stod(c.value), jd - 15018.5, 1.5 / 86400);
    }
  }
  EXPECT_GT(rows, 3000);
  for (const std::string& column : header) EXPECT_GT(seen[column], 0) << column;  // none left empty
}

TEST(Clients, ASpreadsheetImportsThePlansTimesAsDateTimesLikePredicts) {
  REQUIRE_TOOL("ssconvert", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const CliRun r = RunCli(folder.Path(), {"plan", "--no-settings", "--date", "2027-01-01", "--nights", "7",
                                          "--duration", "2.5", "--baseline", "20", "-q", "-o", "plan.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const ShellRun converted = Shell("cd " + folder.Path() + " && LC_ALL=C.UTF-8 ssconvert plan.csv plan.gnumeric");
  ASSERT_EQ(converted.status, 0) << converted.out;
  const auto cells = Cells(Shell("zcat " + (folder / "plan.gnumeric")).out);
  std::vector<std::string> header;
  for (int col = 0; cells.count({0, col}) != 0; ++col) header.push_back(cells.at({0, col}).value);
  const std::set<std::string> times = {"utc", "window_start_utc", "window_end_utc"};
  std::map<std::string, int> dated;
  int rows = 0;
  for (const auto& [at, c] : cells) {
    // The header's width is not asserted in this test, so cells to its right are passed over;
    // header.at would throw on them.
    if (at.first == 0 || at.second >= static_cast<int>(header.size())) continue;
    rows = std::max(rows, at.first);
    const std::string& column = header.at(static_cast<std::size_t>(at.second));
    if (times.count(column) == 0 && column != "score") continue;
    SCOPED_TRACE(column + " row " + std::to_string(at.first) + ": " + c.value);
    ASSERT_EQ(c.type, 40);  // a number: the date-times as serial days
    EXPECT_EQ(c.format.find("yyyy") != std::string::npos, column != "score");
    ++dated[column];
  }
  ASSERT_GT(rows, 7);
  // The map has one cell per row and column, so a count equal to the rows means no row lacks that
  // time.
  for (const std::string& column : times) EXPECT_EQ(dated[column], rows) << column;
}

TEST(Clients, EveryJsonOutputMeetsTheSchemaAndEveryTimeParses) {
  REQUIRE_TOOL("python3", PythonHas("jsonschema"));
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // A hex escape in C++ takes in every hex digit after it, so the character following each one
  // must not be 0-9 or a-f. The first star leaves its duration blank, the second gives 2.5.
  WriteFile(folder / "names.csv",
            "name,ra,dec,epoch,period,duration\n\xCE\xB2 Lyr,18.84,33.36,2455000.9,12.94,\n"
            "\xC5\xBDirafa \xE2\x82\xAC \xE4\xB8\xAD,18.84,33.36,2455000.7,0.9,2.5\n");
  // A has Vmag and min 0.8 apart but no amp, B only an amp of 0.3 and a double type, and C leaves
  // all five optional columns blank.
  WriteFile(folder / "traits.csv",
            "name,ra,dec,epoch,period,Vmag,min,amp,type,priority\nA,18.84,33.36,2455000.9,12.94,9.1,9.9 V,,EA,2\n"
            "B,18.84,33.36,2455000.7,0.9,,,0.3,EB/KE,\nC,18.84,33.36,2455000.5,1.9,,,,,\n");
  // Home leaves its last three fields blank; the other site fills them and has a comma inside its
  // quoted name. West longitudes are positive, so New Zealand is at -170.
  WriteFile(folder / "sites.csv", "name,longitude,latitude,zone,min star,horizon\nHome,123.0700,49.1500,,,\n"
                                  "\"Mt John, NZ\",-170.2754,-43.5909,Pacific/Auckland,20,roof.hrz\n");
  // Repeating 135 and 225 makes vertical steps: a block 35 high between them, and 0 elsewhere.
  WriteFile(folder / "roof.hrz", "0 0\n135 0\n135 35\n225 35\n225 0\n");
  // Each list is appended to the common predict arguments. Where --compact is used it must stay
  // last, since the CSV pass below looks only at the final argument.
  const std::vector<std::vector<std::string>> runs = {
      {"--date", "2026-12-22"},
      {"--date", "2027-01-05", "--nights", "7", "--compact"},
      {"--date", "2027-01-01", "--nights", "365", "--secondary", "--elements", "bjd", "--duration", "3",
       "--coverage", "any", "--max-moon-flag"},
      {"--date", "2026-10-22", "--zone", "Europe/Prague", "--longitude", "-14.25", "--latitude", "50.05"},
      {"--date", "2026-12-22", "--time-zone", "-5.5", "--catalogue", "names.csv", "--nights", "40",
       "--min-star", "0", "--max-sun", "90", "--strict"},
      {"--date", "2026-12-22", "--nights", "1", "--min-star", "89.99"},  // no minimum at all
      {"--date", "2026-12-22", "--catalogue", "traits.csv", "--nights", "30", "--min-star", "0", "--max-sun", "90",
       "--brightest", "8", "--faintest", "14", "--min-depth", "0.2", "--type", "ea,eb"},
      {"--date", "2026-12-22", "--nights", "3", "--duration", "2", "--coverage", "any", "--sites", "sites.csv"},
  };
  std::string files, csvs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (const char* format : {"json", "csv"}) {
      const std::string name = "run" + std::to_string(k) + "." + format;
      std::vector<std::string> args = {"predict", "--no-settings", "--format", format, "-o", name};
      args.insert(args.end(), runs[k].begin(), runs[k].end());
      // The CSV pass runs without --compact, so run 1 differs between the two formats in that
      // option alone.
      if (std::string(format) == "csv" && args.back() == "--compact") args.pop_back();
      const CliRun r = RunCli(folder.Path(), args);
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      (std::string(format) == "json" ? files : csvs) += " " + (folder / name);
    }
  }
  // Every name in both lists starts with a space, so they can be appended directly to the command.
  // One process reads all the files of a format.
  const std::string script = SourceDir() + "/tests/cli/read_exports.py";
  const ShellRun json = Shell("/usr/bin/python3 " + script + " json " + SourceDir() + "/docs/export.schema.json" + files);
  // A non-fatal check, so the CSV files are still read when a JSON file fails.
  EXPECT_EQ(json.status, 0) << json.out;
  const ShellRun csv = Shell("/usr/bin/python3 " + script + " csv" + csvs);
  EXPECT_EQ(csv.status, 0) << csv.out;
}

}  // namespace
}  // namespace dravo
