#include "files/settings_file.h"

#include <cerrno>
#include <cstring>

#include "files/output_file.h"
#include "files/text_reader.h"

namespace dravo {
namespace {

constexpr const char* kHeadingLine1 =
    "Init file for the program Dravoxx.exe. Note that you need these two lines of text.";
constexpr const char* kHeadingLine2 =
    "Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin";

void AppendQuotedLine(std::string& out, const std::string& text) {
  out += '"';
  out += text;  // written unchanged: nothing inside a text is escaped
  out += "\"\r\n";
}

}  // namespace

std::string SettingsFileBytes(const SettingsTexts& texts) {
  std::string out;
  AppendQuotedLine(out, kHeadingLine1);
  AppendQuotedLine(out, kHeadingLine2);
  for (const std::string& text : texts) AppendQuotedLine(out, text);
  return out;
}

int LoadSettingsBytes(std::string bytes, SettingsTexts& texts) {
  // A file edited on a system that ends lines with LF alone is read as such.
  TextReader reader(WithReadableLineEnds(std::move(bytes)));
  ReadFailure failure = ReadFailure::InputPastEnd;
  if (!reader.ReadLine(failure) || !reader.ReadLine(failure)) return 0;
  int read = 0;
  for (std::string& text : texts) {
    std::optional<std::string> item = reader.ReadTextItem(failure);
    if (!item) break;
    text = std::move(*item);
    ++read;
  }
  return read;
}

int LoadSettings(const std::string& path, SettingsTexts& texts) {
  FileReadError error;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) return 0;  // silent: the defaults stay
  return LoadSettingsBytes(std::move(*bytes), texts);
}

bool SaveSettings(const std::string& path, const SettingsTexts& texts, std::string& systemReason) {
  if (path.empty()) {
    systemReason = std::strerror(ENOENT);
    return false;
  }
  // Replaced whole through a temporary file of our own, as every output is.
  if (WriteOutputFile(path, SettingsFileBytes(texts), systemReason) != WriteOutcome::Written) return false;
  systemReason.clear();
  return true;
}

}  // namespace dravo
