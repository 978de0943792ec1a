// `dravonelle fit` end to end: timings made from known elements give a
// catalogue that `predict --catalogue` turns into exactly the fitted
// elements' minima; the report names outliers and refused timings; the
// diagram comes in every format; failures give their status.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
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

// Two stars' current elements, barycentric; the truth is 4 minutes and
// 0.2 s a cycle away from them.
const char* const kCatalogue =
    "name,ra,dec,bjd0,period\n"
    "AB Test,03 08 10.1,+40 57 20,2455528.105,2.867326\n"
    "CD Test,20 10 00.0,+30 00 00,2455000.300,0.5123456\n";
// Held as days less 2400000, so the catalogue's 2455528.105 becomes 55528.105; 4 minutes add
// 0.002778 d. Anything compared with it must have had the same 2400000 taken off.
constexpr double kTruthEpoch = 55528.105 + 4.0 / 1440;
constexpr double kTruthPeriod = 2.867326 + 0.2 / 86400;

// Timings of AB Test from the truth with noise of their errors (BJD_TDB),
// one 40 minutes off (data row 8), and one of CD Test.
std::string Timings() {
  // The fixed seed gives the same timings on every run with one standard library. The
  // distributions' algorithms are left to the library, so another one may draw other values from
  // the same seed.
  std::mt19937 random(1234);
  // The range keeps the truth close to the current elements: at cycle 900 the period's 0.2 s has
  // grown to 180 s, which with the 4 minutes makes 7 minutes, far below the quarter period at
  // which a timing is refused.
  std::uniform_int_distribution<int> cycles(-600, 900);
  std::string csv = "star,time,type,scale,sigma (min)\n";
  for (int k = 0; k < 24; ++k) {
    // Every third timing is a secondary minimum, half a cycle after the primary.
    const double half = k % 3 == 2 ? 0.5 : 0.0;
    const double e = cycles(random) + half;
    // Runs 0.5, 0.6 ... 0.9 minutes, so the one decimal written to the row is the very error the
    // noise was drawn with.
    const double sigmaMinutes = 0.5 + 0.1 * (k % 5);
    std::normal_distribution<double> noise(0, sigmaMinutes / 1440);
    double t = kTruthEpoch + kTruthPeriod * e + noise(random);
    // The error here is 0.7 minutes (7 % 5 is 2), so 40 minutes is some 57 errors: plainly an
    // outlier. It is still only 0.028 d, within a quarter period, so the timing gets its cycle and
    // is not refused.
    if (k == 7) t += 40.0 / 1440;
    char row[128];
    // Puts back the 2400000 to write a full Julian date. Six decimals are steps of about 0.09 s,
    // small beside the least error of 30 s.
    std::snprintf(row, sizeof row, "AB Test,%.6f,%s,BJD,%.1f\n", t + 2400000, half != 0 ? "II" : "I", sigmaMinutes);
    csv += row;
  }
  // The sigma field is empty here, so the fit also meets timings without an error of their own.
  csv += "CD Test,2455000.300,I,BJD,\nCD Test,2455102.7691,I,BJD,\nCD Test,2455204.7382,I,BJD,\n";
  return csv;
}

// The epoch is in days less 2400000, like kTruthEpoch; the period and both errors are in days.
struct Fitted {
  double epoch = 0, period = 0, sigmaEpoch = 0, sigmaPeriod = 0;
};

// The first data row of the fitted catalogue.
Fitted FirstRow(const std::string& csv) {
  std::istringstream in(csv);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  // The file's lines end in CR LF and getline takes off only the LF, hence the \r in the expected
  // header.
  EXPECT_EQ(header, "name,ra_h,dec_deg,bjd0,period,e_t0,e_P,n,rms_min\r");
  std::vector<std::string> fields;
  std::stringstream split(row);
  // A plain split at commas that knows nothing of quotes: it works because the star's name holds
  // no comma, and it leaves the quotes on the name.
  for (std::string f; std::getline(split, f, ',');) fields.push_back(f);
  EXPECT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[0], "\"AB Test\"");
  return {std::stod(fields[3]) - 2400000, std::stod(fields[4]), std::stod(fields[5]), std::stod(fields[6])};
}

