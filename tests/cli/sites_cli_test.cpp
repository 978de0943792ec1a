// The site's horizon and several sites in one run, on the real program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "cli_support.h"
#include "csv_fields.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::ParseCsv;
using testing::RunCli;
using testing::ShippedList;
using testing::TempFolder;
using testing::WriteFile;

// Runs the command line in temporary folders and judges most of its output against other runs of
// the same program. A run with a horizon is compared row by row with one without, and a run over
// several sites with text pieced together from runs of the single sites. Refused input is checked
// by exit status, message and empty output instead. The argument lists here are bases that With
// extends for each run, and each test writes its star list, horizon and sites files before the
// runs that read them.
const std::vector<std::string> kWeek = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "7",
                                        "--min-star", "20", "--format", "csv"};

// Takes args by value, so a shared base such as kWeek stays unchanged and calls can be nested. The
// added options come after those of the base.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The CSV's rows by their minimum: "61397.74817 YY Eri I" -> the row.
std::map<std::string, std::vector<std::string>> RowsByMinimum(const std::string& csv) {
  // The key joins columns 0, 6 and 8, which holds for output without a leading site column.
  // Counting from 1 skips the header, rows of eight fields or fewer are passed over, and a
  // repeated key keeps its last row.
  std::map<std::string, std::vector<std::string>> out;
  const auto rows = ParseCsv(csv);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].size() > 8) out[rows[k][0] + " " + rows[k][6] + " " + rows[k][8]] = rows[k];
  }
  return out;
}

TEST(Horizon, ARoofToTheSouthHidesMinimaMinStarKeeps) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // Each line is an azimuth and an altitude. Azimuths 135 and 225 appear twice, so the outline
  // steps straight up from 0 to 35 degrees and straight down again.
  WriteFile(folder / "roof.hrz", "# the roof: 35 degrees from south-east to south-west\n"
                                 "0 0\n135 0\n135 35\n225 35\n225 0\n");
  // The two runs differ in nothing but --horizon, so a difference between their rows comes from
  // the roof.
  const CliRun plain = RunCli(folder.Path(), kWeek);
  const CliRun roofed = RunCli(folder.Path(), With(kWeek, {"--horizon", "roof.hrz"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(roofed.status, 0) << roofed.err;
  const auto before = RowsByMinimum(plain.out), after = RowsByMinimum(roofed.out);
  // YY Eri at 25.7 degrees, azimuth 174.5: kept at MinStar 20, behind the roof.
  ASSERT_TRUE(before.count("61397.74817 YY Eri I"));
  // Azimuth 174.5 lies between 135 and 225, and 25.7 degrees is under the roof's 35, so this row
  // has to go.
  EXPECT_FALSE(after.count("61397.74817 YY Eri I"));
  std::size_t hidden = 0;
  for (const auto& [key, row] : before) {
    const double az = std::stod(row[10]), alt = std::stod(row[11]);
    // Works out afresh, from the azimuth and altitude of the open run, which minima the roof must
    // hide. An altitude of exactly 35 counts as hidden, while the roof's two edges count as open.
    const bool behind = az > 135 && az < 225 && alt <= 35;
    hidden += behind ? 1 : 0;
    if (behind) {
      EXPECT_FALSE(after.count(key)) << key;
    } else {
      // Stops the test if the key is absent, since at() on the next line would throw.
      ASSERT_TRUE(after.count(key)) << key;
      EXPECT_EQ(after.at(key), row) << key;  // every other minimum as it was
    }
  }
  // The loop looks at keys of the open run alone; this sum also rules out rows that appear only
  // under the roof.
  EXPECT_EQ(after.size() + hidden, before.size());
  // Without a least number of hidden minima the comparison could pass with a roof that hides next
  // to nothing.
  EXPECT_GE(hidden, 5u);

  // With eclipses of three hours: `whole` keeps only eclipses clear of the
  // roof throughout, `any` keeps the rest with their fractions cut.
  for (const char* mode : {"whole", "any"}) {
    SCOPED_TRACE(mode);
    const std::vector<std::string> eclipses = {"--duration", "3", "--coverage", mode};
    const CliRun open = RunCli(folder.Path(), With(kWeek, eclipses));
    const CliRun cut = RunCli(folder.Path(), With(With(kWeek, eclipses), {"--horizon", "roof.hrz"}));
    ASSERT_EQ(open.status, 0) << open.err;
    ASSERT_EQ(cut.status, 0) << cut.err;
    const auto wide = RowsByMinimum(open.out), narrow = RowsByMinimum(cut.out);
    // In both modes the roof must cost at least one eclipse outright, not merely shorten some.
    EXPECT_LT(narrow.size(), wide.size());
    std::size_t smaller = 0;
    for (const auto& [key, row] : narrow) {
      ASSERT_TRUE(wide.count(key)) << key;
      // Column 24 holds the fraction. A roof can only take away from an eclipse, so the value may
      // stay or fall but not rise.
      const double fraction = std::stod(row[24]), was = std::stod(wide.at(key)[24]);
      EXPECT_LE(fraction, was) << key;
      // The mode is a char pointer, and comparing it with a literal directly would compare
      // addresses, hence the std::string.
      if (std::string(mode) == "whole") {
        EXPECT_EQ(fraction, 1) << key;
      }
      smaller += fraction < was ? 1 : 0;
    }
    if (std::string(mode) == "any") {
      // At least one eclipse must survive with a lower fraction; otherwise nothing would show that
      // fractions are cut.
      EXPECT_GT(smaller, 0u);
    }
  }
}

TEST(Horizon, ABadHorizonFileIsNamedWithItsLine) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "h.txt", "0 10\n90 12 trees\n");
  const CliRun bad = RunCli(folder.Path(), With(kWeek, {"--horizon", "h.txt"}));
  // Status 65 goes with a file whose contents are refused, 66 below with one that cannot be read.
  EXPECT_EQ(bad.status, 65);
  EXPECT_EQ(bad.err, "dravonelle: horizon file \"h.txt\" line 2: \"trees\" follows the azimuth and the altitude "
                     "(a comment line begins with # or ;)\n");
  EXPECT_TRUE(bad.out.empty());
  const CliRun missing = RunCli(folder.Path(), With(kWeek, {"--horizon", "none.txt"}));
  EXPECT_EQ(missing.status, 66);
  EXPECT_EQ(missing.err, "dravonelle: horizon file \"none.txt\" cannot be read: No such file or directory\n");
}

