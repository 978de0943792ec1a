// The charts and the HTML page from the command line: a long PNG chart
// written as several images beside the one named, the altitude curves on
// request, the page in one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"

namespace dravo {
namespace {

using testing::CliRun;
using testing::RunCli;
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

}  // namespace
}  // namespace dravo
