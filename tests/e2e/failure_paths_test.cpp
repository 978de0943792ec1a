// The failure paths of the real program in a pseudo-terminal: each shows
// its clear message in light red on black, waits for a key, and the run
// goes on with nothing the user typed lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/e2e_helpers.h"
#include "tests/support/silent_server.h"

namespace dravo::test {
namespace {

// Waits for a failure message starting with `headline`, checks its colours
// and that `detail` is shown, answers it with a key, and waits for what
// follows it (`next`, which must be written below the message).
void ExpectFailure(PtySession& s, const std::string& headline, const std::string& detail, const std::string& next) {
  ASSERT_TRUE(s.WaitForText(headline, 60s)) << s.ScreenDump();
  s.WaitForQuiet(300ms, kStep);
  const int row = LastRowWith(s, headline);
  EXPECT_EQ(s.CellColors(row, 1), (CellColor{kLightRedColor, kBlackColor, s.CellColors(row, 1).bold}))
      << headline << "\n" << s.ScreenDump();
  EXPECT_TRUE(s.ScreenContains(detail)) << "expected \"" << detail << "\"\n" << s.ScreenDump();
  s.SendKeys(" ");
  ASSERT_TRUE(WaitUntil(s, [&] { return LastRowWith(s, next) > LastRowWith(s, headline); }))
      << "after " << headline << "\n" << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
}

TEST(FailurePaths, StarFilesThatCannotBeUsedAreToldAndTheAnswersStay) {
  TempFolder folder;
  folder.WriteFile("Good.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  folder.WriteFile("EmptyEnd.csv", ReadBytes(SourceFile("tests/data/e2e/empty_line_at_end.csv")));
  folder.WriteFile("Zero.csv", ReadBytes(SourceFile("tests/data/e2e/period_zero.csv")));
  ASSERT_EQ(mkdir((folder.Path() + "/Folder.csv").c_str(), 0755), 0);

  auto session = StartPastIntro(folder);
  PtySession& s = *session;
  AnswerFields(s, {"", "", "", "", "", "", "3"});

  // A misspelt name: FILE NOT FOUND, then the prompt again with it as default.
  AnswerFileName(s, "goood");
  ExpectFailure(s, "FILE NOT FOUND.", "Press any key to continue.", "FILENAME OF STAR DATA?");
  EXPECT_NE(s.RowText(LastRowWith(s, "FILENAME OF STAR DATA?")).find("GOOOD.csv"), std::string::npos)
      << "the misspelt name is the default\n" << s.ScreenDump();

  // A folder where a file is wanted.
  s.SendKeys("folder\r");
  ExpectFailure(s, "NOT A FILE.", "folder", "FILENAME OF STAR DATA?");

  // An empty line after the last record: read failure, back to the
  // parameter screen with every answer kept.
  s.SendKeys("emptyend.csv\r");
  AnswerSecMinAndConfirm(s, "n", "y");
  ExpectFailure(s, "STAR FILE NOT READ.", "Input past end of file", "LONGITUDE?");
  EXPECT_EQ(LastRowWith(s, "LONGITUDE?"), 5) << "a fresh parameter screen\n" << s.ScreenDump();
  AnswerFields(s, {});
  ASSERT_TRUE(s.WaitForText("FILENAME OF STAR DATA?", kStep));
  s.WaitForQuiet(200ms, kStep);
  EXPECT_EQ(s.RowText(11).substr(32, 2), "3 ") << "the Numdays typed before\n" << s.ScreenDump();
  EXPECT_NE(s.RowText(14).find("EMPTYEND.CSV"), std::string::npos) << s.ScreenDump();

  // A star with period 0: named, no division.
  s.SendKeys("zero.csv\r");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ExpectFailure(s, "STAR NOT SEARCHED.", "Zero Period", "LONGITUDE?");

  // And the good file still works afterwards.
  AnswerFields(s, {});
  AnswerFileName(s, "good.csv");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenContains(" night ---")) << s.ScreenDump();
  s.SendKeys("n");
  ASSERT_TRUE(s.WaitForText("FINISHED!", kStep)) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"),
            SettingsBytes({"122.50515", "53.45289", "7", "3", "-10", "30", "GOOD.CSV", "N"}));
}

// A print server that takes the connection and never answers: the answer
// and "Printing..." show at once, the wait ends within seconds, and the
// message names the real cause.
TEST(FailurePaths, SilentPrintServerShowsPrintingThenNamesTheCause) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  testing::SilentServer silent(folder.Path());
  ASSERT_TRUE(silent.Listening()) << silent.Path();

  auto session = StartPastIntro(folder, {{"CUPS_SERVER", silent.Path()}});
  PtySession& s = *session;
  AnswerFields(s, {"", "", "", "", "", "", "1"});
  AnswerFileName(s, "");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  const int question = LastRowWith(s, "PRINT RESULTS? (Y/n)");
  const auto start = std::chrono::steady_clock::now();
  s.SendKeys("y");
  ASSERT_TRUE(s.WaitForText("Printing...", 2s)) << "shown at once\n" << s.ScreenDump();
  EXPECT_EQ(s.RowText(question).substr(0, 22), "PRINT RESULTS? (Y/n) Y") << s.ScreenDump();
  EXPECT_EQ(LastRowWith(s, "Printing..."), question + 1);

