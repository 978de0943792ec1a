/*
 * Looks up lower-case words in one fixed band table, either as a whole or after taking a base name
 * off the end. Both lookups compare exactly, so a word with capitals finds nothing. The views
 * returned point at string literals and stay valid for the whole run.
 */
#include "files/photometric_bands.h"

namespace dravo {
namespace {

// The bands as names write them (lower-case) and as they are shown;
// `leadsMaxMin`: the band may lead "max", "min" and "amp" as well as "mag".
struct Band {
  std::string_view word;
  std::string_view shown;
  bool leadsMaxMin;
};
constexpr Band kBands[] = {
    {"u", "U", true},   {"b", "B", true},   {"v", "V", true},   {"r", "R", true},
    {"i", "I", true},   {"j", "J", true},   {"h", "H", true},   {"k", "K", true},
    {"g", "G", true},   {"bp", "BP", true}, {"rp", "RP", true}, {"kp", "Kp", true},
    {"hp", "Hp", true}, {"cv", "CV", true}, {"t", "T", false},  {"p", "p", false},
    {"pg", "pg", false},
};

const Band* BandOfWord(std::string_view word) {
  for (const Band& band : kBands) {
    if (band.word == word) return &band;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> PhotometricBand(std::string_view lowerWord) {
  const Band* band = BandOfWord(lowerWord);
  if (band == nullptr) return std::nullopt;
  return band->shown;
}

std::optional<BandedWord> BandedMagnitudeWord(std::string_view word) {
  using Base = BandedWord::Base;
  struct Suffix {
    std::string_view text;
    Base base;
  };
  static constexpr Suffix kSuffixes[] = {
      {"max", Base::Max}, {"min", Base::Min}, {"mag", Base::Mag}, {"amp", Base::Amp}};
  for (const Suffix& suffix : kSuffixes) {
    // The size test keeps at least one letter for the band, so "max" alone is no banded word.
    // "kpmag" loses three letters and leaves "kp", shown as "Kp".
    if (word.size() <= suffix.text.size() || !word.ends_with(suffix.text)) continue;
    const Band* band = BandOfWord(word.substr(0, word.size() - suffix.text.size()));
    // "tmin" leaves "t", which may lead only "mag", so it ends as nullopt.
    if (band == nullptr || (!band->leadsMaxMin && suffix.base != Base::Mag)) continue;
    return BandedWord{suffix.base, band->shown};
  }
  return std::nullopt;
}

}  // namespace dravo
