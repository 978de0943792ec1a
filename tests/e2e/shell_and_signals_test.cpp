// The shell escape and the ways out of the real program in a
// pseudo-terminal: "S" hands the terminal to the shell and the parameter
// screen comes back with the answers kept; Ctrl-C at a prompt and SIGTERM
// while the listing waits end the program with the terminal restored and
// the settings file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/e2e_helpers.h"

namespace dravo::test {
namespace {

const std::string kOldSettings =
    SettingsBytes({"122.50515", "53.45289", "7", "7", "-10", "30", "DravoLst.csv", "N"});

TEST(ShellEscape, ShellRunsInTheWorkingFolderAndTheParameterScreenComesBack) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  auto session = StartPastIntro(folder, {{"SHELL", "/bin/sh"}});
  PtySession& s = *session;
  AnswerFields(s, {"", "50.3"});
  AnswerFileName(s, "s");
  ASSERT_TRUE(WaitUntil(s, [&] { return !s.AlternateScreen(); })) << "the shell has the normal screen";
  s.WaitForQuiet(300ms, kStep);
  s.SendKeys("echo hi > shell_was_here\r");
  const std::string mark = folder.Path() + "/shell_was_here";
  ASSERT_TRUE(WaitUntil(s, [&] { return std::filesystem::exists(mark); })) << s.ScreenDump();
  s.SendKeys("exit\r");
  ASSERT_TRUE(WaitUntil(s, [&] { return s.AlternateScreen() && LastRowWith(s, "LONGITUDE?") == 5; }))
      << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  EXPECT_EQ(folder.ReadFile("shell_was_here"), "hi\n");
  EXPECT_FALSE(s.ScreenContains("FILENAME")) << "a fresh parameter screen\n" << s.ScreenDump();
  EXPECT_EQ(s.CellColors(5, 1).fg, kWhiteColor);
  EXPECT_EQ(s.CellColors(5, 1).bg, kBlueColor);
  s.SendKeys("\r");
  ASSERT_TRUE(WaitUntil(s, [&] { return s.RowText(6).find("LATITUDE?") != std::string::npos; })) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  EXPECT_EQ(s.RowText(6).substr(49, 4), "50.3") << "the latitude typed before the shell\n" << s.ScreenDump();

  s.SendKeys("\x03");
  EXPECT_EQ(s.WaitExit(kStep), 130);
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
}

// A shell that cannot start is told with its path and the reason; a bare
// name is found on PATH; a relative path is refused rather than run from
// the working folder.
TEST(ShellEscape, ShellsThatCannotStartAreToldAndBareNamesAreFoundOnPath) {
  struct Case {
    const char* shell;
    const char* detail;  // "" when the shell starts
  };
  const Case cases[] = {
      {"/nonexistent/sh", "/nonexistent/sh: No such file or directory"},
      {"./sh", "SHELL=./sh is a relative path"},
      {"no-such-shell-here", "no-such-shell-here: not found in the folders of PATH"},
      {"sh", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    TempFolder folder;
    folder.WriteFile("sh", "#!/bin/sh\necho planted > planted_ran\n");
    chmod((folder.Path() + "/sh").c_str(), 0755);
    auto session = StartPastIntro(folder, {{"SHELL", c.shell}});
    PtySession& s = *session;
    AnswerFields(s, {});
    AnswerFileName(s, "s");
    if (*c.detail != '\0') {
      ASSERT_TRUE(s.WaitForText("SHELL NOT STARTED.", kStep)) << s.ScreenDump();
      s.WaitForQuiet(200ms, kStep);
      const int row = LastRowWith(s, "SHELL NOT STARTED.");
      EXPECT_EQ(s.CellColors(row, 1), (CellColor{kLightRedColor, kBlackColor, s.CellColors(row, 1).bold}));
      EXPECT_TRUE(s.ScreenContains(c.detail)) << s.ScreenDump();
      s.SendKeys(" ");
      ASSERT_TRUE(WaitUntil(s, [&] { return LastRowWith(s, "FILENAME OF STAR DATA?") > row; })) << s.ScreenDump();
    } else {
      ASSERT_TRUE(WaitUntil(s, [&] { return !s.AlternateScreen(); })) << "the shell has the normal screen";
      s.WaitForQuiet(300ms, kStep);
      s.SendKeys("exit\r");
      ASSERT_TRUE(WaitUntil(s, [&] { return s.AlternateScreen() && LastRowWith(s, "LONGITUDE?") == 5; }))
          << s.ScreenDump();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/planted_ran")) << "the working folder's sh ran";
    s.SendKeys("\x03");
    EXPECT_EQ(s.WaitExit(kStep), 130);
  }
}

// SIGTERM while the shell runs: the shell gets it too (an interactive one
// that ignores it is killed after 2 s), and the program ends after it with
// the terminal restored.
TEST(WaysOut, SigtermWhileTheShellRunsEndsTheShellAndTheProgram) {
  TempFolder folder;
  folder.WriteFile("Dravo2.ini", kOldSettings);
  auto session = StartPastIntro(folder, {{"SHELL", "/bin/sh"}});
  PtySession& s = *session;
  AnswerFields(s, {});
  AnswerFileName(s, "s");
  ASSERT_TRUE(WaitUntil(s, [&] { return !s.AlternateScreen(); })) << "the shell has the normal screen";
  s.WaitForQuiet(300ms, kStep);
  s.SendKeys("echo $$ > shell_pid\r");
  const std::string pidFile = folder.Path() + "/shell_pid";
  ASSERT_TRUE(WaitUntil(s, [&] { return folder.ReadFile("shell_pid").find('\n') != std::string::npos; }));
  const pid_t shell = std::stoi(folder.ReadFile("shell_pid"));

  const auto sent = std::chrono::steady_clock::now();
  s.Kill(SIGTERM);
  EXPECT_EQ(s.WaitExit(kStep), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 10s);
  EXPECT_NE(kill(shell, 0), 0) << "the shell is gone";
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), kOldSettings);
}

TEST(WaysOut, CtrlCAtAPromptRestoresTheTerminalAndWritesNothing) {
  TempFolder folder;
  folder.WriteFile("Dravo2.ini", kOldSettings);
  auto session = StartPastIntro(folder);
  PtySession& s = *session;
  AnswerFields(s, {"", "", "12"});
  ASSERT_TRUE(s.WaitForText("YEAR?", kStep));
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys("19");  // half an answer
  s.SendKeys("\x03");
  EXPECT_EQ(s.WaitExit(kStep), 130);
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), kOldSettings);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"Dravo2.ini"});
}

TEST(WaysOut, SigtermWhileTheListingWaitsRestoresTheTerminalAndWritesNothing) {
  TempFolder folder;
  folder.WriteFile("Dravo2.ini", kOldSettings);
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  auto session = StartPastIntro(folder);
  PtySession& s = *session;
  AnswerFields(s, {});
  AnswerFileName(s, "");
  AnswerSecMinAndConfirm(s, "y", "y");
  ASSERT_TRUE(s.WaitForText("Press any key for more data", 60s)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  s.Kill(SIGTERM);
  EXPECT_EQ(s.WaitExit(kStep), 128 + SIGTERM);
  EXPECT_FALSE(s.AlternateScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"), kOldSettings);
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Dravo2.ini", "DravoLst.csv"}));
}

}  // namespace
}  // namespace dravo::test
