// The machine formats read by the clients observers use: a calendar store
// (khal), a spreadsheet importer (Gnumeric's ssconvert) and a JSON Schema
// validator and Python's own date-time parser. scripts/install-deps installs
// them; a test whose client is missing is skipped, except under CI.

#include <gtest/gtest.h>
#include <libical/ical.h>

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
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFile;

std::string SourceDir() { return std::getenv("DRAVO_SOURCE_DIR"); }
std::string ShippedList() { return ReadFile(SourceDir() + "/data/DravoLst.csv"); }

struct ShellRun {
  int status = -1;
  std::string out;  // standard output and standard error
};

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

// Whether `tool` is installed; under CI its absence is a failure.
bool Have(const char* tool) {
  if (Shell(std::string("command -v ") + tool).status == 0) return true;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && std::string(ci) == "true") {
    ADD_FAILURE() << tool << " is not installed: scripts/install-deps installs it";
  }
  return false;
}

#define REQUIRE_TOOL(tool, check)                                                                  \
  do {                                                                                             \
    if (!(Have(tool) && (check))) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)"; \
  } while (0)

bool PythonHas(const char* module) {
  return Shell(std::string("/usr/bin/python3 -c 'import ") + module + "'").status == 0;
}

// One calendar event as a store must keep it.
struct Event {
  std::string summary;
  long long start = 0, end = 0;  // Unix seconds
};

std::map<std::string, Event> EventsByUid(const std::string& ics) {
  std::map<std::string, Event> out;
  icalcomponent* calendar = icalparser_parse_string(ics.c_str());
  if (calendar == nullptr) return out;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e != nullptr;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    out[icalcomponent_get_uid(e)] = {icalcomponent_get_summary(e), icaltime_as_timet(icalcomponent_get_dtstart(e)),
                                     icaltime_as_timet(icalcomponent_get_dtend(e))};
  }
  icalcomponent_free(calendar);
  return out;
}

// A khal calendar: its configuration and its store, in memory where the
// system has a memory file system (the store writes every event to disk,
// some ten times slower), else in `folder`.
class Khal {
 public:
  explicit Khal(const TempFolder& folder) {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/dravo-khal-XXXXXX"
                                                                     : folder / "khal-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    if (folder_.empty()) folder_ = folder.Path();
    Shell("mkdir -p " + folder_ + "/store " + folder_ + "/data");
    WriteFile(folder_ + "/khal.conf",
              "[calendars]\n[[minima]]\npath = " + folder_ + "/store\ntype = calendar\n"
              "[locale]\ntimeformat = %H:%M:%S\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
              "datetimeformat = %Y-%m-%d %H:%M:%S\nlongdatetimeformat = %Y-%m-%d %H:%M:%S\n"
              "default_timezone = UTC\nlocal_timezone = UTC\n");
  }
  ShellRun Run(const std::string& arguments) const {
    return Shell("XDG_DATA_HOME=" + folder_ + "/data XDG_CONFIG_HOME=" + folder_ + " khal -c " + folder_ +
                 "/khal.conf " + arguments);
  }
  ShellRun Import(const std::string& file) const { return Run("import --batch -a minima " + file); }
  // The UIDs of every event the store holds in the year, each once.
  std::set<std::string> Uids() const {
    const ShellRun listed = Run("list --format '{uid}' --day-format '' 2026-12-25 420d");
    std::set<std::string> out;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1) {
      if (end > at) out.insert(listed.out.substr(at, end - at));
    }
    return out;
  }
  std::size_t Stored() const { return testing::FolderEntries(folder_ + "/store").size(); }
  ~Khal() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Khal(const Khal&) = delete;
  Khal& operator=(const Khal&) = delete;

 private:
  std::string folder_;
};

