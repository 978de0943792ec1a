// The command line's progress line on a terminal through a long run: the
// stages after the search are told as well (the Moon, the nights), and
// Ctrl-C in one of them ends the run at once with its line, nothing
// written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/e2e_helpers.h"

namespace dravo::test {
namespace {

TEST(CommandLineProgress, EveryLongStageIsToldAndCtrlCEndsIt) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("data/DravoLst.csv")));
  // Ten years of nights from the year 1000: most of a minute of dark spans
  // after the search and the Moon, on one thread so that each stage lasts.
  // The Moon's stage may last less than a look at the screen: that it was
  // told is read from all the program wrote.
  PtyOptions options;
  options.workingDirectory = folder.Path();
  PtySession s({DravonelleBinary(), "predict", "--no-settings", "--date", "1000-01-01", "--nights", "3650",
                "-j", "1", "--format", "json", "--output", "out.json"},
               options);
  // (Generous deadlines: the sanitizers' build searches many times slower.)
  const auto told = [&](const char* text) { return s.Output().find(text) != std::string::npos; };
  ASSERT_TRUE(WaitUntil(s, [&] { return told("The Moon at each minimum..."); }, 6 * kStep)) << s.ScreenDump();
  ASSERT_TRUE(s.WaitForText("The nights' dark hours...", 3 * kStep)) << s.ScreenDump();
  const int row = LastRowWith(s, "The nights' dark hours...");
  const std::string first = s.RowText(row);
  ASSERT_TRUE(WaitUntil(s, [&] { return s.RowText(row) != first; })) << "the count moves on";

  s.SendKeys("\x03");
  EXPECT_EQ(s.WaitExit(kStep), 130);
  EXPECT_TRUE(s.ScreenContains("dravonelle: stopped (Ctrl-C); nothing was written")) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("The nights' dark hours...")) << "the line is erased";
  EXPECT_EQ(access((folder / "out.json").c_str(), F_OK), -1);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"DravoLst.csv"});
}

}  // namespace
}  // namespace dravo::test
