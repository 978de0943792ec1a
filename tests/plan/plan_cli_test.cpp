// `dravonelle plan` on the real program: a week at the default site from
// the shipped star file, every listed minimum in its night's plan as a pick
// or a skip with its reason, no two picks overlapping; the chart marks
// them; the formats the plan does not write are refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

// Every test passes the same arguments to plan and predict, so what the two commands list can be
// compared minimum for minimum.
const std::vector<std::string> kWeek = {"--no-settings", "--date", "2026-12-22", "--nights", "7", "--duration", "2.5",
                                        "--baseline", "20"};

// Takes the list by value and appends to the copy, so kWeek and other shared lists stay as they
// are. Nested calls keep the order: command first, then the week, then the options of one run.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// GoogleTest builds a new fixture for each test, so each has its own folder, and files one test
// writes there are not seen by the next.
class PlanWeek : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteFile("DravoLst.csv",
                     testing::ReadFile(SourceDir() + "/data/DravoLst.csv"));
  }
  TempFolder folder;
};

// Predict run with the same arguments gives the number of minima the plan must account for. Only
// the number is compared, not which minima they are.
TEST_F(PlanWeek, EveryMinimumIsPickedOrSkippedWithItsReasonAndNoPicksOverlap) {
  const CliRun plan = RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "json", "-q"}));
  ASSERT_EQ(plan.status, 0) << plan.err;
  const CliRun listed = RunCli(folder.Path(), With(With({"predict"}, kWeek), {"--format", "json", "-q"}));
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto j = nlohmann::json::parse(plan.out);
  std::size_t entries = 0, picks = 0;
  for (const auto& night : j.at("nights")) {
    double total = 0;
    for (const auto& p : night.at("picks")) {
      total += p.at("score").at("total").get<double>();
      for (const auto& q : night.at("picks")) {
        // Both loops walk the same array by reference, so equal addresses mean the same pick. Each
        // pair is therefore tested twice, once in each order.
        if (&p == &q) continue;
        // The times are compared as text, which orders them correctly as long as they share one
        // fixed-width UTC form with the year first. With <=, a window may begin at the instant
        // another ends.
        const bool apart = p.at("window_end_utc").get<std::string>() <= q.at("window_start_utc").get<std::string>() ||
                           q.at("window_end_utc").get<std::string>() <= p.at("window_start_utc").get<std::string>();
        EXPECT_TRUE(apart) << p.dump() << " and " << q.dump();
      }
    }
    // A tolerance rather than equality, since adding the scores here may round differently from
    // the printed total.
    EXPECT_NEAR(total, night.at("total").get<double>(), 1e-9);
    for (const auto& s : night.at("skipped")) {
      const std::string reason = s.at("reason");
      if (reason == "score zero") {
        EXPECT_EQ(s.at("score").at("total").get<double>(), 0) << s.dump();
      }
      if (reason == "overlap") {
        EXPECT_TRUE(s.contains("overlaps")) << s.dump();
      }
      EXPECT_TRUE(reason == "overlap" || reason == "score zero") << reason;
    }
    picks += night.at("picks").size();
    entries += night.at("picks").size() + night.at("skipped").size();
  }
  EXPECT_EQ(entries, nlohmann::json::parse(listed.out).at("events").size());
  // More picks than the week has nights, and fewer than the entries, so at least one minimum was
  // skipped and the checks on reasons had something to look at.
  EXPECT_GT(picks, 7u);
  EXPECT_LT(picks, entries);
}

