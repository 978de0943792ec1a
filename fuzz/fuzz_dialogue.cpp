// Fuzz target: the whole dialogue. Random keys drive RunProgram on the
// scripted console, in a private working folder holding a random star file
// (and, sometimes, a random settings file). The run ends normally ("N" at the
// again question) or when the keys run out (KeysExhausted, expected here).
// The printer is a fake that builds the report's text and can be told to
// fail; the shell is the scripted one and can be told not to start.
//
// Each input must stay fast, while a user may legitimately ask for years of
// nights over a long list. So the keys are filtered to keep every typed
// number small (at most three digits on an answer line, no exponent
// letters, no "&" forms), which bounds Numdays to 999, star files whose
// search over 1000 days would need more than 4,000 candidates (a few
// stars) are skipped, and at most 360 keys are typed (a round or two of the
// dialogue). Slashes are dropped so that a typed file name stays inside the
// working folder. The folder is in memory (/dev/shm) where there is one,
// and it is the home and data folder too, so the star file's look-up in
// the data folders never reads the user's own.
#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/console/console.h"
#include "support/scripted_terminal.h"
#include "app/program_flow.h"
#include "files/star_file.h"
#include "predict/predict_minima.h"
#include "printing/printer.h"
#include "report/printed_report.h"

namespace {

constexpr std::size_t kMaxStarFileBytes = 6000;
constexpr std::size_t kMaxSettingsBytes = 600;
constexpr std::size_t kMaxKeys = 360;
constexpr int kMaxDigitsPerLine = 3;
constexpr double kDaysBound = 1001;                // 999 days and the slack of the window
constexpr double kMaxCandidatesPerInput = 4000;  // half cycles over all stars

std::string g_folder;

class FakePrintPort final : public dravo::Printer {
 public:
  explicit FakePrintPort(bool works) : works_(works) {}
  void SetPrinterWidth(int width) override { width_ = width; }
  dravo::PrintFailure Print(const std::string& report) override {
    if (report.empty() || width_ <= 0) std::abort();
    dravo::PrintFailure failure;
    if (!works_) {
      failure.kind = dravo::PrintFailureKind::Other;
      failure.reason = "The printer is out of paper (fuzzing)";
    }
    return failure;
  }

 private:
  bool works_;
  int width_ = 0;
};

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the working folder (the star file, settings and their temporaries).
void ClearFolder() {
  DIR* dir = opendir(".");
  if (dir == nullptr) std::abort();
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") std::remove(name.c_str());
  }
  closedir(dir);
}

// True when the search over the longest window the keys allow stays quick.
bool SearchStaysQuick(const std::string& starBytes) {
  const dravo::StarFileResult read = dravo::ReadStarBytes(starBytes, "DravoLst.csv");
  if (!read.ok) return true;
  double candidates = 0;
  for (const auto& star : read.table.stars) {
    const double period = std::fabs(star.Period);
    if (period == 0 || !std::isfinite(period)) continue;
    const double perStar = 2 * kDaysBound / period;
    // A star refused outright for too many candidates costs nothing.
    if (2 * 2 / period > dravo::kMaxCandidatesPerStar) continue;
    candidates += perStar;
  }
  return candidates <= kMaxCandidatesPerInput;
}

void AddFilteredKeys(dravo::ScriptedTerminal& terminal, const std::string& raw) {
  int digitsOnLine = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\0' && i + 1 < raw.size()) {
      terminal.AddKey(dravo::ExtendedKey(raw[++i]));
      continue;
    }
    if (c == '\r' || c == '\n') digitsOnLine = 0;
    if (c >= '0' && c <= '9' && ++digitsOnLine > kMaxDigitsPerLine) continue;
    if (c == '&' || c == '/' || c == 'e' || c == 'E' || c == 'd' || c == 'D') continue;
    terminal.AddKey(std::string(1, c));
  }
}

}  // namespace

// The program works in the current folder, so each input runs in the
// private folder and the fuzzer's own folder comes back after it: relative
// corpus, artifact and log paths keep meaning what they meant on the
// command line (with -jobs the workers' logs are written there too).
int g_home = -1;

class InPrivateFolder {
 public:
  InPrivateFolder() {
    if (::chdir(g_folder.c_str()) != 0) std::abort();
  }
  ~InPrivateFolder() {
    if (::fchdir(g_home) != 0) std::abort();
  }
  InPrivateFolder(const InPrivateFolder&) = delete;
  InPrivateFolder& operator=(const InPrivateFolder&) = delete;
};

// Removes the private folder when the fuzzer ends normally.
void RemoveFolder() {
  if (::chdir(g_folder.c_str()) == 0) {
    ClearFolder();
    if (::fchdir(g_home) != 0) return;
  }
  ::rmdir(g_folder.c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char inMemory[] = "/dev/shm/dravo_fuzz_dialogue.XXXXXX";
  char onDisk[] = "/tmp/dravo_fuzz_dialogue.XXXXXX";
  g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const char* folder = mkdtemp(inMemory);
  if (folder == nullptr) folder = mkdtemp(onDisk);
  if (g_home < 0 || folder == nullptr) std::abort();
  g_folder = folder;
  if (::setenv("HOME", folder, 1) != 0 || ::setenv("XDG_DATA_HOME", folder, 1) != 0) std::abort();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const uint8_t flags = provider.ConsumeIntegral<uint8_t>();
  const std::string starBytes = provider.ConsumeRandomLengthString(kMaxStarFileBytes);
  const std::string settingsBytes =
      (flags & 4) != 0 ? provider.ConsumeRandomLengthString(kMaxSettingsBytes) : std::string();
  const std::string keys = provider.ConsumeBytesAsString(std::min(provider.remaining_bytes(), kMaxKeys));
  if (!SearchStaysQuick(starBytes)) return -1;  // not added to the corpus

  const InPrivateFolder inFolder;
  ClearFolder();
  WriteFile("DravoLst.csv", starBytes);
  if ((flags & 4) != 0) WriteFile(dravo::kSettingsFileName, settingsBytes);
  if ((flags & 8) != 0 && SearchStaysQuick(settingsBytes)) WriteFile("OTHER.CSV", settingsBytes);

  dravo::ScriptedTerminal terminal;
  terminal.SetShellWorks((flags & 1) == 0);
  AddFilteredKeys(terminal, keys);
  dravo::Console console(terminal);
  FakePrintPort printer((flags & 2) == 0);
  try {
    const int status = dravo::RunProgram(console, printer, g_folder + "/" + dravo::kSettingsFileName);
    if (status != 0) std::abort();
  } catch (const dravo::KeysExhausted&) {
    // The script ended before the user did.
  }
  return 0;
}
