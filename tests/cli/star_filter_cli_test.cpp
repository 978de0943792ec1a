// What fits the telescope, on the real program: a catalogue's brightness,
// depth, type and priority columns in every format, each filter leaving out
// the stars it names and keeping (and counting) those that lack its value,
// the legacy star file's report unchanged under the filters, the refused
// values, and the plan taking the priority column.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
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

// One star for each filter to drop, one passing every filter and one that
// says nothing of itself. Contact's priority 0 keeps it out of any plan.
const char* const kStars =
    "name,ra,dec,epoch,period,max,min,type,priority\n"
    "Saturating,03 08 10,+40 57 20,2455528.105,2.867326,6.5 V,7.2 V,EA,\n"
    "Too Faint,04 00 00,+30 00 00,2455500.2,0.8123,13.0 V,14.8 V,EA,\n"
    "Shallow,05 00 00,+20 00 00,2455500.3,1.2345,10.0 V,10.1 V,EB,\n"
    "Contact,06 00 00,+25 00 00,2455500.4,0.3712,11.0 V,11.6 V,EW,0\n"
    "Good,07 00 00,+35 00 00,2455500.5,1.5113,10.0 V,11.0 V,EA/SD,3\n"
    "Bare,08 00 00,+45 00 00,2455500.6,2.1017,,,,\n";

