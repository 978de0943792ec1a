// What a catalogue row says of its star beyond the elements: magnitudes at
// maximum and minimum, the eclipse's depth, the type of variability and
// the observer's priority. Each optional; a value given but not readable
// refuses the row, naming the column, as for every other value.

#include <cmath>
#include <string>
#include <utility>

#include "files/catalogue_rows.h"
#include "files/photometric_bands.h"

namespace dravo {
namespace {

using F = CatalogueField;

// Magnitudes read: from the brightest stars of the sky to far below what a
// telescope of an observer measures. A column outside them holds something
// else (a "min" of epochs of minimum).
constexpr double kBrightestMagnitude = -2;
constexpr double kFaintestMagnitude = 30;
// The deepest eclipse read, magnitudes (total eclipses reach about 5).
constexpr double kDeepestEclipse = 10;
constexpr double kMicromagnitudes = 1e6;  // per magnitude

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A magnitude as lists write it: "10.38", "10.38 V", "10.38V", "10.4:"
// (uncertain), or the amplitude in parentheses "(0.52) V" (`inParentheses`
// then set). `band` is the value's own band, empty when it names none.
CatalogueReason MagnitudeOfText(std::string_view text, double& value, std::string& band,
                                bool& inParentheses) {
  text = TrimBlanks(text);
  band.clear();
  std::size_t end = text.size();
  while (end > 0 && IsLetter(text[end - 1])) --end;
  if (end < text.size()) {
    const std::optional<std::string_view> shown = PhotometricBand(Lower(text.substr(end)));
    if (!shown) return CatalogueReason::BadMagnitude;
    band = *shown;
    text = TrimBlanks(text.substr(0, end));
  }
  if (text.ends_with(':')) text = TrimBlanks(text.substr(0, text.size() - 1));
  inParentheses = text.size() >= 2 && text.front() == '(' && text.back() == ')';
  if (inParentheses) text = text.substr(1, text.size() - 2);
  return ParseCatalogueNumber(text, value) == CatalogueReason::None ? CatalogueReason::None
                                                                    : CatalogueReason::BadMagnitude;
}

// Magnitudes of light lost as a fraction of the light at maximum.
double DepthOfLostLight(long double fraction) {
  return static_cast<double>(-2.5L * std::log10(1.0L - fraction));
}

bool SameBand(const std::string& a, const std::string& b) { return a.empty() || b.empty() || a == b; }

// A magnitude's text (not empty) under a column whose band is `columnBand`:
// the column's band or the value's own, which must agree, into `band`
// (also for an amplitude).
// With `amplitude`, a value in parentheses is the amplitude and goes there
// instead.
CatalogueReason MagnitudeOf(std::string_view text, const std::string& columnBand, std::optional<double>& mag,
                            std::string& band, std::optional<double>* amplitude) {
  double value = 0;
  std::string own;
  bool inParentheses = false;
  const CatalogueReason reason = MagnitudeOfText(text, value, own, inParentheses);
  if (reason != CatalogueReason::None) return reason;
  if (!SameBand(columnBand, own)) return CatalogueReason::BandsDisagree;
  band = columnBand.empty() ? own : columnBand;
  if (inParentheses) {
    if (amplitude == nullptr) return CatalogueReason::BadMagnitude;
    if (!(value >= 0 && value <= kDeepestEclipse)) return CatalogueReason::DepthOutOfRange;
    if (value > 0) *amplitude = value;
    return CatalogueReason::None;
  }
  if (!(value >= kBrightestMagnitude && value <= kFaintestMagnitude)) {
    return CatalogueReason::MagnitudeOutOfRange;
  }
  mag = value;
  return CatalogueReason::None;
}

// "10.38 - 10.98 V", "8.4 V - (0.52) V": a range of maximum and minimum in
// one field, as variable-star lists write their "mag"; split at the '-'
// that follows a value (a leading minus sign is no split).
std::optional<std::pair<std::string_view, std::string_view>> RangeParts(std::string_view text) {
  text = TrimBlanks(text);
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '-') continue;
    const std::string_view before = TrimBlanks(text.substr(0, i));
    const std::string_view after = TrimBlanks(text.substr(i + 1));
    if (before.empty() || after.empty() || before.back() == 'e' || before.back() == 'E') continue;
    return std::make_pair(before, after);
  }
  return std::nullopt;
}

}  // namespace