// Three sites: one with the options' limits and zone, one with its own
// zone, limits and horizon, one south with a name that needs quoting.
constexpr const char* kSites =
    "Name,Longitude,Latitude,Zone,Min star,Max sun,Horizon\r\n"
    "Vancouver,123.0700,49.1500,,,,\r\n"
    "Ondrejov,-14.4701,49.5435,Europe/Prague,25,-12,roof.hrz\r\n"
    "\"Mt John, NZ\",-170.2754,-43.5909,-12,,-15,\r\n";
// Same order as the rows of kSites, because the tests use each[0] to each[2] by position. The last
// name stands without the quotes that its comma needs in the file.
const char* const kSiteNames[] = {"Vancouver", "Ondrejov", "Mt John, NZ"};

// Writes all that the site runs read. The horizon file must bear the name given in Ondrejov's row.
void FillSitesFolder(const TempFolder& folder) {
  WriteFile(folder / "DravoLst.csv", ShippedList());
  WriteFile(folder / "roof.hrz", "0 0\n135 0\n135 35\n225 35\n225 0\n");
  WriteFile(folder / "sites.csv", kSites);
}

// The calendar's lines without the stamp of the moment it was made.
std::vector<std::string> CalendarLines(const std::string& ics) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Steps over the two characters of each line end. Text after the last line end is not returned.
  for (std::size_t end; (end = ics.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string line = ics.substr(from, end - from);
    // rfind with position 0 tests only the start of the line. The stamp can differ between two
    // runs of the same calculation, so it would spoil a comparison.
    if (line.rfind("DTSTAMP", 0) != 0) lines.push_back(line);
  }
  return lines;
}