// Builds the command line shared by most tests here. The limits of -90 and 90 are as wide as they
// go, so a star's height and the sun's do not thin the list, and three nights are longer than the
// longest period in kStars (2.867326 days), which gives each star a minimum to show.
std::vector<std::string> Predict(std::vector<std::string> more, const char* command = "predict") {
  std::vector<std::string> args = {command, "--catalogue", "stars.csv", "--no-settings", "--date", "2027-01-10",
                                   "--nights", "3", "--min-star", "-90", "--max-sun", "90", "-q"};
  // The caller's options go after the fixed ones, and both vectors are taken by value, so a case
  // table can be reused for several runs.
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The stars of a CSV's rows, by its "star" column.
std::set<std::string> StarsOf(const std::string& csv) {
  // The column is looked up in the header row, so this works whether or not a site column shifts
  // the others. A star's many minima collapse into one entry of the set.
  const auto rows = ParseCsv(csv);
  std::set<std::string> stars;
  // Output without even a header gives an empty set; rows[0] below needs at least one row.
  if (rows.empty()) return stars;
  std::size_t column = 0;
  while (column < rows[0].size() && rows[0][column] != "star") ++column;
  // If no header matched, column equals the header's length, and at() throws on a row no longer
  // than that instead of reading past its end.
  for (std::size_t r = 1; r < rows.size(); ++r) stars.insert(rows[r].at(column));
  return stars;
}

TEST(StarFilters, EachFilterLeavesOutTheStarsItNamesAndKeepsThoseWithoutItsValue) {
  TempFolder folder;
  WriteFile(folder / "stars.csv", kStars);
  const std::set<std::string> all = {"Saturating", "Too Faint", "Shallow", "Contact", "Good", "Bare"};
  const CliRun plain = RunCli(folder.Path(), Predict({"--format", "csv"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The baseline for all the cases: a star missing from a filtered run counts as dropped only
  // because it is present here.
  ASSERT_EQ(StarsOf(plain.out), all) << "every star has minima in the window";
  EXPECT_EQ(plain.err, "");
  struct Case {
    std::vector<std::string> options;
    std::string gone;
    std::string note;
  };
  // Each option is set so that one star fails it. Magnitudes run backwards: Saturating's 6.5 is
  // brighter than 8, and Too Faint's 14.8 is fainter than 14. Shallow's depth is 10.1 - 10.0 =
  // 0.1, under 0.3. The type list leaves out only Contact's EW: "ea" matches in either case, and
  // EA also takes in Good's EA/SD. Bare has no values, so it is among the five kept and is counted
  // again in the second line.
  const Case cases[] = {
      {{"--brightest", "8"}, "Saturating",
       "dravonelle: stars filtered: 5 of 6 kept (--brightest 8 dropped 1)\n"
       "dravonelle: kept for want of a value: 1 star with no brightness at maximum (--brightest)\n"},
      {{"--faintest", "14"}, "Too Faint",
       "dravonelle: stars filtered: 5 of 6 kept (--faintest 14 dropped 1)\n"
       "dravonelle: kept for want of a value: 1 star with no brightness at minimum (--faintest)\n"},
      {{"--min-depth", "0.3"}, "Shallow",
       "dravonelle: stars filtered: 5 of 6 kept (--min-depth 0.3 dropped 1)\n"
       "dravonelle: kept for want of a value: 1 star with no depth (--min-depth)\n"},
      {{"--type", "ea,EB"}, "Contact",
       "dravonelle: stars filtered: 5 of 6 kept (--type ea,EB dropped 1)\n"
       "dravonelle: kept for want of a value: 1 star with no type (--type)\n"},
  };
  for (const Case& c : cases) {
    // Run without --format for the readable report; the same options are run again below as CSV,
    // where the stars can be compared exactly.
    const CliRun run = RunCli(folder.Path(), Predict(c.options));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> csvArgs = c.options;
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});
    const CliRun csv = RunCli(folder.Path(), Predict(csvArgs));
    std::set<std::string> expected = all;
    expected.erase(c.gone);
    EXPECT_EQ(StarsOf(csv.out), expected) << c.options[0];
    // The whole of the error output is compared, so the notes must appear although Predict passes
    // -q, and nothing else may be printed with them.
    EXPECT_EQ(csv.err, c.note);
    // The report lists the same stars (it names them in its lines).
    EXPECT_EQ(run.out.find(c.gone), std::string::npos) << c.options[0];
    EXPECT_NE(run.out.find("Bare"), std::string::npos) << c.options[0];
  }
  // All four at once: only Good and Bare.
  const CliRun four = RunCli(folder.Path(), Predict({"--brightest", "8", "--faintest", "14", "--min-depth", "0.3",
                                                     "--type", "EA,EB", "--format", "csv"}));
  ASSERT_EQ(four.status, 0) << four.err;
  // Each of the other four falls to a different filter. Shallow's EB is in the type list here, so
  // it is the depth limit that removes it.
  EXPECT_EQ(StarsOf(four.out), (std::set<std::string>{"Good", "Bare"}));
}

TEST(StarFilters, TheValuesTravelToTheCsvTheJsonAndTheCalendar) {
  TempFolder folder;
  WriteFile(folder / "stars.csv", kStars);
  const CliRun csv = RunCli(folder.Path(), Predict({"--format", "csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = ParseCsv(csv.out);
  ASSERT_GE(rows.size(), 2u);
  const std::vector<std::string> tail = {"mag_max", "mag_max_band", "mag_min", "mag_min_band",
                                         "depth_mag", "depth_from", "var_type", "priority"};
  // Guards the end() - 8 below, which would point before the row's start if there were fewer
  // columns.
  ASSERT_GE(rows[0].size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(rows[0].end() - 8, rows[0].end()), tail);
  // A set, because a star has a row for each minimum. Comparing it with exactly two entries shows
  // both that the two stars are present and that all their rows carry the same values.
  std::set<std::vector<std::string>> seen;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r][6] == "Good" || rows[r][6] == "Bare") seen.insert(std::vector<std::string>(rows[r].end() - 8, rows[r].end()));
  }
  // Good's depth is derived, 11.0 - 10.0 = 1, and depth_from says so with "min-max". Numbers lose
  // their trailing zeros, and Bare's unknown values are empty fields, not zeros.
  EXPECT_EQ(seen, (std::set<std::vector<std::string>>{{"10", "V", "11", "V", "1", "min-max", "EA/SD", "3"},
                                                     {"", "", "", "", "", "", "", ""}}));

  const CliRun json = RunCli(folder.Path(), Predict({"--format", "json", "--brightest", "8", "--type", "EA"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["inputs"]["brightest_mag"], 8);
  // A filter that was not given is still listed among the inputs, as null.
  EXPECT_TRUE(j["inputs"]["faintest_mag"].is_null());
  EXPECT_EQ(j["inputs"]["types"], nlohmann::json::array({"EA"}));
  bool good = false, bare = false;
  // Both stars get through these filters: Good because its type EA/SD counts as EA, Bare because
  // it has neither brightness nor type to be judged by.
  for (const nlohmann::json& e : j["events"]) {
    if (e["star"] == "Good") {
      good = true;
      EXPECT_EQ(e["mag_max"], 10);
      EXPECT_EQ(e["mag_min_band"], "V");
      EXPECT_EQ(e["depth_mag"], 1);
      EXPECT_EQ(e["depth_from"], "min-max");
      EXPECT_EQ(e["var_type"], "EA/SD");
      EXPECT_EQ(e["priority"], 3);
    }
    if (e["star"] == "Bare") {
      bare = true;
      for (const char* field : {"mag_max", "mag_max_band", "mag_min", "mag_min_band", "depth_mag", "depth_from",
                                "var_type", "priority"}) {
        // contains() has to come first: operator[] on a const JSON object must not be used with a
        // missing key. It also tells a null field from an absent one.
        EXPECT_TRUE(e.contains(field) && e[field].is_null()) << field;
      }
    }
  }
  // Without these flags the checks inside the loop would pass when neither star was in the events.
  EXPECT_TRUE(good && bare);

  const CliRun ics = RunCli(folder.Path(), Predict({"--format", "ics"}));
  ASSERT_EQ(ics.status, 0) << ics.err;
  std::string unfolded;
  for (std::size_t i = 0; i < ics.out.size(); ++i) {
    // iCalendar folds long lines with CR LF and a space. Skipping 2 here and 1 in the loop's own
    // step removes all three characters, so the sentence searched for below is found wherever it
    // was folded.
    if (ics.out.compare(i, 3, "\r\n ") == 0) {
      i += 2;
      continue;
    }
    unfolded += ics.out[i];
  }
  // Commas within iCalendar text are escaped with a backslash. Magnitudes have two decimals here,
  // 10.00 where the CSV writes 10.
  EXPECT_NE(unfolded.find(". Star: maximum 10.00 V mag\\, minimum 11.00 V mag\\, depth 1.00 mag (minimum less "
                          "maximum)\\, type EA/SD\\, priority 3.\r\n"),
            std::string::npos);
}

TEST(StarFilters, SeveralSitesKeepTheStarsOneSiteKeepsAndSayItOnce) {
  TempFolder folder;
  WriteFile(folder / "stars.csv", kStars);
  WriteFile(folder / "sites.csv",
            "name,longitude,latitude,zone,min_star,max_sun\n"
            "Home,-14.25,50.05,Europe/Prague,-90,90\nAway,122.30,47.36,America/Los_Angeles,-90,90\n");
  // Type EA drops Shallow (EB) and Contact (EW), which leaves four of six.
  const std::vector<std::string> filter = {"--sites", "sites.csv", "--type", "EA", "--format", "csv"};
  std::vector<std::string> both = filter;
  both.insert(both.end(), {"--site", "Home", "--site", "Away"});
  const CliRun run = RunCli(folder.Path(), Predict(both));
  ASSERT_EQ(run.status, 0) << run.err;
  // An exact comparison: two sites use the same catalogue, yet the count is of stars, not of stars
  // times sites, and each note comes once.
  EXPECT_EQ(run.err,
            "dravonelle: stars filtered: 4 of 6 kept (--type EA dropped 2)\n"
            "dravonelle: kept for want of a value: 1 star with no type (--type)\n");
  const auto rows = ParseCsv(run.out);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0][0], "site");
  for (const char* site : {"Home", "Away"}) {
    std::vector<std::string> one = filter;
    one.insert(one.end(), {"--site", site});
    const CliRun alone = RunCli(folder.Path(), Predict(one));
    ASSERT_EQ(alone.status, 0) << alone.err;
    std::set<std::string> stars, aloneStars;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      // With --sites the first column is the site, so the star is in column 7, not 6. The priority
      // is the last column; joined to the name it gives "Good 3", or "Bare " with a trailing blank
      // where there is none.
      if (rows[r][0] == site) stars.insert(rows[r][7] + " " + rows[r].back());
    }
    const auto aloneRows = ParseCsv(alone.out);
    for (std::size_t r = 1; r < aloneRows.size(); ++r) aloneStars.insert(aloneRows[r][7] + " " + aloneRows[r].back());
    EXPECT_EQ(stars, aloneStars) << site;
    // The comparison with the single run would also hold if both were wrong in the same way, so
    // the stars are spelled out as well.
    EXPECT_EQ(stars, (std::set<std::string>{"Saturating ", "Too Faint ", "Good 3", "Bare "})) << site;
  }
}

TEST(StarFilters, TheLegacyStarFilesReportIsUnchangedAndEveryStarKeptAndCounted) {
  TempFolder folder;
  WriteFile(folder / "DravoLst.csv", ShippedList());
  // Predict is not used here because it names stars.csv as the catalogue; this run takes the
  // DravoLst.csv in its folder.
  const std::vector<std::string> base = {"predict", "--no-settings", "--date", "2026-12-22", "--nights", "2"};
  const CliRun plain = RunCli(folder.Path(), base);
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> filtered = base;
  filtered.insert(filtered.end(), {"--brightest", "8", "--faintest", "14", "--min-depth", "0.5", "--type", "EA"});
  const CliRun run = RunCli(folder.Path(), filtered);
  ASSERT_EQ(run.status, 0) << run.err;
  // Filters that find no values to judge by must leave the report the same to the byte; what they
  // have to say goes to the error output.
  EXPECT_EQ(run.out, plain.out);
  // Only the end of the line is matched, which leaves the number of stars in the shipped list out
  // of the test.
  EXPECT_NE(run.err.find("kept (--brightest 8 dropped 0, --faintest 14 dropped 0, --min-depth 0.5 dropped 0, "
                         "--type EA dropped 0)\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("stars with no brightness at maximum (--brightest), "), std::string::npos) << run.err;
  // Without the columns the CSV keeps its own.
  std::vector<std::string> csv = base;
  csv.insert(csv.end(), {"--format", "csv"});
  const CliRun table = RunCli(folder.Path(), csv);
  EXPECT_EQ(table.out.find("mag_max"), std::string::npos);
}

TEST(StarFilters, ValuesOutOfTheirFormAreRefusedInOneLine) {
  TempFolder folder;
  WriteFile(folder / "stars.csv", kStars);
  // The values sit at the edges of the rules: 31 is just past the range, 0 is excluded from the
  // depths, and 1e1 would be 10 but exponents are not taken. An empty item in the type list is
  // refused like an empty list. In the last case each value is valid alone and only the pair is
  // refused.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--brightest", "abc"}, "--brightest abc: use magnitudes from -2 to 30 (e.g. 8 or 13.5)"},
      {{"--faintest", "31"}, "--faintest 31: use magnitudes from -2 to 30 (e.g. 8 or 13.5)"},
      {{"--brightest", "1e1"}, "--brightest 1e1: use magnitudes from -2 to 30 (e.g. 8 or 13.5)"},
      {{"--min-depth", "0"}, "--min-depth 0: use magnitudes, more than 0 and at most 10 (e.g. 0.3)"},
      {{"--min-depth", "12"}, "--min-depth 12: use magnitudes, more than 0 and at most 10 (e.g. 0.3)"},
      {{"--type", "EA,,EB"}, "--type EA,,EB: use types of variability split by commas (e.g. EA,EB)"},
      {{"--type", ""}, "--type : use types of variability split by commas (e.g. EA,EB)"},
      {{"--brightest", "14", "--faintest", "8"},
       "--brightest 14: use a magnitude no larger than --faintest's (nothing brighter than it and nothing "
       "fainter than --faintest leaves no star)"},
  };
  for (const auto& [options, line] : cases) {
    for (const char* command : {"predict", "plan"}) {
      const CliRun run = RunCli(folder.Path(), Predict(options, command));
      // 64 is the conventional exit status for a command line used wrongly (EX_USAGE). Both
      // commands must refuse with the same words and print no results.
      EXPECT_EQ(run.status, 64) << command << " " << line;
      EXPECT_EQ(run.err, "dravonelle: " + line + "\n") << command;
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(StarFilters, ThePlanScoresEachStarByItsPriorityColumn) {
  TempFolder folder;
  WriteFile(folder / "stars.csv", kStars);
  const CliRun plan = RunCli(folder.Path(), Predict({}, "plan"));
  ASSERT_EQ(plan.status, 0) << plan.err;
  const auto rows = ParseCsv(plan.out);
  ASSERT_GE(rows.size(), 2u);
  // The plan's tail differs from that of the predictions: seven columns, with priority first and
  // no depth_from. Hence size() - 7 is the priority below and the last six fields start at
  // mag_max.
  const std::vector<std::string> tail = {"priority", "mag_max", "mag_max_band", "mag_min", "mag_min_band",
                                         "depth_mag", "var_type"};
  ASSERT_GE(rows[0].size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(rows[0].end() - 7, rows[0].end()), tail);
  std::size_t picked = 0, reason = 0;
  while (rows[0][picked] != "picked") ++picked;
  while (rows[0][reason] != "reason") ++reason;
  std::set<std::string> priorities;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::string& star = rows[r][1];
    priorities.insert(star + " " + rows[r][rows[r].size() - 7]);
    if (star == "Good") {
      EXPECT_EQ(std::vector<std::string>(rows[r].end() - 6, rows[r].end()),
                (std::vector<std::string>{"10", "V", "11", "V", "1", "EA/SD"}));
    }
    // A priority of 0 makes the score zero, so Contact is never picked, but it keeps its row with
    // the reason given.
    if (star == "Contact") {
      EXPECT_EQ(rows[r][picked], "no");
      EXPECT_EQ(rows[r][reason], "score zero");
    }
  }
  // An empty priority counts as 1, while a written 0 stays 0. All six stars are expected, so the
  // plan's table must list those it passes over too.
  EXPECT_EQ(priorities, (std::set<std::string>{"Saturating 1.0000", "Too Faint 1.0000", "Shallow 1.0000",
                                               "Contact 0.0000", "Good 3.0000", "Bare 1.0000"}));
  // The JSON gives the same, null where the catalogue says nothing.
  const CliRun json = RunCli(folder.Path(), Predict({"--format", "json"}, "plan"));
  ASSERT_EQ(json.status, 0) << json.err;
  bool bare = false;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  for (const nlohmann::json& night : parsed["nights"]) {
    // Whether Bare is picked depends on the night's competition, so both lists are searched for
    // it.
    for (const char* list : {"picks", "skipped"}) {
      for (const nlohmann::json& e : night[list]) {
        if (e["star"] == "Good") {
          EXPECT_EQ(e["var_type"], "EA/SD");
        }
        if (e["star"] != "Bare") continue;
        bare = true;
        EXPECT_TRUE(e.contains("mag_max") && e["mag_max"].is_null());
        EXPECT_TRUE(e.contains("var_type") && e["var_type"].is_null());
      }
    }
  }
  // Shows that Bare was met in at least one night, so the null checks above really ran.
  EXPECT_TRUE(bare);
  // The filters apply to the plan too.
  const CliRun filtered = RunCli(folder.Path(), Predict({"--type", "EA"}, "plan"));
  ASSERT_EQ(filtered.status, 0) << filtered.err;
  // Shallow is EB and must be gone from the whole output, not merely left unpicked; Good stays
  // through EA/SD.
  EXPECT_EQ(filtered.out.find("Shallow"), std::string::npos);
  EXPECT_NE(filtered.out.find("Good"), std::string::npos);
}

}  // namespace
}  // namespace dravo
