#include "files/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/text_reader.h"

namespace dravo {
namespace {

constexpr const char* kHeadingLine1 =
    "Init file for the program Dravoxx.exe. Note that you need these two lines of text.";
constexpr const char* kHeadingLine2 =
    "Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin";

constexpr const char* kTempSuffix = ".tmp";

void AppendQuotedLine(std::string& out, const std::string& text) {
  out += '"';
  out += text;  // written unchanged: nothing inside a text is escaped
  out += "\"\r\n";
}

// The folder holding `path`, for flushing the rename to the disk.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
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
  auto failWith = [&](int err) {
    systemReason = std::strerror(err);
    return false;
  };
  if (path.empty()) return failWith(ENOENT);

  // A folder in the place of the file: the rename would fail; say so before
  // anything is written.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return failWith(EISDIR);

  const std::string temp = path + kTempSuffix;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  constexpr mode_t kMode = 0666;  // narrowed by the user's umask, like any new file
  int fd = ::open(temp.c_str(), flags, kMode);
  if (fd < 0 && errno == EEXIST) {
    // Left by a run that was stopped mid-save: replace it, but only if it is
    // a file or a link (never remove a folder the user put there).
    struct stat old {};
    if (::lstat(temp.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
      errno = EISDIR;
    } else if (::unlink(temp.c_str()) == 0) {
      fd = ::open(temp.c_str(), flags, kMode);
    }
  }
  if (fd < 0) {
    const int err = errno;
    systemReason = std::string(std::strerror(err)) + " (" + temp + ")";
    return false;
  }

  const bool written = WriteAll(fd, SettingsFileBytes(texts)) && ::fsync(fd) == 0;
  int err = written ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return failWith(err);
  }

  // Make the rename itself durable; the new file is complete either way.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  systemReason.clear();
  return true;
}

}  // namespace dravo