// Each format is run once for all sites and once per site; the joined single outputs must give the
// common output.
TEST(Sites, SeveralSitesInOneRunAreTheRunsOfEachSite) {
  TempFolder folder;
  FillSitesFolder(folder);
  const std::vector<std::string> base = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "3",
                                         "--duration", "2", "--coverage", "any", "--sites", "sites.csv"};
  for (const char* format : {"report", "csv", "json", "ics"}) {
    SCOPED_TRACE(format);
    // --compact matters for JSON, where the pieces are cut out by fixed character counts.
    const std::vector<std::string> args = With(base, {"--format", format, "--compact"});
    const CliRun all = RunCli(folder.Path(), args);
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<std::string> each;
    for (const char* name : kSiteNames) {
      // A single site picked from a sites file still gets the layout for several, with its site
      // column or sites array, which is what makes the pieces joinable.
      const CliRun one = RunCli(folder.Path(), With(args, {"--site", name}));
      ASSERT_EQ(one.status, 0) << one.err;
      each.push_back(one.out);
    }
    // The sites asked for by name, in another order, come in that order.
    const CliRun two = RunCli(folder.Path(), With(args, {"--site", "mt john, nz", "--site", "VANCOUVER"}));
    // The names were given in another case than the file's and with the last site first, so pair
    // below starts with each[2].
    ASSERT_EQ(two.status, 0) << two.err;
    std::string joined, pair;
    const std::string f = format;
    if (f == "report") {
      // One extra newline stands between two reports, and none after the last.
      joined = each[0] + "\n" + each[1] + "\n" + each[2];
      pair = each[2] + "\n" + each[0];
      EXPECT_EQ(each[1].rfind("     Site = Ondrejov\n", 0), 0u);
    } else if (f == "csv") {
      // Drops the header up to and including its line end, so that the joined text has the header
      // of its first piece only.
      const auto body = [](const std::string& csv) { return csv.substr(csv.find("\r\n") + 2); };
      joined = each[0] + body(each[1]) + body(each[2]);
      pair = each[2] + body(each[0]);
      EXPECT_EQ(each[1].rfind("site,reduced_jd,", 0), 0u);
      // The name holds a comma and so must be quoted; the digits after it begin the reduced date,
      // the next column.
      EXPECT_NE(each[2].find("\r\n\"Mt John, NZ\",6139"), std::string::npos);
    } else if (f == "json") {
      // Each site's object as its own run writes it, between the array's brackets.
      const auto inner = [](const std::string& json) {
        // Checks the opening before cutting by position: {"sites":[ is 10 characters, and the
        // closing ]}\n is 3, so what remains is the site's object alone.
        EXPECT_EQ(json.rfind("{\"sites\":[{\"site\":", 0), 0u);
        return json.substr(10, json.size() - 10 - 3);
      };
      joined = "{\"sites\":[" + inner(each[0]) + "," + inner(each[1]) + "," + inner(each[2]) + "]}\n";
      pair = "{\"sites\":[" + inner(each[2]) + "," + inner(each[0]) + "]}\n";
      // Without --compact the text may differ in spacing, so the parsed values are compared rather
      // than the bytes.
      const nlohmann::json pretty = nlohmann::json::parse(RunCli(folder.Path(), With(base, {"--format", "json"})).out);
      EXPECT_EQ(pretty, nlohmann::json::parse(all.out));
    } else {
      // One calendar: every site's events, each with its LOCATION and a UID of its own.
      std::vector<std::string> lines = CalendarLines(each[0]);
      lines.pop_back();  // END:VCALENDAR
      for (const std::string& other : {each[1], each[2]}) {
        std::vector<std::string> more = CalendarLines(other);
        // Leaves out the first four lines, the calendar's heading that lines already has from
        // each[0], and the closing line. A heading of another length would need another number
        // here.
        lines.insert(lines.end(), more.begin() + 4, more.end() - 1);
      }
      lines.push_back("END:VCALENDAR");
      EXPECT_EQ(CalendarLines(all.out), lines);
      EXPECT_NE(each[1].find("LOCATION:Ondrejov"), std::string::npos);
      // iCalendar text escapes a comma with a backslash, written twice in the C++ literal.
      EXPECT_NE(each[2].find("LOCATION:Mt John\\, NZ"), std::string::npos);
      // joined and pair stay empty for calendars, so the comparisons after the branches must be
      // skipped.
      continue;
    }
    EXPECT_EQ(all.out, joined);
    EXPECT_EQ(two.out, pair);
  }
}