std::vector<std::string> Year(std::vector<std::string> extra) {
  std::vector<std::string> args = {"predict", "--no-settings", "--date", "2027-01-01", "--nights", "365",
                                   "--secondary"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(Clients, KhalImportsAYearAndReplacesItAfterHeliocentricElements) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  ASSERT_EQ(RunCli(folder.Path(), Year({"--format", "ics", "-o", "jd.ics"})).status, 0);
  // Heliocentric elements for the first two months (a store takes some
  // 200 events a second).
  std::vector<std::string> months = Year({"--format", "ics", "--elements", "hjd", "-o", "hjd.ics"});
  months[5] = "60";
  ASSERT_EQ(RunCli(folder.Path(), months).status, 0);
  const auto jd = EventsByUid(ReadFile(folder / "jd.ics")), hjd = EventsByUid(ReadFile(folder / "hjd.ics"));
  ASSERT_GT(jd.size(), 3000u);

  const Khal khal(folder);
  const ShellRun first = khal.Import(folder / "jd.ics");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out, "");  // not one complaint
  EXPECT_EQ(khal.Stored(), jd.size());
  std::set<std::string> expected;
  for (const auto& [uid, e] : jd) expected.insert(uid);
  EXPECT_EQ(khal.Uids(), expected);

  // Every event has its end: two hours centred on the minimum.
  for (const auto& [uid, e] : jd) ASSERT_EQ(e.end - e.start, 7200) << uid;

  // The same minima from heliocentric elements keep their UIDs: the store
  // replaces them. Only minima that the light time moves across a limit
  // come or go.
  const ShellRun second = khal.Import(folder / "hjd.ics");
  ASSERT_EQ(second.status, 0) << second.out;
  std::size_t kept = 0;
  for (const auto& [uid, e] : hjd) {
    if (jd.count(uid) == 0) {
      expected.insert(uid);
      continue;
    }
    ++kept;
    EXPECT_LE(std::llabs(jd.at(uid).start - e.start), 8 * 60 + 31) << uid;
  }
  EXPECT_GT(kept, hjd.size() * 98 / 100);
  // No minimum under two names: a new UID is never within the light time of
  // an old one of the same star and type.
  std::multimap<std::string, long long> startsOf;  // the year's events by summary
  for (const auto& [uid, e] : jd) startsOf.emplace(e.summary, e.start);
  for (const auto& [uid, e] : hjd) {
    if (jd.count(uid) != 0) continue;
    for (auto [at, end] = startsOf.equal_range(e.summary); at != end; ++at) {
      EXPECT_GE(std::llabs(at->second - e.start), 600) << uid;
    }
  }
  EXPECT_EQ(khal.Stored(), expected.size());
  EXPECT_EQ(khal.Uids(), expected);
}

TEST(Clients, KhalReplacesTheMinimaOfUpdatedElements) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  // The same three stars; the update gives each a later epoch (some 1500
  // days of whole cycles on), its minima a tenth of a period later and a
  // period a little longer, as new elements do.
  const std::string head = "Three\r\nName, RA, Dec, Epoch, Period\r\n";
  WriteFile(folder / "old.csv", head + "TX Her,17.1853,41.5311,52500.2700,2.0597\r\n"
                                       "SW Lac,22.5341,37.5620,52500.3000,0.3207\r\n"
                                       "AR Boo,14.3926,46.2138,52500.4000,0.3449\r\n");
  WriteFile(folder / "new.csv", head + "TX Her,17.1853,41.5311,53999.9374,2.05970004\r\n"
                                       "SW Lac,22.5341,37.5620,54000.2458,0.32070001\r\n"
                                       "AR Boo,14.3926,46.2138,54000.4044,0.34490001\r\n");
  const auto calendar = [&](const char* stars, const char* out) {
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--date", "2027-05-01", "--nights", "30",
                                            "--secondary", "--min-star", "0", "--max-sun", "90", "--stars",
                                            stars, "--format", "ics", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    return EventsByUid(ReadFile(folder / out));
  };
  const auto before = calendar("old.csv", "old.ics"), after = calendar("new.csv", "new.ics");
  ASSERT_GT(before.size(), 100u);
  std::size_t moved = 0;
  for (const auto& [uid, e] : after) {
    ASSERT_EQ(before.count(uid), 1u) << uid;
    moved += before.at(uid).start != e.start;
  }
  EXPECT_GT(moved, after.size() / 2);
  const Khal khal(folder);
  ASSERT_EQ(khal.Import(folder / "old.ics").status, 0);
  ASSERT_EQ(khal.Import(folder / "new.ics").status, 0);
  EXPECT_EQ(khal.Stored(), before.size());
}

// "2027-01-02T03:04:05Z" as Unix seconds.
long long UnixSeconds(const std::string& utc) {
  std::tm t{};
  strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  return static_cast<long long>(timegm(&t));
}

