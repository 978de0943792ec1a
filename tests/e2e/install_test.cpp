// The program as installed: `cmake --install` into a prefix of the test's
// own, then the installed program started in an empty folder finds the
// installed star list, so Enter at every question lists real minima.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/e2e_helpers.h"

namespace dravo::test {
namespace {

// stat follows links, so a link to a regular file counts as one; a missing path and a folder both
// give false.
bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(Installed, FirstRunInAnEmptyFolderListsTheInstalledStars) {
  // The build tree to install from comes only from the environment; without it there is nothing to
  // install, so the test ends here.
  const char* build = std::getenv("DRAVO_BINARY_DIR");
  ASSERT_NE(build, nullptr);
  TempFolder prefix;
  // With empty input and folder arguments the command reads end of file at once and starts in the
  // test's own working directory. After 120 s it is killed and exitStatus is -1.
  const PlainRun install =
      RunWithoutTerminal({DRAVO_CMAKE_COMMAND, "--install", build, "--prefix", prefix.Path()}, {}, {}, 120s);
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;
  const std::string program = prefix.Path() + "/bin/dravonelle";
  ASSERT_TRUE(IsFile(program));
  ASSERT_TRUE(IsFile(prefix.Path() + "/share/dravonelle/DravoLst.csv"));
  EXPECT_TRUE(IsFile(prefix.Path() + "/share/man/man1/dravonelle.1"));

  TempFolder empty;
  TempFolder dataHome;  // the user's own data folder: empty
  PtyOptions options;
  options.workingDirectory = empty.Path();
  // With this and the working directory both empty, a star list found below has to come from some
  // other place, the installed one.
  options.environment["XDG_DATA_HOME"] = dataHome.Path();
  PtySession s({program}, options);
  ASSERT_TRUE(s.WaitForText("Press ANY KEY to continue.", kStep)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  s.SendKeys(" ");
  AnswerFields(s, {});
  AnswerFileName(s, "");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_TRUE(s.WaitForText("Dravonelle version 2.3", 60s)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  EXPECT_FALSE(s.ScreenContains("FILE NOT FOUND")) << s.ScreenDump();
  // 17 characters up to the name plus 12 for the name make the 29 compared.
  EXPECT_EQ(s.RowText(8).substr(0, 29), "Star data file:  DravoLst.csv") << "the name as typed\n" << s.ScreenDump();
  EXPECT_NE(s.RowText(12).find(" night ---"), std::string::npos) << s.ScreenDump();
  EXPECT_NE(s.RowText(13).find("   I"), std::string::npos) << "a minimum listed\n" << s.ScreenDump();

  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  s.SendKeys("n");
  ASSERT_TRUE(s.WaitForText("FINISHED!", kStep)) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  // Read after WaitExit, when the program can no longer be writing it.
  EXPECT_EQ(empty.ReadFile("Dravo2.ini"),
            SettingsBytes({"122.50515", "53.45289", "7", "7", "-10", "30", "DravoLst.csv", "N"}));
  EXPECT_EQ(FolderEntries(empty.Path()), (std::vector<std::string>{"Dravo2.ini"})) << "nothing copied here";
}

}  // namespace
}  // namespace dravo::test
