// Fuzz target: the star data file reader, then the minimum search on what it
// read. Random bytes go through ReadStarBytes; when reading succeeds the
// positions are brought to the date and a short search runs over the stars,
// followed by the ordering, the local times and the printed report's text.
//
// Every input must finish in milliseconds, so the table is cut to a few stars
// and stars whose period would need tens of thousands of candidates in the
// window are dropped (a period so short that the search refuses it at once
// is kept: that refusal is worth exercising).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/messages/describe_failure.h"
#include "files/star_file.h"
#include "predict/event_order.h"
#include "support/selection_sort.h"
#include "predict/predict_minima.h"
#include "predict/star_positions.h"
#include "report/printed_report.h"

namespace {

constexpr std::size_t kMaxStars = 40;
constexpr int16_t kNumdays = 3;             // days searched
constexpr double kMaxKeptCandidates = 20000;  // per star, over the window
constexpr std::size_t kMaxSortChecked = 2000;  // events compared with the reference sort

// Half cycles the search would test for a star over `days` days (with a
// little slack for the first cycle before the window).
double CandidateEstimate(double period, int days) {
  return 2.0 * (days + 2) / std::fabs(period);
}

// Keeps the stars the search can handle quickly, with their record lines.
void TrimForSpeed(dravo::StarTable& table) {
  dravo::StarTable kept;
  for (std::size_t i = 0; i < table.stars.size() && kept.stars.size() < kMaxStars; ++i) {
    const double period = table.stars[i].Period;
    bool keep = true;
    if (period != 0 && std::isfinite(period)) {
      const double candidates = CandidateEstimate(period, kNumdays);
      keep = candidates < kMaxKeptCandidates || candidates > 4 * dravo::kMaxCandidatesPerStar;
    }
    if (!keep) continue;
    kept.stars.push_back(table.stars[i]);
    if (i < table.recordLines.size()) kept.recordLines.push_back(table.recordLines[i]);
  }
  table = std::move(kept);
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
  dravo::StarFileResult read = dravo::ReadStarBytes(bytes, "FUZZ.CSV");
  if (!read.ok) {
    const std::string message = dravo::DescribeStarFileError(read.error);
    if (message.empty()) std::abort();  // every failure must say something
    return 0;
  }
  if (read.table.recordLines.size() != read.table.stars.size()) std::abort();

  TrimForSpeed(read.table);
  dravo::PrepareStarPositions(read.table, 2026.97);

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
