#include "files/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/text_reader.h"

namespace dravo {
namespace {

constexpr const char* kHeadingLine1 =
    "Init file for the program Dravoxx.exe. Note that you need these two lines of text.";
constexpr const char* kHeadingLine2 =
    "Longitude (D.MS), Latitude (D.MS), Time zone, Numdays, Maxsun, Minstar, Filename, SecMin";

// Opens a new temporary file of our own beside `path`: the path, a point,
// this process's id and a count, created with O_EXCL so a name that already
// exists (another program's file, a leftover of a stopped run) is never
// opened, let alone removed; the next count is tried instead. Created 0666,
// narrowed by the umask like any new file. Returns the descriptor, or -1
// with errno set.
int OpenOwnTempFile(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> count{0};
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temp = path + "." + std::to_string(::getpid()) + "." + std::to_string(count++);
    const int fd = ::open(temp.c_str(), flags, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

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
  // anything is written. An existing file lends its mode to the new one.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return failWith(EISDIR);

  // A temporary file of our own beside the target, renamed over it only
  // when complete.
  std::string temp;
  const int fd = OpenOwnTempFile(path, temp);
  if (fd < 0) {
    const int err = errno;
    systemReason = std::string(std::strerror(err)) + " (" + temp + ")";
    return false;
  }

  // The new file keeps the mode of the one it replaces (a private 0600 file
  // stays private).
  const bool written = (!exists || ::fchmod(fd, st.st_mode & 07777) == 0) &&
                       WriteAll(fd, SettingsFileBytes(texts)) && ::fsync(fd) == 0;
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
