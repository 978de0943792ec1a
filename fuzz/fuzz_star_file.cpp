// Fuzz target: the star data file reader, then the minimum search on what it
// read. Random bytes go through ReadStarBytes; when reading succeeds the
// positions are brought to the date and a short search runs over the stars,
// followed by the ordering, the local times and the printed report's text.
//
// Every input must finish in milliseconds, so the table is cut to a few stars
// and the candidates the search will test are counted as the search counts
// them: a star is kept while the whole input stays within
// kMaxCandidatesPerInput (a star the search refuses at once, out of range or
// with too many candidates, costs nothing and is kept: those refusals are
// worth exercising). One input in four moves the epochs into the window,
// where a short period reaches the too-many-candidates refusal rather than
// the out-of-range one.
//
// An input starting with kOpenFailureMark goes instead to ReadStarFile on a
// situation planted in a private folder, chosen by its second byte (a
// missing name, a folder, a FIFO, a file over the size limit, a loop of
// symbolic links, a name too long, an unreadable file, a read that fails):
// each must fail with a description naming the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "messages/describe_failure.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "support/selection_sort.h"
#include "predict/predict_minima.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "report/printed_report.h"

namespace {

constexpr std::size_t kMaxStars = 40;
constexpr int16_t kNumdays = 3;                   // days searched
constexpr double kMaxCandidatesPerInput = 60000;  // over all the stars kept
constexpr std::size_t kMaxSortChecked = 2000;     // events compared with the reference sort
constexpr uint8_t kOpenFailureMark = 0xFE;

dravo::SearchInputs FuzzInputs(std::size_t size) {
  dravo::SearchInputs inputs;
  inputs.Year = 2026;
  inputs.Month = 12;
  inputs.Day = 22;
  inputs.TimeZone = static_cast<int16_t>(size % 25) - 12;
  inputs.Numdays = kNumdays;
  inputs.LongitudeDegrees = 122.84;
  inputs.LatitudeDegrees = 53.75;
  inputs.MaxSun = -10;
  inputs.MinStar = 30;
  return inputs;
}

// Keeps the stars the search can handle quickly, with their record lines.
void TrimForSpeed(dravo::StarTable& table, dravo::SearchInputs inputs, bool epochsInWindow) {
  const dravo::SearchWindow window = dravo::FixWindow(inputs);
  dravo::StarTable kept;
  double budget = kMaxCandidatesPerInput;
  for (std::size_t i = 0; i < table.stars.size() && kept.stars.size() < kMaxStars; ++i) {
    dravo::StarEntry star = table.stars[i];
    if (epochsInWindow && std::isfinite(star.Epoch)) {
      star.Epoch = window.WindowStart + std::fmod(std::fabs(star.Epoch), 1.0) * kNumdays;
    }
    if (star.Period != 0) {
      const double start = dravo::CycleBound(window.WindowStart, star.Epoch, star.Period);
      const double end = dravo::CycleBound(window.WindowEnd, star.Epoch, star.Period);
      const double candidates = (end - start) * 2 + 1;
      const bool refused = !dravo::CycleInRange(start) || !dravo::CycleInRange(end) ||
                           candidates > dravo::kMaxCandidatesPerStar;
      if (!refused) {
        if (candidates > budget) continue;
        budget -= candidates;
      }
    }
    kept.stars.push_back(std::move(star));
    if (i < table.recordLines.size()) kept.recordLines.push_back(table.recordLines[i]);
  }
  table = std::move(kept);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}

// In a folder of its own, made and removed around each input, so that
// nothing is left behind however the fuzzer ends.
void OpenFailure(uint8_t situation, const std::string& bytes) {
  char folder[] = "/tmp/dravo_fuzz_star_file.XXXXXX";
  if (::mkdtemp(folder) == nullptr) std::abort();
  const std::string here = folder;
  const std::string base = here + "/s";
  const std::string other = here + "/t";
  std::string path = base;
  switch (situation % 8) {
    case 0: break;  // nothing there
    case 1: ::mkdir(path.c_str(), 0700); break;
    case 2: ::mkfifo(path.c_str(), 0600); break;
    case 3:  // over the size limit, sparse
      WriteFile(path, bytes);
      if (::truncate(path.c_str(),
                     static_cast<off_t>(dravo::MachineInputLimits().bytes + 1 + bytes.size())) != 0) {
        std::abort();
      }
      break;
    case 4:
      if (::symlink(other.c_str(), path.c_str()) != 0 || ::symlink(path.c_str(), other.c_str()) != 0) std::abort();
      break;
    case 5: path = here + "/" + std::string(256 + bytes.size() % 64, 'N'); break;
    case 6:  // unreadable; root reads anything, so then a read that fails
      WriteFile(path, bytes);
      ::chmod(path.c_str(), 0);
      if (::geteuid() == 0) path = "/proc/self/mem";
      break;
    default: path = "/proc/self/mem"; break;  // a regular file whose read fails (EIO)
  }
  const dravo::StarFileResult read = dravo::ReadStarFile(path, "FUZZ.CSV");
  if (read.ok) std::abort();
  if (read.error.failure != dravo::ReadFailure::CannotOpen && read.error.failure != dravo::ReadFailure::ReadError) {
    std::abort();
  }
  if (dravo::DescribeStarFileError(read.error).find("\"FUZZ.CSV\"") == std::string::npos) std::abort();
  ::unlink(other.c_str());
  ::unlink(base.c_str());
  ::rmdir(base.c_str());
  if (::rmdir(folder) != 0) std::abort();  // something was left in it
}

bool SameOrder(const dravo::EventTable& a, const dravo::EventTable& b) {
  if (a.EventCount() != b.EventCount()) return false;
  for (std::size_t k = 1; k <= a.EventCount(); ++k) {
    const auto& x = a.Slot(k);
    const auto& y = b.Slot(k);
    // Bit-for-bit identity of the times: NaN never reaches the table.
    if (!(x.JD == y.JD) || a.StarName(x) != b.StarName(y) || x.Type != y.Type) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 2 && data[0] == kOpenFailureMark) {
    OpenFailure(data[1], bytes.substr(2));
    return 0;
  }
  dravo::StarFileResult read = dravo::ReadStarBytes(bytes, "FUZZ.CSV");
  if (!read.ok) {
    const std::string message = dravo::DescribeStarFileError(read.error);
    if (message.empty()) std::abort();  // every failure must say something
    return 0;
  }
  if (read.table.recordLines.size() != read.table.stars.size()) std::abort();

  dravo::SearchInputs inputs = FuzzInputs(size);
  TrimForSpeed(read.table, inputs, (size & 3) == 3);
  dravo::PrepareStarPositions(read.table, 2026.97);
  dravo::PredictionResult result = dravo::PredictMinima(inputs, read.table);
  if (!result.ok) {
    const std::string message = dravo::DescribeSearchError(result.error, "FUZZ.CSV");
    if (message.empty()) std::abort();
    return 0;
  }
  for (const auto& event : result.table.events) {
    if (!std::isfinite(event.JD) || !std::isfinite(event.Azim) || !std::isfinite(event.Alt)) std::abort();
  }

  dravo::EventTable reference = result.table;
  dravo::SortEventsByTime(result.table);
  if (reference.EventCount() <= kMaxSortChecked) {
    dravo::SelectionSortEventsByTime(reference);
    if (!SameOrder(result.table, reference)) std::abort();  // the fast sort must match
  }
  const std::size_t first = dravo::FindFirstIndex(result.table, result.window.WindowStart);
  if (first < 1 || first > result.table.EventCount() + 1) std::abort();
  dravo::FillLocalTimes(result.table, first, inputs.TimeZone);

  dravo::ReportParameters parameters;
  parameters.TimeZone = inputs.TimeZone;
  parameters.Numdays = inputs.Numdays;
  parameters.MaxSun = inputs.MaxSun;
  parameters.MinStar = inputs.MinStar;
  parameters.SecMin = (size & 1) != 0;
  parameters.FileName = "FUZZ.CSV";
  const dravo::ReportData listing{parameters, result.table, first};
  const std::string report = dravo::ReportText(listing);
  if (report.empty()) std::abort();
  return 0;
}
