// Fuzz target: the settings loader and the writer's round trip.
//
// What is guaranteed and checked:
// - LoadSettingsBytes reads 0 to 8 texts and leaves the texts after the last
//   one read as they were;
// - the bytes SettingsFileBytes writes read back, all eight texts, unchanged,
//   for texts free of the bytes the quoted form cannot carry (a double
//   quote, which ends the text; NUL, which the reader drops; 1Ah, which ends
//   the file) and, to stay on the safe side, free of CR and LF;
// - SaveSettings, in one of the situations planted in a private folder on a
//   memory file system (chosen by the input's length): a save that succeeds
//   reads back what was written and leaves no temporary file; one that
//   fails says why and leaves the earlier file as it was.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "files/settings_file.h"

namespace {

// Where the save situations are planted: a memory file system where there
// is one (a save syncs to the disk).
std::string g_root;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void Plant(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The situations of a save. Each names whether the save must succeed.
enum class Situation {
  Fresh,            // no file yet
  Replace,          // an earlier file
  FolderInPlace,    // a folder named Dravo2.ini
  TempFileLeft,     // a temporary file left by a stopped save
  TempFolderLeft,   // a folder where the temporary file goes
  TempLinkLeft,     // a symbolic link where the temporary file goes
  NoFolder,         // the folder on the way is missing
  FileOnTheWay,     // a file where a folder should be
  ReadOnlyFolder,   // refused unless the fuzzer runs as root
  NoRoomToWrite,    // the write fails (a file size limit)
  NameTooLong,
  kCount,
};

// Whether a file named like the save's temporary files ("Dravo2.ini." and
// more) other than `planted` lies beside `path`.
bool LeftoversBeside(const std::string& path, const std::string& planted) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  const std::string prefix = path.substr(slash + 1) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) == 0 && folder + "/" + name != planted) found = true;
  }
  ::closedir(dir);
  return found;
}

// In a folder of its own, made and removed around each input, so that
// nothing is left behind however the fuzzer ends.
void SaveIn(Situation situation, const dravo::SettingsTexts& texts) {
  std::string folder = g_root + "/dravo_fuzz_settings.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  const std::string here = folder;
  const std::string sub = here + "/d";
  std::string path = here + "/" + dravo::kSettingsFileName;
  const std::string temp = path + ".tmp";
  const std::string earlier = "\"earlier\"\r\n";
  const std::string outside = here + "/outside";
  bool mustSucceed = false;
  switch (situation) {
    case Situation::Fresh: mustSucceed = true; break;
    case Situation::Replace: Plant(path, earlier); mustSucceed = true; break;
    case Situation::FolderInPlace: ::mkdir(path.c_str(), 0700); break;
    case Situation::TempFileLeft: Plant(path, earlier); Plant(temp, "half"); mustSucceed = true; break;
    case Situation::TempFolderLeft:
      Plant(path, earlier);
      ::mkdir(temp.c_str(), 0700);
      mustSucceed = true;
      break;
    case Situation::TempLinkLeft:
      Plant(outside, "keep");
      if (::symlink(outside.c_str(), temp.c_str()) != 0) std::abort();
      mustSucceed = true;
      break;
    case Situation::NoFolder: path = sub + "/" + dravo::kSettingsFileName; break;
    case Situation::FileOnTheWay: Plant(sub, "file"); path = sub + "/" + dravo::kSettingsFileName; break;
    case Situation::ReadOnlyFolder:
      ::mkdir(sub.c_str(), 0500);
      path = sub + "/" + dravo::kSettingsFileName;
      mustSucceed = ::geteuid() == 0;
      break;
    case Situation::NoRoomToWrite: Plant(path, earlier); break;
    case Situation::NameTooLong: path = here + "/" + std::string(300, 'N'); break;
    case Situation::kCount: break;
  }
  const std::string before = Contents(path);

  // A write beyond the size limit fails with EFBIG while SIGXFSZ is
  // ignored (the fuzzer's own handler would end the run).
  rlimit old {};
  struct sigaction oldAction {};
  if (situation == Situation::NoRoomToWrite) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction);
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  std::string reason;
  const bool saved = dravo::SaveSettings(path, texts, reason);
  if (situation == Situation::NoRoomToWrite) {
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &oldAction, nullptr);
  }

  if (saved != mustSucceed) std::abort();
  if (saved) {
    dravo::SettingsTexts back;
    if (!reason.empty() || dravo::LoadSettings(path, back) != dravo::kSettingCount || back != texts) std::abort();
    if (situation == Situation::TempLinkLeft && Contents(outside) != "keep") std::abort();
  } else {
    if (reason.empty()) std::abort();
    if (Contents(path) != before) std::abort();  // the earlier file is untouched
  }
  // What another program left beside the file is never touched, and the
  // save leaves no temporary file of its own.
  if (situation == Situation::TempFileLeft && Contents(temp) != "half") std::abort();
  if (situation == Situation::TempFolderLeft && !Exists(temp)) std::abort();
  if (LeftoversBeside(path, temp)) std::abort();

  for (const std::string& name : {temp, path, outside, sub + "/" + dravo::kSettingsFileName + ".tmp"}) {
    ::unlink(name.c_str());
    ::rmdir(name.c_str());
  }
  ::chmod(sub.c_str(), 0700);
  ::unlink((sub + "/" + dravo::kSettingsFileName).c_str());
  ::unlink(sub.c_str());
  ::rmdir(sub.c_str());
  if (::rmdir(folder.c_str()) != 0) std::abort();  // something was left in it
}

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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return 0;
}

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

  SaveIn(static_cast<Situation>(size % static_cast<std::size_t>(Situation::kCount)), written);
  return 0;
}
