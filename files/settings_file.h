#pragma once

#include <array>
#include <string>

namespace dravo {

// The eight texts kept between runs, in file order.
enum SettingsIndex {
  kSettingLongitude = 0,
  kSettingLatitude,
  kSettingTimeZone,
  kSettingNumdays,
  kSettingMaxSun,
  kSettingMinStar,
  kSettingFileName,
  kSettingSecMin,
  kSettingCount
};
using SettingsTexts = std::array<std::string, kSettingCount>;

// The settings file name; it lives in the current working directory.
inline constexpr const char* kSettingsFileName = "Dravo2.ini";

// LoadSettings: reads `path`, skips two lines, then reads up to eight text
// items into `texts` in order; each replaces its text as soon as it is read.
// Any failure (no file, not a regular file, the file ending early) stops
// silently, keeping what was read. Anything after the eighth text is
// ignored. Returns how many texts were read (0 to 8).
int LoadSettings(const std::string& path, SettingsTexts& texts);
int LoadSettingsBytes(std::string bytes, SettingsTexts& texts);

// SaveSettings: writes the two heading lines and the eight texts, each as a
// double quote, the text, a double quote, CR LF, through WriteOutputFile: a
// temporary file of its own beside the real file (created exclusively, so
// a file of that name made by anyone else is never touched), flushed to the
// disk and renamed over it only when complete. A failed save leaves the
// earlier file intact and no temporary file behind; two programs saving in
// one folder at once never install a partial file; links, owner, group and
// mode are kept as for every output. Returns true on success; on failure
// `systemReason` holds the system's words, e.g. "Is a directory" when a
// folder stands where the file should be.
bool SaveSettings(const std::string& path, const SettingsTexts& texts, std::string& systemReason);

// The exact bytes SaveSettings writes.
std::string SettingsFileBytes(const SettingsTexts& texts);

}  // namespace dravo