TEST(FitCommand, TheCatalogueItWritesPredictsTheFittedMinima) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kCatalogue);
  WriteFile(folder.Path() + "/timings.csv", Timings());
  const CliRun fit = RunCli(folder.Path(), {"fit", "timings.csv", "--catalogue", "stars.csv", "--format", "csv", "-o", "new.csv"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  const Fitted f = FirstRow(ReadFile(folder.Path() + "/new.csv"));
  // Within three of their errors of the truth at the new epoch's cycle.
  const double cycle = std::round((f.epoch - kTruthEpoch) / kTruthPeriod);
  // The fitted epoch may lie on another cycle than the catalogue's, so the truth is first carried
  // there by a whole number of cycles.
  EXPECT_LT(std::fabs(f.epoch - (kTruthEpoch + kTruthPeriod * cycle)), 3 * f.sigmaEpoch);
  EXPECT_LT(std::fabs(f.period - kTruthPeriod), 3 * f.sigmaPeriod);
  // Without this bound a fit with hugely overstated errors would pass the two checks above.
  EXPECT_LT(f.sigmaEpoch, 0.5 / 1440);

  // The elements are given as BJD because the timings were. The star and Sun limits of 0 and the
  // secondaries let many minima through, so that the check below has enough to work on.
  const CliRun predict = RunCli(folder.Path(), {"predict", "--catalogue", "new.csv", "--elements", "bjd", "--no-settings",
                                                "--date", "2027-01-04", "--nights", "60", "--secondary", "--min-star", "0",
                                                "--max-sun", "0", "--format", "json", "-q"});
  ASSERT_EQ(predict.status, 0) << predict.err;
  const nlohmann::json json = nlohmann::json::parse(predict.out);
  int seen = 0;
  for (const nlohmann::json& event : json["events"]) {
    // The fitted catalogue can hold CD Test too, whose elements are not in f.
    if (event["star"] != "AB Test") continue;
    const double time = event["elements_reduced_jd"].get<double>();
    const double e = (time - f.epoch) / f.period;
    // Finds the nearest cycle the type allows: whole for a primary, half for a secondary. For a
    // secondary at e = 12.49, round(11.99) + 0.5 gives 12.5.
    const double whole = event["type"] == "I" ? std::round(e) : std::round(e - 0.5) + 0.5;
    // The tolerance is under a millisecond. It can be so tight because f was read from the same
    // printed digits that predict read.
    EXPECT_NEAR(time, f.epoch + f.period * whole, 1e-8);
    ++seen;
  }
  // Guards against a loop that passes because it met no event.
  EXPECT_GT(seen, 5);
}

TEST(FitCommand, AQuadraticCataloguePredictsTheFittedQuadraticMinima) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kCatalogue);
  WriteFile(folder.Path() + "/timings.csv", Timings());
  const CliRun fit = RunCli(folder.Path(), {"fit", "timings.csv", "--catalogue", "stars.csv", "--quadratic", "--format",
                                            "csv", "-o", "new.csv"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  std::istringstream in(ReadFile(folder.Path() + "/new.csv"));
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header, "name,ra_h,dec_deg,bjd0,period,e_t0,e_P,q,e_q,n,rms_min\r");
  std::vector<std::string> f;
  std::stringstream split(row);
  for (std::string field; std::getline(split, field, ',');) f.push_back(field);
  // Must stop the test here, as the fields are indexed below. The quadratic fit adds q and its
  // error after e_P, which makes eleven columns and puts q at index 7.
  ASSERT_EQ(f.size(), 11u);
  const double epoch = std::stod(f[3]) - 2400000, period = std::stod(f[4]), q = std::stod(f[7]);
  const CliRun predict = RunCli(folder.Path(), {"predict", "--catalogue", "new.csv", "--elements", "bjd", "--no-settings",
                                                "--date", "2027-01-04", "--nights", "60", "--secondary", "--min-star",
                                                "0", "--max-sun", "0", "--format", "json", "-q"});
  ASSERT_EQ(predict.status, 0) << predict.err;
  int seen = 0;
  const nlohmann::json json = nlohmann::json::parse(predict.out);
  for (const nlohmann::json& event : json["events"]) {
    if (event["star"] != "AB Test") continue;
    // T = T0 + P E + Q E^2, E counted from the new epoch (E + 1/2 for a secondary).
    const double e = event["trust"]["epoch_cycles"].get<double>();
    EXPECT_NEAR(event["elements_reduced_jd"].get<double>(), epoch + period * e + q * e * e, 1e-8);
    ++seen;
  }
  EXPECT_GT(seen, 2);
}