  ExpectFailure(s, "NOT PRINTED.", "no answer from the CUPS server at", "FINISHED!");
  EXPECT_TRUE(s.ScreenContains(silent.Path() + " within 5 seconds.")) << s.ScreenDump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
  EXPECT_FALSE(s.ScreenContains("Printing...")) << "the note goes with the wait\n" << s.ScreenDump();
  EXPECT_FALSE(s.ScreenContains("default printer")) << s.ScreenDump();
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);
}

// Names that exist but cannot be read, and a name too long: each says why
// and the prompt comes back. A name with a letter beyond ASCII, typed as
// the keyboard gives it, finds its file.
TEST(FailurePaths, NamesThatCannotBeReadSayWhyAndNamesBeyondAsciiAreFound) {
  TempFolder folder;
  folder.WriteFile("\xC3\xA9toiles.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  ASSERT_EQ(mkfifo((folder.Path() + "/PIPE.csv").c_str(), 0600), 0);
  ASSERT_EQ(symlink("LOOPB.csv", (folder.Path() + "/LOOPA.csv").c_str()), 0);
  ASSERT_EQ(symlink("LOOPA.csv", (folder.Path() + "/LOOPB.csv").c_str()), 0);

  auto session = StartPastIntro(folder);
  PtySession& s = *session;
  AnswerFields(s, {"", "", "", "", "", "", "3"});
  AnswerFileName(s, "pipe");
  ExpectFailure(s, "FILE NOT READABLE.", "It is not a regular file", "FILENAME OF STAR DATA?");
  s.SendKeys("loopa\r");
  ExpectFailure(s, "FILE NOT READABLE.", "Too many symbolic links", "FILENAME OF STAR DATA?");
  s.SendKeys(std::string(300, 'n') + "\r");
  ExpectFailure(s, "BAD FILE NAME.", "Name too long.  Use A-Z, 0-9 or _.", "FILENAME OF STAR DATA?");

  s.SendKeys("\xC3\xA9toiles\r");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  EXPECT_TRUE(s.ScreenContains(" night ---")) << s.ScreenDump();
  s.SendKeys("n");
  ASSERT_TRUE(s.WaitForText("FINISHED!", kStep)) << s.ScreenDump();
  s.WaitForQuiet(200ms, kStep);
  s.SendKeys("n");
  EXPECT_EQ(s.WaitExit(kStep), 0) << s.ScreenDump();
  EXPECT_EQ(folder.ReadFile("Dravo2.ini"),
            SettingsBytes({"122.50515", "53.45289", "7", "3", "-10", "30", "\x82TOILES.csv", "N"}))
      << "saved as typed, in code page 437";
}

TEST(FailurePaths, NoPrinterAndNoWritableSettingsFileAreToldAndTheRunGoesOn) {
  TempFolder folder;
  folder.WriteFile("DravoLst.csv", ReadBytes(SourceFile("tests/data/e2e/small.csv")));
  // Permissions stop nothing for root: a folder takes the settings file's name.
  ASSERT_EQ(mkdir((folder.Path() + "/Dravo2.ini").c_str(), 0755), 0);

  auto session = StartPastIntro(folder, {{"CUPS_SERVER", folder.Path() + "/no-cups-here.sock"}});
  PtySession& s = *session;
  AnswerFields(s, {"", "", "", "", "", "", "1"});
  AnswerFileName(s, "");
  AnswerSecMinAndConfirm(s, "\r", "\r");
  ASSERT_GE(PageToPrintQuestion(s), 0) << s.ScreenDump();
  s.SendKeys("\r");  // Enter prints
  ExpectFailure(s, "NOT PRINTED.", "no-cups-here.sock", "SETTINGS NOT SAVED.");
  ExpectFailure(s, "SETTINGS NOT SAVED.", "Dravo2.ini", "FINISHED!");

  // Another calculation still works, and the end is normal.
  s.SendKeys("y");
  AnswerFields(s, {});
  ASSERT_TRUE(s.WaitForText("FILENAME OF STAR DATA?", kStep));
  s.WaitForQuiet(200ms, kStep);
  EXPECT_EQ(s.RowText(11).substr(32, 2), "1 ") << "the answers kept\n" << s.ScreenDump();
  s.SendKeys("\r");
  AnswerSecMinAndConfirm(s, "\r", "n");
  ASSERT_TRUE(WaitUntil(s, [&] { return LastRowWith(s, "LONGITUDE?") == 5 && !s.ScreenContains("ARE ALL"); }))
      << "N at the confirmation: the parameter screen again\n" << s.ScreenDump();
  s.SendKeys("\x03");
  EXPECT_EQ(s.WaitExit(kStep), 130);
  EXPECT_TRUE(s.TerminalRestored()) << Restoration(s);

  struct stat info {};
  ASSERT_EQ(stat((folder.Path() + "/Dravo2.ini").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode)) << "the folder in the way is untouched";
  EXPECT_EQ(FolderEntries(folder.Path() + "/Dravo2.ini"), std::vector<std::string>{});
  EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"Dravo2.ini", "DravoLst.csv"}))
      << "no temporary file left behind";
}

}  // namespace
}  // namespace dravo::test
