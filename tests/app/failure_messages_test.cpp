// The failure texts: the four file-check messages exactly, the two added
// kinds in the same form, and the wrapped messages of the other failures.

#include "app/failure_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app_test_support.h"

namespace dravo {
namespace {

// Checks the texts that failures put on the screen: the fixed rows for each kind of file check,
// the reasons added to some of them, and the wrapping of star file, printer, search, shell and
// settings messages. Each FileLookup is filled by hand, so no file or system call is involved.
// Full rows are compared exactly or against testing::Row, which pads with blanks to the screen
// width, while the test of the added reasons trims the padding first.
TEST(FileCheckMessage, FixedTextsByKind) {
  struct Case {
    FileCheck check;
    const char* first;
    const char* second;
    bool secondByWriteText;
  };
  // The blanks at the row ends belong to the expected text, as the rows are compared exactly. The
  // flag does not follow from the padding: a padded second row occurs with both true and false.
  const Case cases[] = {
      {FileCheck::DiskNotReady,
       "DISK NOT READY.  Either the drive door is open, or there is no disk             ",
       "in the drive.  Fix the problem and press any key to continue.                   ", true},
      {FileCheck::PathNotFound,
       "PATH NOT FOUND.  The directory name was mistyped or did not exist.              ",
       "Press any key to continue.", true},
      {FileCheck::BadFileName,
       "BAD FILE NAME.  You have typed a filename using illegal characters.          ",
       "Use A-Z, 0-9 or _.  Press any key to try again.", true},
      {FileCheck::FileNotFound,
       "FILE NOT FOUND.  Somehow the filename was screwed up - try the directory.       ",
       "Press any key to continue.                                                      ", false},
      {FileCheck::IsAFolder,
       "NOT A FILE.  The name is a folder; type the name of the star data file in it.   ",
       "Press any key to continue.                                                      ", false},
  };
  for (const Case& c : cases) {
    // All kinds share the checks below, so the trace tells which one failed.
    SCOPED_TRACE(c.first);
    FileLookup lookup;
    lookup.check = c.check;
    const std::optional<FailureMessage> message = FileCheckMessage(lookup);
    // ASSERT rather than EXPECT: going on would dereference an empty optional, and the next check
    // guards the row indexes in the same way.
    ASSERT_TRUE(message);
    ASSERT_EQ(message->rows.size(), 2u);
    EXPECT_EQ(message->rows[0], c.first);
    EXPECT_EQ(message->rows[1], c.second);
    EXPECT_EQ(message->lastByWriteText, c.secondByWriteText);
  }
}

TEST(FileCheckMessage, NoMessageForAPassedCheck) {
  FileLookup lookup;
  lookup.check = FileCheck::Passed;
  EXPECT_FALSE(FileCheckMessage(lookup));
}

// A name that exists but cannot be read says why; a name too long keeps
// the BAD FILE NAME text and adds the reason.
TEST(FileCheckMessage, NotReadableAndNameTooLongGiveTheReason) {
  struct Case {
    FileCheck check;
    int systemError;
    const char* systemReason;
    const char* first;
    const char* second;
  };
  // EACCES, ELOOP and the case without an error number get wording of their own, while EROFS shows
  // its systemReason as the sentence. A name too long keeps the usual first row and gives its
  // reason in the second.
  const Case cases[] = {
      {FileCheck::OtherFailure, EACCES, "Permission denied", "FILE NOT READABLE.  No permission to read it.",
       "Press any key to continue."},
      {FileCheck::OtherFailure, 0, "Not a regular file",
       "FILE NOT READABLE.  It is not a regular file (a FIFO, socket or device).", "Press any key to continue."},
      {FileCheck::OtherFailure, ELOOP, "Too many levels of symbolic links",
       "FILE NOT READABLE.  Too many symbolic links on the way to it.", "Press any key to continue."},
      {FileCheck::OtherFailure, EROFS, "Read-only file system", "FILE NOT READABLE.  Read-only file system.",
       "Press any key to continue."},
      {FileCheck::BadFileName, ENAMETOOLONG, "File name too long",
       "BAD FILE NAME.  You have typed a filename using illegal characters.",
       "Name too long.  Use A-Z, 0-9 or _.  Press any key to try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    FileLookup lookup;
    lookup.check = c.check;
    lookup.systemError = c.systemError;
    lookup.systemReason = c.systemReason;
    const std::optional<FailureMessage> message = FileCheckMessage(lookup);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->rows.size(), 2u);
    // Cuts the trailing blanks so that only the wording counts. A row of blanks alone gives npos +
    // 1, which is 0, and so an empty text.
    EXPECT_EQ(message->rows[0].substr(0, message->rows[0].find_last_not_of(' ') + 1), c.first);
    EXPECT_EQ(message->rows[1].substr(0, message->rows[1].find_last_not_of(' ') + 1), c.second);
  }
  EXPECT_EQ(ShellMessage("/bin/nosh: No such file or directory").rows[0],
            testing::Row("SHELL NOT STARTED.  /bin/nosh: No such file or directory"));
}

TEST(FileCheckMessage, AmbiguousNameListsTheMatchesWhenTheyFit) {
  FileLookup lookup;
  lookup.check = FileCheck::AmbiguousCase;
  // For this kind systemReason carries the matching names, not a system error's text.
  lookup.systemReason = "stars.csv, STARS.csv";
  std::optional<FailureMessage> message = FileCheckMessage(lookup);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->rows[0], testing::Row("AMBIGUOUS NAME.  Several files differ from this name only "
                                           "in upper/lower case."));
  // With the 20 characters of names the row takes 77 of the 80 columns, so the list is shown.
  EXPECT_EQ(message->rows[1],
            testing::Row("Found: stars.csv, STARS.csv.  Rename all but one.  Press any key to "
                         "continue."));