TEST(Sites, EachSitesPlanIsTheSitesOwnPlan) {
  TempFolder folder;
  FillSitesFolder(folder);
  const std::vector<std::string> base = {"plan", "--no-settings", "--date", "2026-12-22", "--nights", "2",
                                         "--sites", "sites.csv", "--compact"};
  for (const char* format : {"csv", "json", "ics"}) {
    SCOPED_TRACE(format);
    const std::vector<std::string> args = With(base, {"--format", format});
    const CliRun all = RunCli(folder.Path(), args);
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<std::string> each;
    for (const char* name : kSiteNames) each.push_back(RunCli(folder.Path(), With(args, {"--site", name})).out);
    const std::string f = format;
    if (f == "csv") {
      const auto body = [](const std::string& csv) { return csv.substr(csv.find("\r\n") + 2); };
      EXPECT_EQ(all.out, each[0] + body(each[1]) + body(each[2]));
      EXPECT_EQ(each[0].rfind("site,night,star,", 0), 0u);
    } else if (f == "json") {
      // The same cut as in the prediction test: 10 characters in front, 3 behind.
      const auto inner = [](const std::string& json) { return json.substr(10, json.size() - 10 - 3); };
      EXPECT_EQ(all.out, "{\"sites\":[" + inner(each[0]) + "," + inner(each[1]) + "," + inner(each[2]) + "]}\n");
      EXPECT_EQ(nlohmann::json::parse(each[1])["sites"][0]["site"], "Ondrejov");
    } else {
      std::size_t events = 0;
      for (const std::string& one : each) {
        // Moving on by one after a match keeps find from returning the same event for ever.
        for (std::size_t at = 0; (at = one.find("BEGIN:VEVENT", at)) != std::string::npos; ++at) ++events;
      }
      std::size_t joined = 0;
      for (std::size_t at = 0; (at = all.out.find("BEGIN:VEVENT", at)) != std::string::npos; ++at) ++joined;
      EXPECT_EQ(joined, events);
      // Guards against calendars that agree merely because they are empty or nearly so.
      EXPECT_GT(events, 3u);
    }
  }
}

TEST(Sites, ASiteIsItsRowGivenAsOptions) {
  TempFolder folder;
  FillSitesFolder(folder);
  const std::vector<std::string> base = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "3",
                                         "--format", "csv"};
  const CliRun site = RunCli(folder.Path(), With(base, {"--sites", "sites.csv", "--site", "Ondrejov"}));
  // Spells out Ondrejov's row of kSites as options, value for value; a change to that row has to
  // be made here too.
  const CliRun plain = RunCli(folder.Path(), With(base, {"--longitude", "-14.4701", "--latitude", "49.5435", "--zone",
                                                         "Europe/Prague", "--min-star", "25", "--max-sun", "-12",
                                                         "--horizon", "roof.hrz"}));
  ASSERT_EQ(site.status, 0) << site.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Every record but for its first field, the site.
  std::string stripped;
  for (const auto& row : ParseCsv(site.out)) {
    if (row.size() < 2) continue;
    EXPECT_TRUE(row[0] == "site" || row[0] == "Ondrejov") << row[0];
    std::string line;
    // Rebuilds each record from field 1 on, so "Ondrejov,a,b" becomes "a,b". Fields are joined
    // without quoting, which matches the plain run only while none of them needs quotes.
    for (std::size_t k = 1; k < row.size(); ++k) line += (k > 1 ? "," : "") + row[k];
    stripped += line + "\r\n";
  }
  EXPECT_EQ(stripped, plain.out);
  // A horizon the sites file names is found beside it, wherever it is.
  ASSERT_EQ(mkdir((folder / "obs").c_str(), 0755), 0);
  WriteFile(folder / "obs/sites.csv", kSites);
  WriteFile(folder / "obs/roof.hrz", "0 0\n135 0\n135 35\n225 35\n225 0\n");
  const CliRun beside = RunCli(folder.Path(), With(base, {"--sites", "obs/sites.csv", "--site", "Ondrejov"}));
  // The horizon has the same points as the first one, so the output must be the same to the byte.
  EXPECT_EQ(beside.out, site.out) << beside.err;
  // The options fill what a row leaves empty: Vancouver at the options' limits.
  const CliRun low = RunCli(folder.Path(), With(base, {"--sites", "sites.csv", "--site", "Vancouver",
                                                       "--min-star", "10"}));
  const CliRun lowPlain = RunCli(folder.Path(), With(base, {"--longitude", "123.0700", "--latitude", "49.1500",
                                                            "--min-star", "10"}));
  // Only the numbers of rows are compared, as the site run has one column more.
  EXPECT_EQ(ParseCsv(low.out).size(), ParseCsv(lowPlain.out).size());
}