// The magnitudes at maximum and at minimum (or the amplitude written there):
// the maximum's column may hold the whole range, the band written at its
// end for both.
std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadBrightness(const CsvRecord& record,
                                                                              StarTraits& t,
                                                                              std::optional<double>& amplitude) const {
  const std::string& maxBand = Column(F::MagMax).meaning.band;
  const std::string_view maxText = TrimBlanks(Text(record, F::MagMax));
  CatalogueReason reason = CatalogueReason::None;
  std::string band;  // of a minimum (not of an amplitude)
  if (const auto range = RangeParts(maxText)) {
    reason = MagnitudeOf(range->second, maxBand, t.magMin, band, &amplitude);
    if (t.magMin) t.bandMin = band;
    if (reason == CatalogueReason::None) reason = MagnitudeOf(range->first, band, t.magMax, t.bandMax, nullptr);
    if (reason == CatalogueReason::None && !TrimBlanks(Text(record, F::MagMin)).empty()) {
      reason = CatalogueReason::RangeBesideMinimum;
    }
  } else if (!maxText.empty()) {
    reason = MagnitudeOf(maxText, maxBand, t.magMax, t.bandMax, nullptr);
  }
  if (reason != CatalogueReason::None) return Refusal{F::MagMax, reason};
  const std::string_view minText = TrimBlanks(Text(record, F::MagMin));
  if (!minText.empty()) {
    reason = MagnitudeOf(minText, Column(F::MagMin).meaning.band, t.magMin, band, &amplitude);
    if (t.magMin) t.bandMin = band;
  }
  if (reason == CatalogueReason::None && t.magMax && t.magMin && SameBand(t.bandMax, t.bandMin) &&
      *t.magMin < *t.magMax) {
    reason = CatalogueReason::MinBrighterThanMax;
  }
  // A minimum from the range is refused in the column that gave it.
  if (reason != CatalogueReason::None) return Refusal{minText.empty() ? F::MagMax : F::MagMin, reason};
  return std::nullopt;
}

// An optional depth in magnitudes after the column's unit; 0 is unknown.
CatalogueReason CatalogueRowReader::ReadDepth(const CsvRecord& record, std::optional<double>& depth) const {
  depth.reset();
  const std::string_view text = Text(record, F::Depth);
  if (TrimBlanks(text).empty()) return CatalogueReason::None;
  double value = 0;
  std::string own;
  bool inParentheses = false;
  CatalogueReason reason = MagnitudeOfText(text, value, own, inParentheses);
  if (reason != CatalogueReason::None) return reason;
  if (!SameBand(Column(F::Depth).meaning.band, own)) return CatalogueReason::BandsDisagree;
  if (value == 0) return CatalogueReason::None;  // unknown, as lists write it
  long double fraction = value;
  switch (Column(F::Depth).meaning.depthUnit) {
    case DepthUnit::Magnitudes:
      if (!(value > 0 && value <= kDeepestEclipse)) return CatalogueReason::DepthOutOfRange;
      depth = value;
      return CatalogueReason::None;
    case DepthUnit::Fraction: break;
    case DepthUnit::Percent: fraction /= 100; break;
    case DepthUnit::PerThousand: fraction /= 1000; break;
    case DepthUnit::PerMillion: fraction /= 1000000; break;
  }
  if (!(fraction > 0 && fraction < 1)) return CatalogueReason::DepthOutOfRange;
  const double mag = DepthOfLostLight(fraction);
  if (!(mag <= kDeepestEclipse)) return CatalogueReason::DepthOutOfRange;
  depth = mag;
  return CatalogueReason::None;
}

std::optional<CatalogueRowReader::Refusal> CatalogueRowReader::ReadTraits(const CsvRecord& record,
                                                                          StarTraits& traits) const {
  traits = StarTraits{};
  std::optional<double> amplitude;
  if (std::optional<Refusal> refusal = ReadBrightness(record, traits, amplitude)) return refusal;
  const bool sameBand = SameBand(traits.bandMax, traits.bandMin);
  CatalogueReason reason = ReadDepth(record, traits.depthMag);
  if (reason != CatalogueReason::None) return Refusal{F::Depth, reason};
  if (!traits.depthMag) traits.depthMag = amplitude;
  if (traits.depthMag) {
    traits.depthSource = DepthSource::Column;
  } else if (traits.magMax && traits.magMin && sameBand && *traits.magMin > *traits.magMax) {
    // To a micromagnitude, far below any list's precision: 15.5 - 14.1 is
    // 1.4, not the 1.4000000000000004 of the doubles' difference.
    const double depth = std::round((*traits.magMin - *traits.magMax) * kMicromagnitudes) / kMicromagnitudes;
    // A minimum more than 10 mag below the maximum is no eclipse: refused in
    // the column that gave the minimum, as a depth column's 12 would be.
    if (depth > kDeepestEclipse) {
      return Refusal{TrimBlanks(Text(record, F::MagMin)).empty() ? F::MagMax : F::MagMin,
                     CatalogueReason::DepthOutOfRange};
    }
    traits.depthMag = depth;
    traits.depthSource = DepthSource::MinMinusMax;
  }
  const std::string_view type = TrimBlanks(Text(record, F::VarType));
  if (!IsValidUtf8(type)) return Refusal{F::VarType, CatalogueReason::NameNotUtf8};
  if (HasControlCharacter(type)) return Refusal{F::VarType, CatalogueReason::NameHasControl};
  traits.varType.assign(type);
  const std::string_view priority = Text(record, F::Priority);
  if (!TrimBlanks(priority).empty()) {
    double value = 0;
    reason = ParseCatalogueNumber(priority, value);
    if (reason == CatalogueReason::None && !(value >= 0)) reason = CatalogueReason::PriorityNegative;
    if (reason != CatalogueReason::None) return Refusal{F::Priority, reason};
    traits.priority = value;
  }
  return std::nullopt;
}

}  // namespace dravo