  // These names take 122 characters, more than a row, so the list is left out whole and only the
  // advice remains.
  lookup.systemReason = std::string(60, 'x') + ", " + std::string(60, 'X');
  message = FileCheckMessage(lookup);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->rows[1],
            testing::Row("Rename all but one of them.  Press any key to continue."));
}

TEST(WrappedMessage, RowsFitTheScreen) {
  // Headline, two blanks and detail take 67 columns, so they share one row and the key prompt is
  // the second.
  const FailureMessage shortOne = StarFileMessage("Star file \"A.csv\", record 3 (line 5): Overflow");
  ASSERT_EQ(shortOne.rows.size(), 2u);
  EXPECT_EQ(shortOne.rows[0],
            testing::Row("STAR FILE NOT READ.  Star file \"A.csv\", record 3 (line 5): Overflow"));
  EXPECT_EQ(shortOne.rows[1], testing::Row("Press any key to continue."));
  EXPECT_FALSE(shortOne.lastByWriteText);

  // Two rows broken at a blank, then cut after a whole word with "..." when
  // even that is not enough; a control byte never reaches the screen.
  const std::string words = "word\rword ";
  std::string longText;
  // Forty times 10 characters is 400, well beyond two rows, which forces the cut. The '\r' must
  // turn into '?' and not count as a place to break.
  for (int i = 0; i < 40; ++i) longText += words;
  const FailureMessage longOne = PrinterMessage(longText);
  ASSERT_EQ(longOne.rows.size(), 3u);
  for (const std::string& row : longOne.rows) {
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.find('\r'), std::string::npos);
  }
  EXPECT_EQ(longOne.rows[0].substr(0, 23), "NOT PRINTED.  word?word");
  // Seven words take 69 columns and the dots bring them to 72; an eighth would need 82.
  EXPECT_EQ(longOne.rows[1], testing::Row("word?word word?word word?word word?word word?word word?word word?word..."));
  EXPECT_EQ(longOne.rows[2], testing::Row("Press any key to continue."));

  // A long reason of the printer's: whole words on both rows.
  const FailureMessage reason = PrinterMessage(
      "Printing failed: printer \"office\" refused the job (The printer or class is not accepting jobs "
      "because its operator has paused the queue for maintenance until further notice today).");
  ASSERT_EQ(reason.rows.size(), 3u);
  // This row ends at column 79, so "class" moves down whole.
  EXPECT_EQ(reason.rows[0],
            testing::Row("NOT PRINTED.  Printing failed: printer \"office\" refused the job (The printer or"));
  // The dots count towards the width: the row takes 76 columns, and "maintenance" with the dots
  // would pass 80.
  EXPECT_EQ(reason.rows[1], testing::Row("class is not accepting jobs because its operator has paused the queue for..."));

  // A detail that fits a row goes under the headline rather than broken.
  const std::string detail = "Star file \"DravoLst.csv\", record 12 (line 14): Input past end of file";
  // The detail has 69 characters: it fits a row of its own, but not after the headline, where 90
  // columns would be needed.
  const FailureMessage underneath = StarFileMessage(detail);
  ASSERT_EQ(underneath.rows.size(), 3u);
  EXPECT_EQ(underneath.rows[0], testing::Row("STAR FILE NOT READ."));
  EXPECT_EQ(underneath.rows[1], testing::Row(detail));

  // A word longer than a row is cut into rows.
  const FailureMessage oneWord = SearchMessage(std::string(200, 'z'));
  // With no blank to break at, the headline stands alone and the word is cut at 77 characters,
  // leaving three columns for the dots.
  ASSERT_EQ(oneWord.rows.size(), 3u);
  EXPECT_EQ(oneWord.rows[0], testing::Row("STAR NOT SEARCHED."));
  EXPECT_EQ(oneWord.rows[1].substr(77), "...");
}

TEST(WrappedMessage, SettingsFailureNamesTheFileAndTheReason) {
  // The file name and the reason are set into one sentence, which still fits beside the headline.
  const FailureMessage message = SettingsSaveMessage("Dravo2.ini", "Is a directory");
  ASSERT_EQ(message.rows.size(), 2u);
  EXPECT_EQ(message.rows[0],
            testing::Row("SETTINGS NOT SAVED.  Dravo2.ini could not be written: Is a directory."));
}

}  // namespace
}  // namespace dravo