TEST(Clients, KhalTakesThePlansPicksUnderPredictsUids) {
  REQUIRE_TOOL("khal", true);
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  const std::vector<std::string> week = {"--no-settings", "--date", "2027-01-01", "--nights", "7", "--secondary",
                                         "--duration", "2.5", "--baseline", "20", "-q"};
  const auto run = [&](const char* command, const char* format, const char* out) {
    std::vector<std::string> args = {command};
    args.insert(args.end(), week.begin(), week.end());
    args.insert(args.end(), {"--format", format, "-o", out});
    const CliRun r = RunCli(folder.Path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(folder / out);
  };
  const std::string plan = run("plan", "ics", "plan.ics");
  const nlohmann::json json = nlohmann::json::parse(run("plan", "json", "plan.json"));
  const auto picks = EventsByUid(plan), all = EventsByUid(run("predict", "ics", "all.ics"));
  // One event per pick, over the pick's window, the score in its
  // description; each under the UID predict gives the same minimum.
  std::multiset<std::pair<long long, long long>> windows, spans;
  for (const auto& night : json.at("nights")) {
    for (const auto& p : night.at("picks")) {
      windows.insert({UnixSeconds(p.at("window_start_utc")), UnixSeconds(p.at("window_end_utc"))});
    }
  }
  for (const auto& [uid, e] : picks) {
    EXPECT_EQ(all.count(uid), 1u) << uid;
    spans.insert({e.start, e.end});
  }
  ASSERT_GT(picks.size(), 7u);
  EXPECT_EQ(spans, windows);
  const std::string unfolded = std::regex_replace(plan, std::regex("\r\n "), "");
  std::size_t scored = 0;
  for (std::size_t at = 0; (at = unfolded.find("Planned from ", at)) != std::string::npos; ++at) ++scored;
  EXPECT_EQ(scored, picks.size());
  EXPECT_NE(unfolded.find(", score 0."), std::string::npos);

  const Khal khal(folder);
  const ShellRun imported = khal.Import(folder / "plan.ics");
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(imported.out, "");
  std::set<std::string> uids;
  for (const auto& [uid, e] : picks) uids.insert(uid);
  EXPECT_EQ(khal.Uids(), uids);
  // Predict's calendar of the week then replaces the picks: no minimum twice.
  ASSERT_EQ(khal.Import(folder / "all.ics").status, 0);
  EXPECT_EQ(khal.Stored(), all.size());
}

// The cells of a Gnumeric workbook (gzip XML) by row and column: the value
// type (40 a number, 60 text), the number format and the value.
struct Cell {
  int type = 0;
  std::string format, value;
};
std::map<std::pair<int, int>, Cell> Cells(const std::string& xml) {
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
  const ShellRun converted = Shell("cd " + folder.Path() + " && LC_ALL=C.UTF-8 ssconvert year.csv year.gnumeric");
  ASSERT_EQ(converted.status, 0) << converted.out;
  EXPECT_EQ(converted.out, "");  // not one complaint
  const auto cells = Cells(Shell("zcat " + (folder / "year.gnumeric")).out);
  std::vector<std::string> header;
  for (int col = 0; cells.count({0, col}) != 0; ++col) header.push_back(cells.at({0, col}).value);
  ASSERT_EQ(header.size(), 30u);
  const std::set<std::string> text = {"weekday", "star", "type", "night_dark"};
  int rows = 0;
  std::map<std::string, int> seen;
  for (const auto& [at, c] : cells) {
    if (at.first == 0) continue;
    rows = std::max(rows, at.first);
    const std::string& column = header.at(static_cast<std::size_t>(at.second));
    SCOPED_TRACE(column + " row " + std::to_string(at.first) + ": " + c.value);
    ++seen[column];
    const bool dateTime = column == "utc" || column == "local" ||
                          (column.size() > 4 && column.compare(column.size() - 4, 4, "_utc") == 0);
    if (text.count(column) != 0) {
      EXPECT_EQ(c.type, 60);
    } else {
      ASSERT_EQ(c.type, 40);  // a number: a date-time is the spreadsheet's serial day
      EXPECT_EQ(c.format.find("yyyy") != std::string::npos, dateTime || column == "night");
    }
    // The serial day of UTC is the reduced JD less 15018.5 (1899 December
    // 30), within the shown JD's five decimals and the second's rounding.
    if (column == "utc") {
      const double jd = std::stod(cells.at({at.first, 0}).value);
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
  for (const std::string& column : times) EXPECT_EQ(dated[column], rows) << column;
}

TEST(Clients, EveryJsonOutputMeetsTheSchemaAndEveryTimeParses) {
  REQUIRE_TOOL("python3", PythonHas("jsonschema"));
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "names.csv",
            "name,ra,dec,epoch,period,duration\n\xCE\xB2 Lyr,18.84,33.36,2455000.9,12.94,\n"
            "\xC5\xBDirafa \xE2\x82\xAC \xE4\xB8\xAD,18.84,33.36,2455000.7,0.9,2.5\n");
  WriteFile(folder / "traits.csv",
            "name,ra,dec,epoch,period,Vmag,min,amp,type,priority\nA,18.84,33.36,2455000.9,12.94,9.1,9.9 V,,EA,2\n"
            "B,18.84,33.36,2455000.7,0.9,,,0.3,EB/KE,\nC,18.84,33.36,2455000.5,1.9,,,,,\n");
  WriteFile(folder / "sites.csv", "name,longitude,latitude,zone,min star,horizon\nHome,123.0700,49.1500,,,\n"
                                  "\"Mt John, NZ\",-170.2754,-43.5909,Pacific/Auckland,20,roof.hrz\n");
  WriteFile(folder / "roof.hrz", "0 0\n135 0\n135 35\n225 35\n225 0\n");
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
      if (std::string(format) == "csv" && args.back() == "--compact") args.pop_back();
      const CliRun r = RunCli(folder.Path(), args);
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      (std::string(format) == "json" ? files : csvs) += " " + (folder / name);
    }
  }
  const std::string script = SourceDir() + "/tests/cli/read_exports.py";
  const ShellRun json = Shell("/usr/bin/python3 " + script + " json " + SourceDir() + "/docs/export.schema.json" + files);
  EXPECT_EQ(json.status, 0) << json.out;
  const ShellRun csv = Shell("/usr/bin/python3 " + script + " csv" + csvs);
  EXPECT_EQ(csv.status, 0) << csv.out;
}

}  // namespace
}  // namespace dravo