TEST_F(PlanWeek, CsvAndTheChartCarryThePlan) {
  const CliRun csv = RunCli(folder.Path(), With(With({"plan"}, kWeek), {"-q"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  // rfind with position 0 can match only at the start, so this asks that the output begin with
  // these columns. The field numbers used below follow from them: utc is 3, the window 4 and 5,
  // reason 7, overlaps 8.
  EXPECT_EQ(csv.out.rfind("night,star,type,utc,window_start_utc,window_end_utc,picked,reason,overlaps,score,", 0), 0u);
  EXPECT_NE(csv.out.find(",yes,,"), std::string::npos);
  EXPECT_NE(csv.out.find(",no,overlap,"), std::string::npos);
  // Every instant in the spreadsheets' form, as predict's CSV writes them:
  // the minimum, the window, and the minimum a skip overlaps.
  const std::regex time("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
  // The skipped minimum's blocker is written as star, type and instant; the leading .* lets the
  // star's name hold spaces.
  const std::regex overlap(".* (I|II) \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
  std::size_t rows = 0;
  // Starts just past the header's line end and steps over each CRLF. A row counts only when its
  // own CRLF is found, so text after the last one is not read.
  for (std::size_t at = csv.out.find("\r\n") + 2, end;
       (end = csv.out.find("\r\n", at)) != std::string::npos; at = end + 2, ++rows) {
    std::vector<std::string> fields;
    std::stringstream line(csv.out.substr(at, end - at));
    // Splits at every comma without regard to quotes, so the field numbers hold only while the
    // first nine fields contain no comma themselves.
    for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 9u);
    for (std::size_t k : {3, 4, 5}) EXPECT_TRUE(std::regex_match(fields[k], time)) << fields[k];
    if (fields[7] == "overlap") {
      EXPECT_TRUE(std::regex_match(fields[8], overlap)) << fields[8];
    }
  }
  // Without this the loop could pass by finding no rows at all.
  EXPECT_GT(rows, 7u);
  const CliRun svg = RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "svg", "-q", "-o", "week.svg"}));
  ASSERT_EQ(svg.status, 0) << svg.err;
  const CliRun plain = RunCli(folder.Path(), With(With({"predict"}, kWeek), {"--format", "svg", "-q", "-o", "all.svg"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(testing::ReadFile(folder.Path() + "/week.svg"), testing::ReadFile(folder.Path() + "/all.svg"));
}

TEST_F(PlanWeek, TheReportReadsAsTheJsonHasIt) {
  const CliRun report =
      RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "report", "-q"}));
  ASSERT_EQ(report.status, 0) << report.err;
  const CliRun json =
      RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "json", "-q"}));
  ASSERT_EQ(json.status, 0) << json.err;
  // Each night's line, and the nights' picks and skips in time order.
  std::vector<std::string> nights, picks, skips;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  for (const auto& night : parsed.at("nights")) {
    char total[32];
    // Four decimals, as the report prints the total, because the night lines are compared as text.
    std::snprintf(total, sizeof total, "%.4f", night.at("total").get<double>());
    const std::size_t picked = night.at("picks").size(), all = picked + night.at("skipped").size();
    nights.push_back(night.at("night").get<std::string>() + ": " + std::to_string(picked) + " of " +
                     std::to_string(all) + " picked, total " + total);
    for (const auto& p : night.at("picks")) picks.push_back(p.at("star"));
    for (const auto& s : night.at("skipped")) skips.push_back(s.at("star"));
  }
  // Group 2 is the date and group 4 the rest of the line, which together make the same text as the
  // expected night lines built above.
  const std::regex nightLine(
      R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (\d{4}-\d\d-\d\d), (dark \d\d:\d\d to \d\d:\d\d|dark all night|never dark): (.*))");
  // Group 1 is the asterisk of a pick or the blank of a skip, group 2 the name padded to 18
  // characters, and group 4 the optional reason.
  const std::regex entry(
      R"(([* ]) \d\d:\d\d:\d\d  (.{18}) (I |II)  \d\d:\d\d-\d\d:\d\d  [01]\.\d{4}(  (overlaps .* \d\d:\d\d|score zero))?)");
  const std::regex parts(
      R"(      obs \d\.\d\d  alt \d\.\d\d  twi \d\.\d\d  moon \d\.\d\d  sig \d\.\d\d  stl \d\.\d\d  pri \d+\.\d\d)");
  std::vector<std::string> seenNights, seenPicks, seenSkips;
  std::istringstream lines(report.out);
  // True only for the line right after a pick, which must hold the parts of its score and is not
  // tried as a night or an entry.
  bool afterPick = false;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    std::smatch m;
    if (afterPick) {
      EXPECT_TRUE(std::regex_match(line, parts)) << line;
    }
    // Worked out before the night pattern is tried, since each regex_match overwrites m. That is
    // also why the entry pattern is matched again below before its groups are read.
    const bool pick = !afterPick && std::regex_match(line, m, entry) && m[1] == "*";
    if (!afterPick && std::regex_match(line, m, nightLine))
      seenNights.push_back(m[2].str() + ": " + m[4].str());
    if (!afterPick && std::regex_match(line, m, entry)) {
      std::string star = m[2];
      // Cuts the padding so the name equals the one in the JSON; spaces inside the name stay.
      star.erase(star.find_last_not_of(' ') + 1);
      (pick ? seenPicks : seenSkips).push_back(star);
      if (!pick) {
        EXPECT_TRUE(m[4].matched) << line;  // the reason
      }
    }
    // Set last, so it governs the next line. On a score line pick is false, which ends the state
    // after one line.
    afterPick = pick;
  }
  // Comparing whole vectors checks number and order together, so a missing, extra or misplaced
  // line fails.
  EXPECT_EQ(seenNights, nights);
  EXPECT_EQ(seenPicks, picks);
  EXPECT_EQ(seenSkips, skips);
}

