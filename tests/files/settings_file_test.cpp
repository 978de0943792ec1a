// The settings file: exact bytes, the round trip, partial loads, and saves
// that fail without losing the earlier file.

#include "files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace dravo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const std::string kHeadingLines =
    "\"Init file for the program Dravoxx.exe. Note that you need these two lines of text.\"\r\n"
    "\"Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin\"\r\n";

SettingsTexts Defaults() {
  return {"122.50515", "49.1234", " 8", " 3", "-12", " 20", "DravoLst.csv", ""};
}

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
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const char* name : {"missing", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    SettingsTexts texts = Defaults();
    EXPECT_EQ(LoadSettings(dir / name, texts), 0);
    EXPECT_EQ(texts, Defaults());
  }
}

TEST(SaveSettings, WritesAndReplaces) {
  TempDir dir;
  const std::string path = dir / kSettingsFileName;
  WriteFile(path, "old contents");
  WriteFile(path + ".tmp", "left by an interrupted save");
  std::string reason = "unset";
  ASSERT_TRUE(SaveSettings(path, Used(), reason)) << reason;
  EXPECT_EQ(ReadFile(path), SettingsFileBytes(Used()));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  SettingsTexts back = Defaults();
  EXPECT_EQ(LoadSettings(path, back), kSettingCount);
  EXPECT_EQ(back, Used());
}

TEST(SaveSettings, FailureLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string old = SettingsFileBytes(Defaults());
  {
    SCOPED_TRACE("a folder in the way of the temporary file");
    const std::string path = dir / kSettingsFileName;
    WriteFile(path, old);
    std::filesystem::create_directory(path + ".tmp");
    std::string reason;
    EXPECT_FALSE(SaveSettings(path, Used(), reason));
    EXPECT_NE(reason.find("Is a directory"), std::string::npos) << reason;
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp"));
  }
  {
    SCOPED_TRACE("a folder named like the settings file");
    std::filesystem::create_directory(dir / "sub");
    const std::string path = dir / "sub/Dravo2.ini";
    std::filesystem::create_directory(path);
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
    EXPECT_FALSE(reason.empty());
  }
}

}  // namespace
}  // namespace dravo
