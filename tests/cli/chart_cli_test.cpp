// The charts and the HTML page from the command line: a long PNG chart
// written as several images beside the one named, the altitude curves on
// request, the page in one file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/source_tree.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::SourceDir;
using testing::TempFolder;

const char* const kOneStar = "One star\r\nName, RA, Dec, Epoch, Period\r\nAlgol,3.081013,40.57204,55528.105,2.867326\r\n";

TEST(ChartCommandLine, ALongPngChartIsSeveralImagesNeverARefusal) {
  TempFolder folder;
  folder.WriteFile("one.csv", kOneStar);
  const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "one.csv", "--date", "2026-01-01",
                                          "--nights", "500", "--duration", "9.6", "--format", "png", "-o",
                                          "year.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(folder.ReadFile("year.png").rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(folder.ReadFile("year-2.png").rfind("\x89PNG", 0), 0u);
  EXPECT_NE(r.err.find("images: year.png to year-"), std::string::npos) << r.err;
  // To standard output: the images one after another.
  const CliRun out = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "one.csv", "--date",
                                            "2026-01-01", "--nights", "500", "--format", "png"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_NE(out.out.find("\x89PNG", 8), std::string::npos);
}

TEST(ChartCommandLine, AltitudeCurvesAndThePageOnRequest) {
  TempFolder folder;
  folder.WriteFile("one.csv", kOneStar);
  for (const char* format : {"svg", "pdf", "png", "html"}) {
    SCOPED_TRACE(format);
    const CliRun r = RunCli(folder.Path(), {"predict", "--no-settings", "--stars", "one.csv", "--date",
                                            "2026-12-22", "--nights", "30", "--duration", "9.6", "--altitude-curves",
                                            "--format", format, "-o", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(folder.ReadFile("out").size(), 1000u);
  }
  const std::string page = folder.ReadFile("out");
  EXPECT_EQ(page.find("http"), std::string::npos);
  EXPECT_NE(page.find("href=\"#min-"), std::string::npos);
  EXPECT_NE(page.find(">Algol</a>"), std::string::npos);
}

// Every minimum the CSV lists has its bar: on the first evening, on the
// night the clocks change, and on the evening the window ends in (dark by
// mid-afternoon in a polar winter).
TEST(ChartCommandLine, EveryListedMinimumHasItsBar) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", testing::ReadFile(SourceDir() + "/data/DravoLst.csv"));
  const std::vector<std::string> sites[] = {
      {"--zone", "Europe/Oslo", "--longitude", "-18.5726", "--latitude", "69.3858", "--date", "2026-12-10"},
      {"--zone", "Europe/Prague", "--longitude", "-14.25", "--latitude", "50.05", "--date", "2026-10-24"},
  };
  for (const std::vector<std::string>& site : sites) {
    SCOPED_TRACE(site[1]);
    std::vector<std::string> args{"predict", "--no-settings", "--nights", "3", "--duration", "2", "--secondary"};
    args.insert(args.end(), site.begin(), site.end());
    std::vector<std::string> csv = args;
    csv.insert(csv.end(), {"--format", "csv"});
    std::vector<std::string> svg = args;
    svg.insert(svg.end(), {"--format", "svg"});
    const CliRun rows = RunCli(folder.Path(), csv);
    const CliRun chart = RunCli(folder.Path(), svg);
    ASSERT_EQ(rows.status, 0) << rows.err;
    ASSERT_EQ(chart.status, 0) << chart.err;
    std::size_t listed = 0;
    for (char c : rows.out) listed += c == '\n' ? 1 : 0;
    std::size_t bars = 0;
    for (auto at = chart.out.find("<rect id=\"min-"); at != std::string::npos; at = chart.out.find("<rect id=\"min-", at + 1)) {
      ++bars;
    }
    EXPECT_GT(listed, 10u);
    EXPECT_EQ(bars, listed - 1) << "one bar for each row below the header";
  }
}

}  // namespace
}  // namespace dravo
