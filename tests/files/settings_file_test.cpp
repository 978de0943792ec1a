// The settings file: exact bytes, the round trip, partial loads, and saves
// that fail without losing the earlier file.

#include "files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace dravo {
namespace {

using testing::FolderEntries;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Checks the settings file as bytes and on disk: two heading lines, then eight texts, each quoted
// on its own line. Loading fills an array the caller has already set to defaults and returns how
// many texts it replaced, so a short or unreadable file leaves the rest as they were. Saving must
// replace the file in one step, whatever happens: other programs saving, a reader in between, or a
// folder that refuses the write. These tests change the umask and folder modes and start child
// processes, so they restore or reap what they touch.
const std::string kHeadingLines =
    "\"Init file for the program Dravoxx.exe. Note that you need these two lines of text.\"\r\n"
    "\"Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin\"\r\n";

SettingsTexts Defaults() {
  return {"122.50515", "49.1234", " 8", " 3", "-12", " 20", "DravoLst.csv", ""};
}

// Differs from Defaults() in all eight places, so a text that was not loaded shows. The comma in
// the file name and the leading blanks survive only if quoted texts are taken whole.
SettingsTexts Used() {
  return {"-0.3", "  51.2", " 0", " 365", "-6.5", " 5", "MY,STARS.csv", "Y"};
}

TEST(SettingsFileBytes, ExactBytes) {
  EXPECT_EQ(SettingsFileBytes(Used()),
            kHeadingLines +
                "\"-0.3\"\r\n\"  51.2\"\r\n\" 0\"\r\n\" 365\"\r\n\"-6.5\"\r\n\" 5\"\r\n"
                "\"MY,STARS.csv\"\r\n\"Y\"\r\n");
}

TEST(LoadSettings, RoundTripGivesEveryTextBack) {
  for (const SettingsTexts& written : {Used(), Defaults()}) {
    SettingsTexts read;
    // Gives each place a value that neither set contains, so a text counted but not stored is
    // caught, even the empty last one.
    read.fill("unchanged");
    EXPECT_EQ(LoadSettingsBytes(SettingsFileBytes(written), read), kSettingCount);
    EXPECT_EQ(read, written);
  }
}

TEST(LoadSettings, PartialAndHandWrittenFiles) {
  struct Case {
    const char* why;
    std::string bytes;
    int count;
    SettingsTexts expected;
  };
  const SettingsTexts d = Defaults();
  // The count is the number of texts replaced, and places beyond it keep their default. The two
  // heading lines are skipped whatever they say. Unquoted values lose the blanks around them and
  // end at a comma, so "  45  " gives "45", while the quoted "MY,STARS.csv" stays one text. The
  // byte 1Ah ends the file as under DOS, so the fourth text after it is not read and the count is
  // 3.
  const Case cases[] = {
      {"no bytes", "", 0, d},
      {"one heading line", "\"heading\"\r\n", 0, d},
      {"only the headings", kHeadingLines, 0, d},
      {"the file ends after five texts",
       kHeadingLines + "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n", 5,
       {"1", "2", "3", "4", "5", d[5], d[6], d[7]}},
      {"eight unquoted values one per line, blanks around them",
       "any\r\ntext\r\n10.3\r\n  45  \r\n-1\r\n7\r\n-18\r\n30\r\nstars.csv\r\nN\r\n", 8,
       {"10.3", "45", "-1", "7", "-18", "30", "stars.csv", "N"}},
      {"unquoted values on one line, comma-separated",
       "h\r\nh\r\n1,2,3,4,5,6,x.csv,Y\r\n", 8, {"1", "2", "3", "4", "5", "6", "x.csv", "Y"}},
      {"anything after the eighth text is ignored",
       SettingsFileBytes(Used()) + "\"ninth\"\r\ngarbage,,,\r\n", 8, Used()},
      {"edited with LF line ends", "h\nh\n\"10.3\"\n45\n\"-1\"\n7\n-18\n30\n\"MY,STARS.csv\"\nY\n", 8,
       {"10.3", "45", "-1", "7", "-18", "30", "MY,STARS.csv", "Y"}},
      {"a 1Ah after three texts", kHeadingLines + "\"1\"\r\n\"2\"\r\n\"3\"\r\n\x1a\"4\"\r\n", 3,
       {"1", "2", "3", d[3], d[4], d[5], d[6], d[7]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SettingsTexts texts = Defaults();
    EXPECT_EQ(LoadSettingsBytes(c.bytes, texts), c.count);
    EXPECT_EQ(texts, c.expected);
  }
}

TEST(LoadSettings, UnreadableFilesLoadNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "folder");
  // A plain open of a pipe with no writer would block, so loading has to turn it down without
  // waiting.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const char* name : {"missing", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    SettingsTexts texts = Defaults();
    EXPECT_EQ(LoadSettings(dir / name, texts), 0);
    EXPECT_EQ(texts, Defaults());
  }
}

TEST(SaveSettings, WritesAndReplacesTouchingNoOtherFile) {
  TempFolder dir;
  const std::string path = dir / kSettingsFileName;
  WriteFile(path, "old contents");
  // Files that look like temporary files but are someone else's.
  WriteFile(path + ".tmp", "another program's");
  // Bears this process's own number, so a save that builds temporary names from it alone could
  // collide with this file. It must choose another name and leave this one untouched.
  WriteFile(path + "." + std::to_string(::getpid()) + ".0", "left by a stopped run");
  std::string reason = "unset";
  ASSERT_TRUE(SaveSettings(path, Used(), reason)) << reason;
  EXPECT_EQ(ReadFile(path), SettingsFileBytes(Used()));
  EXPECT_EQ(ReadFile(path + ".tmp"), "another program's");
  EXPECT_EQ(ReadFile(path + "." + std::to_string(::getpid()) + ".0"), "left by a stopped run");
  // The settings file and the two foreign files. A fourth entry would be a temporary file left
  // behind.
  EXPECT_EQ(FolderEntries(dir.Path()).size(), 3u);
  SettingsTexts back = Defaults();
  EXPECT_EQ(LoadSettings(path, back), kSettingCount);
  EXPECT_EQ(back, Used());
}

TEST(SaveSettings, KeepsTheModeOfTheFileItReplaces) {
  struct Case {
    const char* why;
    bool oldFile;
    mode_t oldMode;
    mode_t umask;
    mode_t expected;
  };
  // A new file gets 0666 less the umask: 0644 under 022 and 0600 under 077. For a replaced file
  // the old mode wins: under 077 a fresh file could not have 0640, so the mode has to be set
  // explicitly.
  const Case cases[] = {
      {"a private file stays private", true, 0600, 022, 0600},
      {"a group-readable file stays so", true, 0640, 077, 0640},
      {"a first file follows the umask 022", false, 0, 022, 0644},
      {"a first file follows the umask 077", false, 0, 077, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder dir;
    const std::string path = dir / kSettingsFileName;
    if (c.oldFile) {
      WriteFile(path, "old contents");
      ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
    }
    // The umask holds for the whole process. It is put back before the first ASSERT after the
    // save, which could otherwise leave the test with the changed value in force.
    const mode_t saved = ::umask(c.umask);
    std::string reason;
    const bool ok = SaveSettings(path, Used(), reason);
    ::umask(saved);
    ASSERT_TRUE(ok) << reason;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Drops the file type bits and keeps the permissions along with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(ReadFile(path), SettingsFileBytes(Used()));
  }
}

// Two programs, each saving from two threads, hammer one folder while it is
// read: the file is always there and always one complete save, and no
// temporary file is left behind.
TEST(SaveSettings, ConcurrentSaversNeverLeaveAPartialOrMissingFile) {
  TempFolder dir;
  const std::string path = dir / kSettingsFileName;
  SettingsTexts a = Used();
  SettingsTexts b = Defaults();
  a[kSettingFileName] = std::string(3000, 'a') + ".csv";  // long enough to be seen half-written
  b[kSettingFileName] = std::string(5000, 'b') + ".csv";
  std::string reason;
  // Saved once before the children start, so that a reading without the file is a fault from the
  // first pass on.
  ASSERT_TRUE(SaveSettings(path, a, reason)) << reason;
  // The two contents differ in length and in letters, so a cut or mixed file matches neither.
  const std::set<std::string> complete = {SettingsFileBytes(a), SettingsFileBytes(b)};

  constexpr int kSaves = 150;
  std::vector<pid_t> children;
  for (const SettingsTexts* texts : {&a, &b}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has to leave through _exit. Returning from here would run the remaining tests a
    // second time in the child.
    if (pid == 0) {
      // Set by both threads of the child, hence atomic. The parent learns of it through the exit
      // status only.
      std::atomic<bool> failed{false};
      auto saver = [&] {
        for (int i = 0; i < kSaves; ++i) {
          std::string why;
          if (!SaveSettings(path, *texts, why)) failed = true;
        }
      };
      std::thread other(saver);
      saver();
      other.join();
      ::_exit(failed ? 1 : 0);
    }
    children.push_back(pid);
  }

  int reads = 0;
  int bad = 0;
  int failedSavers = 0;
  // Reads go on as long as a child is running. Bad reads are counted instead of asserted, so the
  // loop reaches its end and both children are reaped.
  while (!children.empty()) {
    if (complete.count(ReadFile(path)) == 0) ++bad;
    ++reads;
    for (auto it = children.begin(); it != children.end();) {
      int status = 0;
      // With WNOHANG the call returns 0 while the child still runs, so reading is not held up. A
      // child that has ended is taken off the list, and erase gives the next one to look at.
      if (::waitpid(*it, &status, WNOHANG) == *it) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedSavers;
        it = children.erase(it);
      } else {
        ++it;
      }
    }
  }
  EXPECT_EQ(failedSavers, 0);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  EXPECT_EQ(complete.count(ReadFile(path)), 1u);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{kSettingsFileName});
}

