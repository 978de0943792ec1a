// Fuzz target: the settings loader and the writer's round trip.
//
// What is guaranteed and checked:
// - LoadSettingsBytes reads 0 to 8 texts and leaves the texts after the last
//   one read as they were;
// - the bytes SettingsFileBytes writes read back, all eight texts, unchanged,
//   for texts free of the bytes the quoted form cannot carry (a double
//   quote, which ends the text; NUL, which the reader drops; 1Ah, which ends
//   the file) and, to stay on the safe side, free of CR and LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/settings_file.h"

namespace {

std::string Sentinel(int i) { return "sentinel-" + std::to_string(i); }

std::string WithoutUnwritableBytes(const std::string& text) {
  std::string clean;
  for (char c : text) {
    if (c == '"' || c == '\0' || c == '\x1a' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  return clean;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  dravo::SettingsTexts texts;
  for (int i = 0; i < dravo::kSettingCount; ++i) texts[static_cast<std::size_t>(i)] = Sentinel(i);
  const int read = dravo::LoadSettingsBytes(bytes, texts);
  if (read < 0 || read > dravo::kSettingCount) std::abort();
  for (int i = read; i < dravo::kSettingCount; ++i) {
    // An unread text was changed.
    if (texts[static_cast<std::size_t>(i)] != Sentinel(i)) std::abort();
  }

  dravo::SettingsTexts written;
  for (int i = 0; i < dravo::kSettingCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    written[at] = WithoutUnwritableBytes(texts[at]);
  }
  const std::string file = dravo::SettingsFileBytes(written);
  dravo::SettingsTexts back;
  if (dravo::LoadSettingsBytes(file, back) != dravo::kSettingCount) std::abort();
  if (back != written) std::abort();
  return 0;
}
