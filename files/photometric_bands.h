#pragma once

// The photometric bands a catalogue's magnitude columns and values name:
// "V", "G", "Kp", ... as words of a column name ("max (V)"), leading a
// base name ("vmax", "gmag") or after a value ("10.38 V").

#include <optional>
#include <string_view>

namespace dravo {

// The band a lower-case word names as it is shown ("v" is "V", "kp" is
// "Kp"), or nullopt for a word that is no photometric band.
std::optional<std::string_view> PhotometricBand(std::string_view lowerWord);

// A band leading a magnitude's base name in one word: "vmax", "gmin",
// "kpmag", "vamp".
struct BandedWord {
  enum class Base { Max, Min, Mag, Amp };
  Base base = Base::Mag;
  std::string_view band;  // as shown
};

// The word read so, or nullopt. T and p lead only "mag" ("Tmag"): "Tmin"
// is a time of minimum, not the T band.
std::optional<BandedWord> BandedMagnitudeWord(std::string_view lowerWord);

}  // namespace dravo