TEST(SaveSettings, FailureLeavesTheOldFileIntact) {
  TempFolder dir;
  const std::string old = SettingsFileBytes(Defaults());
  {
    SCOPED_TRACE("the settings file cannot be replaced: its folder is read-only");
    // Root may write in spite of the folder's mode, so the save would succeed and the block is
    // left out.
    if (::geteuid() != 0) {
      std::filesystem::create_directory(dir / "locked");
      const std::string path = dir / "locked/Dravo2.ini";
      WriteFile(path, old);
      // Replacing a file by renaming needs write permission on its folder, not on the file. The
      // mode is given back at the end of the block so the folder can be emptied again.
      ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
      std::string reason;
      EXPECT_FALSE(SaveSettings(path, Used(), reason));
      EXPECT_NE(reason.find("Permission denied"), std::string::npos) << reason;
      EXPECT_EQ(ReadFile(path), old);
      EXPECT_EQ(FolderEntries(dir / "locked"), std::vector<std::string>{kSettingsFileName});
      ::chmod((dir / "locked").c_str(), 0755);
    }
  }
  {
    SCOPED_TRACE("a folder named like the settings file");
    std::filesystem::create_directory(dir / "sub");
    const std::string path = dir / "sub/Dravo2.ini";
    std::filesystem::create_directory(path);
    // Makes the folder non-empty, so a save that removed whatever stood in its way would be
    // noticed.
    WriteFile(path + "/keep", "x");
    std::string reason;
    EXPECT_FALSE(SaveSettings(path, Used(), reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_EQ(ReadFile(path + "/keep"), "x");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
  {
    SCOPED_TRACE("a folder that does not exist");
    std::string reason;
    EXPECT_FALSE(SaveSettings(dir / "no/such/folder/Dravo2.ini", Used(), reason));
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
  }
  {
    SCOPED_TRACE("a folder where no file can be created, even by root");
    std::string reason;
    EXPECT_FALSE(SaveSettings("/proc/Dravo2.ini", Used(), reason));
    // Only some reason is required, as the error that /proc gives for a new file is the kernel's
    // choice.
    EXPECT_FALSE(reason.empty());
  }
}

}  // namespace
}  // namespace dravo