TEST(FitCommand, TheReportNamesOutliersAndRefusedTimings) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kCatalogue);
  WriteFile(folder.Path() + "/timings.csv",
            Timings() + "AB Test,2458998.716,I,BJD,\nEF Test,2459000.1,I,BJD,\nAB Test,2459000.1,III,BJD,\n");
  const CliRun run = RunCli(folder.Path(), {"fit", "timings.csv", "--catalogue", "stars.csv"});
  // Refused timings alone do not fail the run; they are told on standard error.
  ASSERT_EQ(run.status, 0) << run.err;
  // 24 of AB Test and 3 of CD Test: the three rows added here are refused and not counted, while
  // the outlier stays in its star's 24. The added ones are data rows 28 to 30, each one line
  // further down for the header.
  EXPECT_NE(run.out.find("Linear elements from 27 timings of 2 stars, on BJD_TDB"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("AB Test: 24 timings"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  outlier    row 8 (line 9): BJD_TDB"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CD Test: 3 timings"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("timings.csv row 30 (line 31), column \"type\": \"III\" is not a minimum type (I or II)"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("timings.csv row 29 (line 30): \"EF Test\" is not a star of stars.csv"), std::string::npos);
  // The timing is 3470.611 d after the catalogue's epoch: 1210 periods make 3469.464 d, leaving
  // 1.147 d, more than 2.867326 / 4 = 0.7168 d.
  EXPECT_NE(run.err.find("timings.csv row 28 (line 29): AB Test I is 1.14"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("more than a quarter period (0.7168 d) by the current elements: its cycle cannot be counted"),
            std::string::npos);

  const CliRun strict = RunCli(folder.Path(), {"fit", "timings.csv", "--catalogue", "stars.csv", "--strict"});
  // With --strict the same refusals end the run as a data error, and no report is written.
  EXPECT_EQ(strict.status, 65);
  EXPECT_EQ(strict.out, "");
}

TEST(FitCommand, TheDiagramInEveryFormat) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kCatalogue);
  WriteFile(folder.Path() + "/timings.csv", Timings());
  // Only the opening bytes that mark each format are compared, not the drawing.
  const std::pair<const char*, std::string> formats[] = {
      {"svg", "<?xml"}, {"png", "\x89PNG\r\n\x1A\n"}, {"pdf", "%PDF-"}};
  for (const auto& [format, start] : formats) {
    SCOPED_TRACE(format);
    const CliRun run = RunCli(folder.Path(), {"fit", "timings.csv", "--catalogue", "stars.csv", "--quadratic",
                                              "--format", format});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, start.size()), start);
  }
}

TEST(FitCommand, FailuresGiveTheirStatus) {
  TempFolder folder;
  WriteFile(folder.Path() + "/stars.csv", kCatalogue);
  // A single timing, too few for a fit, under a shorter header: the column name bjd stands for
  // both time and scale.
  WriteFile(folder.Path() + "/one.csv", "star,bjd,type\nAB Test,2455528.105,I\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // The statuses are those of sysexits.h: 64 usage, 65 data, 66 input that cannot be opened, 73
  // output that cannot be created. one.csv by itself gives 65, so the cases expecting 64 or 73
  // also show that options and output are checked before the fit is refused.
  const Case cases[] = {
      {{"fit", "missing.csv", "--catalogue", "stars.csv"}, 66, "dravonelle: missing.csv cannot be opened: No such file"},
      {{"fit", "one.csv", "--catalogue", "stars.csv"}, 65, "dravonelle: AB Test: 1 timing; a linear fit needs 2, not fitted"},
      {{"fit", "one.csv", "--catalogue", "stars.csv", "--stars", "x"}, 64, "dravonelle: --stars and --catalogue"},
      {{"fit", "one.csv", "--catalogue", "stars.csv", "--format", "ics"}, 64,
       "dravonelle: --format ics: use report, csv, svg, pdf or png\n"},
      {{"fit", "one.csv", "--catalogue", "stars.csv", "--clip", "-1"}, 64, "dravonelle: --clip -1: use a number of errors"},
      {{"fit", "one.csv", "--catalogue", "stars.csv", "--elements", "tdb"}, 64, "dravonelle: --elements tdb: use jd"},
      {{"fit", "one.csv", "--catalogue", "stars.csv", "-o", "stars.csv"}, 73,
       "dravonelle: --output stars.csv is the catalogue it would replace; nothing was written\n"},
      {{"fit", "one.csv", "--catalogue", "nothere.csv"}, 66, "dravonelle: nothere.csv cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const CliRun run = RunCli(folder.Path(), c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // rfind from position 0 matches only at the start, so the message must be the first thing on
    // standard error.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
  }
}

}  // namespace
}  // namespace dravo
