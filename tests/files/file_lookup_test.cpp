// The file check: case-insensitive resolution and the failure kinds.

#include "files/file_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Checks how a file name typed in the wrong case is resolved to a real path, and how each failure
// is sorted into a FileCheck kind. The fixture builds a small folder tree anew for each of its
// tests, and CheckFileForReading is run against it. ClassifyFileError is tested apart, on error
// numbers that are hard to provoke with real files. The last test covers the star-file search,
// which also depends on the working folder and on XDG_DATA_HOME.
class FileLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "stars.csv", "x");
    WriteFile(dir / "Both.csv", "x");
    // Differs from Both.csv in case only, so the tree needs a case-sensitive file system. On
    // another one this would overwrite the first file and the ambiguous case could not arise.
    WriteFile(dir / "BOTH.csv", "x");
    WriteFile(dir / "plain", "x");
    std::filesystem::create_directory(dir / "Data");
    WriteFile(dir / "Data/list.csv", "x");
    std::filesystem::create_directory(dir / "Folder.csv");
    // Opening a pipe for reading waits until a writer appears. A check that opened it would hang
    // the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0600), 0);
  }
  TempFolder dir;
};

TEST_F(FileLookupTest, Classification) {
  struct Case {
    std::string name;  // below the test folder
    FileCheck check;
    std::string path;  // resolved, below the test folder, when Passed
  };
  // A missing last component is FileNotFound, while a missing or unsuitable one before it is
  // PathNotFound. The slash after "stars.csv/" asks for a folder, so it falls in the second group.
  // The "." in the fourth name is kept in the resolved path. The long name has 304 bytes, above
  // the 255 that Linux file systems commonly allow.
  const Case cases[] = {
      {"stars.csv", FileCheck::Passed, "stars.csv"},
      {"STARS.CSV", FileCheck::Passed, "stars.csv"},         // upper-cased name, lower-case file
      {"DATA/LIST.CSV", FileCheck::Passed, "Data/list.csv"},  // every component
      {"data//./List.csv", FileCheck::Passed, "Data/./list.csv"},
      {"BOTH.csv", FileCheck::Passed, "BOTH.csv"},            // the exact name wins
      {"both.CSV", FileCheck::AmbiguousCase, ""},             // two variants, no exact one
      {"missing.csv", FileCheck::FileNotFound, ""},
      {"Data/missing.csv", FileCheck::FileNotFound, ""},
      {"nofolder/x.csv", FileCheck::PathNotFound, ""},
      {"plain/x.csv", FileCheck::PathNotFound, ""},  // a file where a folder should be
      {"stars.csv/", FileCheck::PathNotFound, ""},
      {"Folder.csv", FileCheck::IsAFolder, ""},
      {"FOLDER.CSV", FileCheck::IsAFolder, ""},
      {"DATA", FileCheck::IsAFolder, ""},
      {std::string(300, 'A') + ".csv", FileCheck::BadFileName, ""},  // longer than a name may be
      {"pipe.csv", FileCheck::OtherFailure, ""},                     // never opened, never waits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileLookup got = CheckFileForReading(dir / c.name);
    EXPECT_EQ(got.check, c.check) << got.systemReason;
    if (c.check == FileCheck::Passed) {
      EXPECT_EQ(got.path, dir / c.path);
    }
  }
}

TEST_F(FileLookupTest, ReasonsForTheUser) {
  // The variants come in byte order, capital O before small o, since a folder listing has no order
  // of its own to rely on.
  EXPECT_EQ(CheckFileForReading(dir / "both.CSV").systemReason, "BOTH.csv, Both.csv");
  EXPECT_EQ(CheckFileForReading(dir / "pipe.csv").systemReason, "Not a regular file");
  EXPECT_EQ(CheckFileForReading(dir / "missing.csv").systemReason, "No such file or directory");
  EXPECT_EQ(CheckFileForReading("").check, FileCheck::BadFileName);
  // The length is passed because the string would otherwise end at the zero byte. System calls
  // stop there as well and would look up "a", a different file.
  EXPECT_EQ(CheckFileForReading(std::string("a\0b", 3)).check, FileCheck::BadFileName);
}

TEST_F(FileLookupTest, RelativeNamesStayRelative) {
  // The working folder belongs to the whole process, so it is put back before the expectations and
  // later tests start from the usual place.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const FileLookup got = CheckFileForReading("DATA/LIST.CSV");
  const FileLookup plain = CheckFileForReading("STARS.CSV");
  std::filesystem::current_path(before);
  EXPECT_EQ(got.check, FileCheck::Passed);
  EXPECT_EQ(got.path, "Data/list.csv");
  EXPECT_EQ(plain.path, "stars.csv");
}

TEST(ClassifyFileError, SystemErrors) {
  struct Case {
    int error;
    // Decides what ENOENT means: the file itself is missing when true, a folder on the way to it
    // when false.
    bool finalComponent;
    FileCheck check;
  };
  const Case cases[] = {
      {ENOENT, true, FileCheck::FileNotFound},  {ENOENT, false, FileCheck::PathNotFound},
      {ENOTDIR, true, FileCheck::PathNotFound}, {ENAMETOOLONG, true, FileCheck::BadFileName},
      {EINVAL, true, FileCheck::BadFileName},   {EILSEQ, true, FileCheck::BadFileName},
      {EIO, true, FileCheck::DiskNotReady},     {ENXIO, true, FileCheck::DiskNotReady},
      {ENODEV, true, FileCheck::DiskNotReady},  {ENOMEDIUM, true, FileCheck::DiskNotReady},
      {ESTALE, true, FileCheck::DiskNotReady},  {ETIMEDOUT, true, FileCheck::DiskNotReady},
      {EISDIR, true, FileCheck::IsAFolder},     {EACCES, true, FileCheck::OtherFailure},
      {EPERM, true, FileCheck::OtherFailure},   {ELOOP, true, FileCheck::OtherFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ClassifyFileError(c.error, c.finalComponent), c.check);
  }
}

// A relative star-file name missing from the working folder is looked for in
// the user's data folder ($XDG_DATA_HOME/dravonelle); a path from the root
// is never redirected.
TEST(CheckStarFileForReading, MissingHereIsLookedForInTheUsersDataFolder) {
  TempFolder dataHome;
  std::filesystem::create_directory(dataHome / "dravonelle");
  WriteFile(dataHome / "dravonelle/Mine.csv", "x");
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the text that getenv pointed to. Afterwards old is
  // only compared with null.
  const std::string kept = old != nullptr ? old : "";
  setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
  EXPECT_EQ(StarDataFolders().front(), dataHome / "dravonelle");

  // Relies on the working folder having no file of this name in any case, as the data folder is
  // tried only after that.
  const FileLookup found = CheckStarFileForReading("MINE.CSV");
  EXPECT_EQ(found.check, FileCheck::Passed);
  EXPECT_EQ(found.path, dataHome / "dravonelle/Mine.csv");
  EXPECT_EQ(ResolveStarFileName("mine.csv").path, dataHome / "dravonelle/Mine.csv");
  EXPECT_EQ(CheckStarFileForReading("NOT-THERE.csv").check, FileCheck::FileNotFound);
  EXPECT_EQ(CheckStarFileForReading("/nonexistent-folder/MINE.CSV").check, FileCheck::PathNotFound);

  // An unset variable and an empty one are different states, so the variable is removed again if
  // it was not there before.
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace dravo