TEST_F(PlanWeek, ThePagesTableSaysWhatThePlanMadeOfEachMinimum) {
  const CliRun page =
      RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "html", "-q"}));
  ASSERT_EQ(page.status, 0) << page.err;
  const CliRun json =
      RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "json", "-q"}));
  ASSERT_EQ(json.status, 0) << json.err;
  std::size_t picks = 0, entries = 0;
  const nlohmann::json parsed = nlohmann::json::parse(json.out);
  for (const auto& night : parsed.at("nights")) {
    picks += night.at("picks").size();
    entries += night.at("picks").size() + night.at("skipped").size();
  }
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = page.out.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // One heading means one plan column on the page; below it, each minimum of the week needs a cell
  // and a data-plan attribute, and only the picks the star mark.
  EXPECT_EQ(count("<th data-key=\"plan\">"), 1u);
  EXPECT_EQ(count("<td class=\"plan\">"), entries);
  EXPECT_EQ(count("\u2605 picked</td>"), picks);
  EXPECT_EQ(count(" data-plan=\""), entries);
  // Predict's page has no such column.
  const CliRun listed =
      RunCli(folder.Path(), With(With({"predict"}, kWeek), {"--format", "html", "-q"}));
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.find("data-plan"), std::string::npos);
}

TEST_F(PlanWeek, SeveralSitesReportEachSiteAsItsOwnRunAndTheSchedulerListTakesOne) {
  // Longitudes are positive to the west: 123.07 is reported as 123.07 W, and Ondrejov, east of
  // Greenwich, is negative.
  folder.WriteFile("sites.csv",
                   "name,longitude,latitude,zone\nVancouver,123.07,49.15,America/Vancouver\n"
                   "Ondrejov,-14.47,49.55,Europe/Prague\n");
  const std::vector<std::string> sites =
      With(With({"plan"}, kWeek), {"-q", "--sites", "sites.csv"});
  const CliRun both = RunCli(folder.Path(), With(sites, {"--format", "report"}));
  const CliRun west =
      RunCli(folder.Path(), With(sites, {"--format", "report", "--site", "Vancouver"}));
  const CliRun east =
      RunCli(folder.Path(), With(sites, {"--format", "report", "--site", "Ondrejov"}));
  ASSERT_EQ(both.status, 0) << both.err;
  ASSERT_EQ(west.status, 0) << west.err;
  ASSERT_EQ(east.status, 0) << east.err;
  // Byte for byte, the run for both sites is the two single runs in the order of the sites file,
  // with one newline between them.
  EXPECT_EQ(both.out, west.out + "\n" + east.out);
  EXPECT_NE(west.out.find("\nSite Vancouver: 123.07 W, 49.15 N"), std::string::npos)
      << west.out.substr(0, 200);
  const CliRun list =
      RunCli(folder.Path(), With(sites, {"--format", "esl", "--sequence", "s.esq"}));
  EXPECT_EQ(list.status, 64);
  EXPECT_NE(list.err.find("one --site"), std::string::npos) << list.err;
  // The same arguments with one site chosen succeed, so the refusal above comes from the number of
  // sites.
  const CliRun one = RunCli(
      folder.Path(), With(sites, {"--format", "esl", "--sequence", "s.esq", "--site", "Ondrejov"}));
  EXPECT_EQ(one.status, 0) << one.err;
}

TEST_F(PlanWeek, WhatThePlanDoesNotWriteIsRefused) {
  // In the last two cases esl comes at the end of the list, because the expected message is chosen
  // by the last argument; the first two expect the list of formats instead.
  const std::vector<std::vector<std::string>> refused = {
      {"--format", "xml"}, {"--print"}, {"--format", "esl"}, {"--sequence", "", "--format", "esl"}};
  for (const std::vector<std::string>& more : refused) {
    const CliRun r = RunCli(folder.Path(), With(With({"plan"}, kWeek), more));
    EXPECT_EQ(r.status, 64) << more[0];
    const char* said = more.back() == "esl" ? "--format esl needs --sequence FILE"
                                            : "csv, report, json, ics, esl, svg, pdf, png or html";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    // A refusal goes to the error stream alone, so a redirected output file gets no partial plan.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace dravo