TEST(Sites, RefusalsNameTheFileTheLineAndTheSite) {
  struct Case {
    const char* sites;
    std::vector<std::string> args;
    int status;
    // The text without the program's name in front and the newline behind. A null pointer means
    // that only the beginning of the message is checked.
    const char* message;
  };
  const Case cases[] = {
      {"name,longitude,latitude,minimum\nA,1,2,3\n", {}, 65,
       "sites file \"s.csv\" line 1: column \"minimum\" names nothing a site has (name, longitude, latitude, zone, "
       "min star, max sun, horizon)"},
      {"name,longitude\nA,1\n", {}, 65,
       "sites file \"s.csv\" line 1: no column \"latitude\" (name, longitude and latitude are needed)"},
      {"name,longitude,latitude\n\nA,1,2\nB,,3\n", {}, 65, "sites file \"s.csv\" line 4: site \"B\", longitude is empty"},
      {"site,lon,lat\nHome,1,2\nhome,3,4\n", {}, 65,
       "sites file \"s.csv\" line 3: site \"home\" is named on line 2 already (names are told apart without their "
       "case)"},
      {"name,longitude,latitude\nHome,14.65,50\n", {}, 65,
       "sites file \"s.csv\" line 2, site \"Home\", longitude \"14.65\": use DDD.MMSS, degrees west of Greenwich "
       "from -180 to 180 (east negative), minutes and seconds below 60, e.g. 122.30 or -14.2530"},
      {"name,longitude,latitude,min_star\nHome,14,50,high\n", {}, 65,
       "sites file \"s.csv\" line 2, site \"Home\", min star \"high\": use degrees above the horizon from -90 to 90 "
       "(e.g. -10)"},
      {"name,longitude,latitude,zone\nHome,14,50,Mars/Olympus\n", {}, 65, nullptr},
      {"name,longitude,latitude,horizon\nHome,14,50,none.hrz\n", {}, 66,
       "site \"Home\": horizon file \"none.hrz\" cannot be read: No such file or directory"},
      {"name,longitude,latitude\nHome,14,50\n", {"--site", "Away"}, 64,
       "--site \"Away\": no such site in \"s.csv\" (it has Home)"},
      {"name,longitude,latitude\nHome,14,50\n", {"--site", "Home", "--site", "HOME"}, 64,
       "--site \"HOME\" is given twice"},
      {"name,longitude,latitude\nHome,14,50\nAway,15,50\n", {"--format", "svg"}, 64,
       "several sites are written as report, csv, json or ics; a chart or page takes one site (one --site)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sites);
    TempFolder folder;
    WriteFile(folder / "DravoLst.csv", ShippedList());
    WriteFile(folder / "s.csv", c.sites);
    // The case's own options follow --sites, and a fresh folder for each case keeps files from
    // carrying over.
    const CliRun run = RunCli(folder.Path(), With({"predict", "--no-settings", "--sites", "s.csv"}, c.args));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.message != nullptr) {
      EXPECT_EQ(run.err, "dravonelle: " + std::string(c.message) + "\n");
    } else {
      // For the unknown zone the message is fixed up to the offending value; the explanation after
      // it is left open.
      EXPECT_EQ(run.err.rfind("dravonelle: sites file \"s.csv\" line 2, site \"Home\", zone \"Mars/Olympus\": ", 0),
                0u)
          << run.err;
    }
    // A refusal must leave standard output empty, so no partial result reaches a reader.
    EXPECT_TRUE(run.out.empty());
  }
  TempFolder folder;
  // The folder has no star list either, yet the complaint must be about the option given without
  // its partner.
  const CliRun alone = RunCli(folder.Path(), {"predict", "--no-settings", "--site", "Home"});
  EXPECT_EQ(alone.status, 64);
  EXPECT_EQ(alone.err, "dravonelle: --site goes with --sites FILE, the file that names the sites\n");
}

}  // namespace
}  // namespace dravo
