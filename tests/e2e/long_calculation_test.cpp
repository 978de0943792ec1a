// A long calculation in the real program: after half a second a status row
// below the parameter rows says how far the search is, a few times a
// second, and Esc stops it; the parameter screen comes back with every
// answer kept.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_helpers.h"

namespace dravo::test {
namespace {

// 300 stars of period 0.0001 days: some 7,300,000 candidates each over a
// year, many seconds of search in any build. Their declinations pass near
// the zenith of the built-in site, so none is skipped as never high enough.
std::string SlowStarFile() {
  std::string bytes = "Slow stars\r\nName, RA, Dec, Epoch, Period\r\n";
  for (int k = 0; k < 300; ++k) {
    bytes += "S" + std::to_string(k) + "," + std::to_string(k % 24) + ".3," + std::to_string(50 + k % 8) +
             ".2,61000.5,0.0001\r\n";
  }
  return bytes;
}

TEST(LongCalculation, StatusRowShowsProgressAndEscStopsWithTheAnswersKept) {
  TempFolder folder;
  folder.WriteFile("SLOW.csv", SlowStarFile());
  auto session = StartPastIntro(folder);
  PtySession& s = *session;
  AnswerFields(s, {"", "", "", "", "", "", "365", "", "85"});
  AnswerFileName(s, "slow");
  AnswerSecMinAndConfirm(s, "n", "y");

  // The status row: the row under the confirmation, in the parameter
  // screen's colours, and its count goes up.
  ASSERT_TRUE(s.WaitForText("Searching... ", kStep)) << s.ScreenDump();
  const int confirmation = LastRowWith(s, "ARE ALL THE DATA OK ? (Y/n)");
  const int status = LastRowWith(s, "Searching... ");
  EXPECT_EQ(status, confirmation + 1) << s.ScreenDump();
  EXPECT_NE(s.RowText(status).find(" of 300 stars, "), std::string::npos) << s.RowText(status);
  EXPECT_EQ(s.CellColors(status, 1).fg, kWhiteColor);
  EXPECT_EQ(s.CellColors(status, 1).bg, kBlueColor);
  const std::string first = s.RowText(status);
  ASSERT_TRUE(WaitUntil(s, [&] { return s.RowText(status) != first; })) << "the count moves on";
  EXPECT_TRUE(s.ScreenContains("LONGITUDE?")) << "the parameter rows stay";

  s.SendKey(PtySession::Key::Escape);
  ASSERT_TRUE(s.WaitForText("CALCULATION STOPPED.", 5s)) << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("Searching... ")) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys(" ");

  // A fresh parameter screen offering what was typed: 365 nights, MinStar
  // 85, the slow file.
  ASSERT_TRUE(WaitUntil(s, [&] { return LastRowWith(s, "LONGITUDE?") == 5 && !s.ScreenContains("STOPPED"); }))
      << s.ScreenDump();
  AnswerFields(s, {});
  ASSERT_TRUE(s.WaitForText("FILENAME OF STAR DATA?", kStep));
  s.WaitForQuiet(200ms, kStep);
  EXPECT_NE(s.RowText(11).find("365"), std::string::npos) << s.ScreenDump();
  EXPECT_NE(s.RowText(13).find("85"), std::string::npos) << s.ScreenDump();
  EXPECT_NE(s.RowText(14).find("SLOW.csv"), std::string::npos) << s.ScreenDump();

  s.SendKeys("\x03");
  EXPECT_EQ(s.WaitExit(kStep), 130);
  EXPECT_TRUE(s.TerminalRestored());
}

}  // namespace
}  // namespace dravo::test
