// `dravonelle plan` on the real program: a week at the default site from
// the shipped star file, every listed minimum in its night's plan as a pick
// or a skip with its reason, no two picks overlapping; the chart marks
// them; the formats the plan does not write are refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::TempFolder;

const std::vector<std::string> kWeek = {"--no-settings", "--date", "2026-12-22", "--nights", "7", "--duration", "2.5",
                                        "--baseline", "20"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

class PlanWeek : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteFile("DravoLst.csv",
                     testing::ReadFile(std::string(std::getenv("DRAVO_SOURCE_DIR")) + "/data/DravoLst.csv"));
  }
  TempFolder folder;
};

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
        if (&p == &q) continue;
        const bool apart = p.at("window_end_utc").get<std::string>() <= q.at("window_start_utc").get<std::string>() ||
                           q.at("window_end_utc").get<std::string>() <= p.at("window_start_utc").get<std::string>();
        EXPECT_TRUE(apart) << p.dump() << " and " << q.dump();
      }
    }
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
  EXPECT_GT(picks, 7u);
  EXPECT_LT(picks, entries);
}

TEST_F(PlanWeek, CsvAndTheChartCarryThePlan) {
  const CliRun csv = RunCli(folder.Path(), With(With({"plan"}, kWeek), {"-q"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("night,star,type,utc,window_start_utc,window_end_utc,picked,reason,overlaps,score,", 0), 0u);
  EXPECT_NE(csv.out.find(",yes,,"), std::string::npos);
  EXPECT_NE(csv.out.find(",no,overlap,"), std::string::npos);
  // Every instant in the spreadsheets' form, as predict's CSV writes them:
  // the minimum, the window, and the minimum a skip overlaps.
  const std::regex time("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
  const std::regex overlap(".* (I|II) \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
  std::size_t rows = 0;
  for (std::size_t at = csv.out.find("\r\n") + 2, end; (end = csv.out.find("\r\n", at)) != std::string::npos;
       at = end + 2, ++rows) {
    std::vector<std::string> fields;
    std::stringstream line(csv.out.substr(at, end - at));
    for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 9u);
    for (std::size_t k : {3, 4, 5}) EXPECT_TRUE(std::regex_match(fields[k], time)) << fields[k];
    if (fields[7] == "overlap") {
      EXPECT_TRUE(std::regex_match(fields[8], overlap)) << fields[8];
    }
  }
  EXPECT_GT(rows, 7u);
  const CliRun svg = RunCli(folder.Path(), With(With({"plan"}, kWeek), {"--format", "svg", "-q", "-o", "week.svg"}));
  ASSERT_EQ(svg.status, 0) << svg.err;
  const CliRun plain = RunCli(folder.Path(), With(With({"predict"}, kWeek), {"--format", "svg", "-q", "-o", "all.svg"}));
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(testing::ReadFile(folder.Path() + "/week.svg"), testing::ReadFile(folder.Path() + "/all.svg"));
}

TEST_F(PlanWeek, WhatThePlanDoesNotWriteIsRefused) {
  const std::vector<std::vector<std::string>> refused = {
      {"--format", "report"}, {"--format", "xml"}, {"--print"}, {"--format", "esl"},
      {"--sequence", "", "--format", "esl"}};
  for (const std::vector<std::string>& more : refused) {
    const CliRun r = RunCli(folder.Path(), With(With({"plan"}, kWeek), more));
    EXPECT_EQ(r.status, 64) << more[0];
    const char* said = more.back() == "esl" ? "--format esl needs --sequence FILE" : "csv, json, ics, esl, svg, pdf, png or html";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace dravo
