// Fuzz target: the reader of observed times of minimum.
//
// The input is a timings file. Checked:
// - every timing read has a star name that is valid UTF-8 without control
//   characters or surrounding blanks, a time in 0..100000 (a reduced Julian
//   date), an error that is absent or finite and above 0, and rows and
//   lines increasing;
// - the timings and the skipped rows add up to the rows read, at most 1000
//   problems kept;
// - every message (a problem, the failure) is one line without control
//   characters;
// - strict reading fails exactly when forgiving reading skips a row, and
//   otherwise gives the same timings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/catalogue_values.h"
#include "files/timing_file.h"
#include "messages/fit_messages.h"

namespace {

constexpr std::size_t kMostProblemsKept = 1000;

void CheckLine(const std::string& text) {
  if (text.empty()) std::abort();
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) std::abort();
  }
}

void CheckTiming(const dravo::MinimumTiming& timing) {
  const std::string& name = timing.star;
  if (name.empty() || !dravo::IsValidUtf8(name) || dravo::HasControlCharacter(name)) std::abort();
  if (name.front() == ' ' || name.back() == ' ') std::abort();
  if (!(timing.time >= 0 && timing.time <= dravo::kReducedJdEnd)) std::abort();
  if (timing.sigmaDays && !(*timing.sigmaDays > 0 && std::isfinite(*timing.sigmaDays))) std::abort();
}

void CheckResult(const dravo::TimingResult& read) {
  if (!read.ok) {
    if (!read.timings.empty() || !read.problems.empty()) std::abort();
    CheckLine(dravo::DescribeTimingError("TIMINGS.CSV", read.error));
    return;
  }
  std::size_t lastRow = 0, lastLine = 0;
  for (const dravo::MinimumTiming& timing : read.timings) {
    CheckTiming(timing);
    if (timing.row <= lastRow || timing.line <= lastLine) std::abort();
    lastRow = timing.row;
    lastLine = timing.line;
  }
  if (read.problems.size() > kMostProblemsKept || read.problems.size() > read.rowsSkipped) std::abort();
  if (read.problems.size() < read.rowsSkipped && read.problems.size() != kMostProblemsKept) std::abort();
  if (read.timings.size() + read.rowsSkipped != read.rowsRead) std::abort();
  for (const dravo::TimingProblem& problem : read.problems) {
    if (problem.row < 1 || problem.row > read.rowsRead || problem.line < 1) std::abort();
    CheckLine(dravo::DescribeTimingProblem("TIMINGS.CSV", problem));
  }
}

bool SameTimings(const dravo::TimingResult& a, const dravo::TimingResult& b) {
  if (a.timings.size() != b.timings.size()) return false;
  for (std::size_t k = 0; k < a.timings.size(); ++k) {
    const dravo::MinimumTiming& x = a.timings[k];
    const dravo::MinimumTiming& y = b.timings[k];
    if (x.star != y.star || x.time != y.time || x.secondary != y.secondary || x.scale != y.scale ||
        x.sigmaDays != y.sigmaDays || x.row != y.row || x.line != y.line) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const dravo::TimingResult forgiving = dravo::ReadTimingBytes(bytes, false);
  CheckResult(forgiving);
  const dravo::TimingResult strict = dravo::ReadTimingBytes(bytes, true);
  CheckResult(strict);
  if (forgiving.ok && strict.ok != (forgiving.rowsSkipped == 0)) std::abort();
  if (!forgiving.ok && strict.ok) std::abort();
  if (strict.ok && !SameTimings(strict, forgiving)) std::abort();
  if (!strict.ok && forgiving.ok && strict.error.failure != dravo::TimingFailure::BadRow) std::abort();
  return 0;
}
