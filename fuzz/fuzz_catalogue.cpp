// Fuzz target: the catalogue reader and its value parsers.
//
// The first byte chooses the reading's options (strict or forgiving, a
// small number of problems kept); the rest is a catalogue. Checked:
// - every star read is in range (0 <= RA < 24 h, |Dec| <= 90, an epoch in
//   0..100000, a period > 0, durations inside the period, 0 < phase2 < 1,
//   magnitudes, depth and priority as the reader promises),
//   its name valid UTF-8 without control characters, its rows and lines
//   increasing;
// - rowsSkipped counts the problems, at most maxProblems of them kept;
// - every message (a problem, the failure, the summary) is one line without
//   control characters;
// - strict reading fails exactly when forgiving reading skips a row.
// Then each field of the first lines goes through every value parser,
// whose accepted values must be in their ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/catalogue_file.h"
#include "files/catalogue_values.h"
#include "messages/catalogue_messages.h"

namespace {

void CheckLine(const std::string& text) {
  if (text.empty()) std::abort();
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) std::abort();
  }
}

// Magnitudes -2 to 30, the minimum not brighter in one band, a depth in
// (0, 10], a priority 0 or more, a type of printable UTF-8.
void CheckTraits(const dravo::StarTraits& t) {
  for (const std::optional<double>& mag : {t.magMax, t.magMin}) {
    if (mag && !(*mag >= -2 && *mag <= 30)) std::abort();
  }
  const bool oneBand = t.bandMax.empty() || t.bandMin.empty() || t.bandMax == t.bandMin;
  if (t.magMax && t.magMin && oneBand && *t.magMin < *t.magMax) std::abort();
  if (t.depthMag && !(*t.depthMag > 0 && *t.depthMag <= 10)) std::abort();
  if (t.depthMag.has_value() != (t.depthSource != dravo::DepthSource::None)) std::abort();
  if (t.priority && !(*t.priority >= 0 && std::isfinite(*t.priority))) std::abort();
  if (!dravo::IsValidUtf8(t.varType) || dravo::HasControlCharacter(t.varType)) std::abort();
}

void CheckStar(const dravo::CatalogueStar& star) {
  if (!(star.raHours >= 0 && star.raHours < 24)) std::abort();
  if (!(std::fabs(star.decDegrees) <= 90)) std::abort();
  if (!(star.epoch >= 0 && star.epoch <= dravo::kReducedJdEnd)) std::abort();
  if (!(star.period > 0) || !std::isfinite(star.period)) std::abort();
  if (star.durationHours && !(*star.durationHours > 0 && *star.durationHours / 24 < star.period)) std::abort();
  if (star.duration2Hours && !(*star.duration2Hours > 0 && *star.duration2Hours / 24 < star.period)) std::abort();
  if (!(star.phase2 > 0 && star.phase2 < 1)) std::abort();
  if (!dravo::IsValidUtf8(star.name) || dravo::HasControlCharacter(star.name)) std::abort();
  CheckTraits(star.traits);
}

void CheckResult(const dravo::CatalogueResult& read, const dravo::CatalogueOptions& options) {
  if (!read.ok) {
    if (!read.stars.empty() || !read.problems.empty()) std::abort();
    CheckLine(dravo::DescribeCatalogueError("FUZZ.CSV", read.error));
    return;
  }
  std::size_t lastRow = 0;
  for (const dravo::CatalogueStar& star : read.stars) {
    CheckStar(star);
    if (star.row <= lastRow || star.line < 1) std::abort();
    lastRow = star.row;
  }
  if (read.problems.size() > options.maxProblems) std::abort();
  if (read.problems.size() > read.rowsSkipped) std::abort();
  if (read.stars.size() + read.rowsSkipped != read.rowsRead) std::abort();
  for (const dravo::CatalogueProblem& problem : read.problems) {
    CheckLine(dravo::DescribeCatalogueProblem("FUZZ.CSV", problem));
  }
  CheckLine(dravo::DescribeCatalogueSummary(read));
}

// Each value parser on one field's text: accepted values in range.
void CheckParsers(std::string_view text) {
  double value = 0;
  if (dravo::ParseCatalogueNumber(text, value) == dravo::CatalogueReason::None && !std::isfinite(value)) {
    std::abort();
  }
  for (const auto unit : {dravo::RaDecimalUnit::Degrees, dravo::RaDecimalUnit::Hours}) {
    if (dravo::ParseRightAscension(text, unit, value) == dravo::CatalogueReason::None &&
        !(value >= 0 && value < 24)) {
      std::abort();
    }
  }
  if (dravo::ParseDeclination(text, value) == dravo::CatalogueReason::None && !(std::fabs(value) <= 90)) {
    std::abort();
  }
  for (const double offset : {0.0, 0.5, 50000.0}) {
    if (dravo::ParseJulianEpoch(text, offset, value) == dravo::CatalogueReason::None &&
        !(value >= 0 && value <= dravo::kReducedJdEnd)) {
      std::abort();
    }
  }
  if (dravo::IsValidUtf8(text)) (void)dravo::HasControlCharacter(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  dravo::CatalogueOptions options;
  options.maxProblems = data[0] & 0x0F;
  options.strict = false;
  const dravo::CatalogueResult forgiving = dravo::ReadCatalogueBytes(bytes, options);
  CheckResult(forgiving, options);
  options.strict = true;
  const dravo::CatalogueResult strict = dravo::ReadCatalogueBytes(bytes, options);
  CheckResult(strict, options);
  if (forgiving.ok && strict.ok != (forgiving.rowsSkipped == 0)) std::abort();
  if (strict.ok && strict.stars.size() != forgiving.stars.size()) std::abort();

  // The fields of the first lines, split on commas and line ends.
  std::size_t start = 0, fields = 0;
  for (std::size_t k = 0; k <= bytes.size() && fields < 64; ++k) {
    if (k == bytes.size() || bytes[k] == ',' || bytes[k] == '\n' || bytes[k] == '\r') {
      CheckParsers(bytes.substr(start, k - start));
      start = k + 1;
      ++fields;
    }
  }
  return 0;
}
