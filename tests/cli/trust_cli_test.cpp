// Minima you can trust, end to end: each minimum's uncertainty in every
// format against the hand-computed value, stale elements flagged, named and
// dropped, the O-C offset and the quadratic term moving the times as
// written, and the run's margins.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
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

// The window starts 2027-01-10 20:00 at UT-7, ReducedJD 61416.625. "Hand
// Test" has a minimum 10,000 cycles of 1 d after its epoch at 61417.5; "Old
// Star" has a 1990 epoch with P = 1 d (13,500 cycles) and no errors; "Fresh
// Star" an epoch of 2026.
const char* const kStars =
    "name,ra,dec,epoch,period,e_t0,e_P\n"
    "Hand Test,03 08 10,+40 57 20,2451417.5,1.0,0.001,1e-6\n"
    "Old Star,04 00 00,+30 00 00,2447892.8,1.0,,\n"
    "Fresh Star,05 00 00,+20 00 00,2461000.3,0.8,,\n";

// The catalogue's name must stay at index 2, since tests swap it through args[2], and the added
// options come last, so args.back() is the final value. A star limit of -90 and a Sun limit of 90
// let minima through whatever the altitudes, leaving the times alone to decide.
std::vector<std::string> Predict(std::vector<std::string> more) {
  std::vector<std::string> args = {"predict", "--catalogue", "stars.csv", "--no-settings", "--date", "2027-01-10",
                                   "--nights", "2", "--min-star", "-90", "--max-sun", "90"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Cycle counts are compared exactly, which works because whole numbers of this size are exact in a
// double. On a miss the failure is recorded and a null value returned, so the caller's next access
// is not meaningful.
nlohmann::json EventAt(const nlohmann::json& json, const std::string& star, double cycle) {
  for (const nlohmann::json& e : json["events"]) {
    if (e["star"] == star && e["trust"]["epoch_cycles"].get<double>() == cycle) return e;
  }
  ADD_FAILURE() << star << " has no minimum at cycle " << cycle;
  return {};
}

TEST(MinimumTrust, SigmaInEveryFormatAsComputedByHand) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kStars);
  // sqrt(0.001^2 + (10000 x 1e-6)^2) = 0.01004988 d = 14.47 min.
  const double sigmaDays = std::sqrt(0.001 * 0.001 + 0.01 * 0.01);
  const CliRun json = RunCli(folder.Path(), Predict({"--format", "json", "-q"}));
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json hand = EventAt(nlohmann::json::parse(json.out), "Hand Test", 10000);
  EXPECT_NEAR(hand["trust"]["sigma_d"].get<double>(), sigmaDays, 1e-12);
  // 0.01004988 days x 1440 minutes = 14.4718.
  EXPECT_NEAR(hand["trust"]["sigma_min"].get<double>(), 14.4718, 1e-4);
  EXPECT_NEAR(hand["trust"]["epoch_years"].get<double>(), 10000 / 365.25, 1e-9);
  EXPECT_EQ(hand["trust"]["stale"], false);

  const CliRun csv = RunCli(folder.Path(), Predict({"--format", "csv", "-q"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find(",epoch_cycles,epoch_years,sigma_d,sigma_min,stale,run_start_utc,run_end_utc\r\n"),
            std::string::npos);
  // 10000 / 365.25 gives the 27.3785 years. The 0 is the stale flag, and the two empty fields at
  // the end are the run's start and end, as neither a duration nor a baseline was asked for.
  EXPECT_NE(csv.out.find(",10000,27.378507871321013,0.01004987562112089,14.471820894414083,0,,\r\n"),
            std::string::npos)
      << csv.out;

  const CliRun ics = RunCli(folder.Path(), Predict({"--format", "ics", "-q"}));
  ASSERT_EQ(ics.status, 0) << ics.err;
  std::string unfolded;
  for (std::size_t i = 0; i < ics.out.size(); ++i) {
    // iCalendar folds long lines by inserting a line end and a space, which could split the phrase
    // searched for. Adding 2 here and 1 in the loop header skips all three characters.
    if (ics.out.compare(i, 3, "\r\n ") == 0) {
      i += 2;
      continue;
    }
    unfolded += ics.out[i];
  }
  // The comma is preceded by a backslash because iCalendar text values escape it.
  EXPECT_NE(unfolded.find("10000 cycles (27.4 years) from the epoch\\, uncertainty 14.5 min (1 sigma)"),
            std::string::npos)
      << unfolded;

  // The same from the options for a star without its own errors.
  WriteFile(folder.Path() + "/plain.csv", "name,ra,dec,epoch,period\nHand Test,03 08 10,+40 57 20,2451417.5,1.0\n");
  std::vector<std::string> args = Predict({"--format", "json", "-q", "--sigma-epoch", "0.001", "--sigma-period", "1e-6"});
  args[2] = "plain.csv";
  const CliRun fallback = RunCli(folder.Path(), args);
  ASSERT_EQ(fallback.status, 64) << "1e-6 is not a plain decimal: " << fallback.err;
  // Replaces the value of --sigma-period, the last argument. The catalogue column takes 1e-6, but
  // the option wants the same number written out.
  args.back() = "0.000001";
  const CliRun again = RunCli(folder.Path(), args);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NEAR(EventAt(nlohmann::json::parse(again.out), "Hand Test", 10000)["trust"]["sigma_d"].get<double>(),
              sigmaDays, 1e-12);
}

TEST(MinimumTrust, StaleElementsAreFlaggedNamedAndDropped) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kStars);
  // Run without -q, because the notice on standard error is part of what is checked.
  const CliRun run = RunCli(folder.Path(), Predict({"--format", "json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  int old = 0, fresh = 0;
  for (const nlohmann::json& e : json["events"]) {
    const bool stale = e["trust"]["stale"].get<bool>();
    if (e["star"] == "Old Star") {
      EXPECT_TRUE(stale);
      // The epoch is 47892.8 as a ReducedJD and the window opens at 61416.625, which is 13523.8
      // cycles later. The first minimum is therefore number 13524, and two nights stay within 2 of
      // 13525.
      EXPECT_NEAR(e["trust"]["epoch_cycles"].get<double>(), 13525, 2);
      ++old;
    } else {
      EXPECT_FALSE(stale) << e["star"];
      fresh += e["star"] == "Fresh Star" ? 1 : 0;
    }
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(fresh, 0);
  // Old Star has no errors, so its age decides: about 13524 / 365.25 = 37.0 years, above 20. Hand
  // Test is 27 years from its epoch but has errors, so only its sigma counts.
  EXPECT_NE(run.err.find("dravonelle: stale elements (sigma above 30 min, or without errors 20 years from the "
                         "epoch): Old Star (37.0 years from the epoch)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("Fresh Star"), std::string::npos);
  EXPECT_EQ(run.err.find("Hand Test"), std::string::npos) << "its sigma, 14.5 min, is within 30";

  // With the limit at 10 minutes the 14.47 of Hand Test is too much as well. Fresh Star, without
  // errors but little more than a year from its epoch, has to stay.
  const CliRun tight = RunCli(folder.Path(), Predict({"--format", "csv", "--stale-minutes", "10", "--drop-stale"}));
  ASSERT_EQ(tight.status, 0) << tight.err;
  EXPECT_EQ(tight.out.find("Old Star"), std::string::npos);
  EXPECT_EQ(tight.out.find("Hand Test"), std::string::npos);
  EXPECT_NE(tight.out.find("Fresh Star"), std::string::npos);
  EXPECT_NE(tight.err.find("their minima left out: Old Star (37.0 years from the epoch), Hand Test (sigma 14 min)"),
            std::string::npos)
      << tight.err;
  EXPECT_EQ(RunCli(folder.Path(), Predict({"--format", "csv", "-q"})).err, "");
}

TEST(MinimumTrust, OffsetAndQuadraticTermAsWritten) {
  TempFolder folder;
  WriteFile(folder.Path() + "/plain.csv", "name,ra,dec,epoch,period\nQ Test,03 08 10,+40 57 20,2451417.5,1.0\n");
  // 5 minutes of O-C, and Q = 1e-9 d: Q E^2 = 0.1 d at 10,000 cycles.
  WriteFile(folder.Path() + "/stars.csv",
            "name,ra,dec,epoch,period,O-C (min),q\nQ Test,03 08 10,+40 57 20,2451417.5,1.0,5,1e-9\n");
  std::vector<std::string> args = Predict({"--format", "json", "-q", "--secondary"});
  const CliRun corrected = RunCli(folder.Path(), args);
  ASSERT_EQ(corrected.status, 0) << corrected.err;
  const nlohmann::json json = nlohmann::json::parse(corrected.out);
  ASSERT_FALSE(json["events"].empty());
  for (const nlohmann::json& e : json["events"]) {
    const double cycle = e["trust"]["epoch_cycles"].get<double>();
    // At cycle 10000 this is 51417.5 + 0.003472 + 10000 + 0.1 = 61417.603472. The cycle is read
    // from each event, so the sum holds for whichever minima are listed.
    const double expected = 51417.5 + 5.0 / 1440 + 1.0 * cycle + 1e-9 * cycle * cycle;
    EXPECT_NEAR(e["reduced_jd"].get<double>(), expected, 1e-9) << cycle;
  }
  args[2] = "plain.csv";
  const nlohmann::json plain = nlohmann::json::parse(RunCli(folder.Path(), args).out);
  ASSERT_FALSE(plain["events"].empty());
  // Comparing the first events works only while both lists begin with the same minimum, which a
  // shift of about 0.1 days must not change. One cycle earlier Q E^2 is 0.09998 instead of 0.1,
  // hence the wider tolerance of 1e-4 days, about 9 seconds.
  const double shift = json["events"][0]["reduced_jd"].get<double>() - plain["events"][0]["reduced_jd"].get<double>();
  EXPECT_NEAR(shift, 5.0 / 1440 + 0.1, 1e-4) << "the same minimum, later by the offset and Q E^2";

  // A q column holding mass ratios is refused, not read as days.
  WriteFile(folder.Path() + "/mass.csv", "name,ra,dec,epoch,period,q\nM Test,03 08 10,+40 57 20,2451417.5,1.0,0.35\n");
  args[2] = "mass.csv";
  const CliRun mass = RunCli(folder.Path(), args);
  // Read as days, 0.35 would move a minimum at 10,000 cycles by 0.35 x 10^8 = 35 million days.
  EXPECT_NE(mass.err.find("column \"q\": \"0.35\" is too large for the quadratic term"), std::string::npos) << mass.err;
}

TEST(MinimumTrust, TheRunIsTheEclipseWithItsMargins) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kStars);
  const CliRun run = RunCli(folder.Path(), Predict({"--format", "json", "-q", "--duration", "2", "--baseline", "30",
                                                    "--sigma-window", "2"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json hand = EventAt(nlohmann::json::parse(run.out), "Hand Test", 10000);
  // Mid-eclipse 2027-01-12 00:00 UT: the eclipse 23:00 to 01:00, the run
  // 2 x 14.47 + 30 = 58.9 minutes wider on each side.
  EXPECT_EQ(hand["eclipse"]["start_utc"], "2027-01-11T23:00:00Z");
  EXPECT_EQ(hand["eclipse"]["end_utc"], "2027-01-12T01:00:00Z");
  // The exact margin is 2 x 14.4718 + 30 = 58.9436 minutes, or 58 min 56.6 s. Taken from 23:00:00
  // it gives 22:01:03.4 and added to 01:00:00 it gives 01:58:56.6, which round to the seconds
  // expected here.
  EXPECT_EQ(hand["trust"]["run_start_utc"], "2027-01-11T22:01:03Z");
  EXPECT_EQ(hand["trust"]["run_end_utc"], "2027-01-12T01:58:57Z");

  const CliRun ics = RunCli(folder.Path(), Predict({"--format", "ics", "-q", "--baseline", "45"}));
  ASSERT_EQ(ics.status, 0) << ics.err;
  // 45 minutes either side of midnight UT. The star's own sigma of 14.5 minutes adds nothing here,
  // since --sigma-window is not given.
  EXPECT_NE(ics.out.find("DTSTART:20270111T231500Z\r\nDTEND:20270112T004500Z"), std::string::npos)
      << "without a duration the run is the baseline either side";

  const CliRun bad = RunCli(folder.Path(), Predict({"--sigma-window", "11"}));
  EXPECT_EQ(bad.status, 64);
  EXPECT_EQ(bad.err, "dravonelle: --sigma-window 11: use a number of sigmas from 0 to 10 (e.g. 2)\n");
  EXPECT_EQ(RunCli(folder.Path(), Predict({"--baseline", "-5"})).status, 64);
}

}  // namespace
}  // namespace dravo
