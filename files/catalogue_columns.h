#pragma once

// What a catalogue's column names (and units, where a row of units follows
// the names) say: which value a column holds and in which unit or time
// frame. A name is read as lower-case words (see ColumnNameWords): a base
// name ("ra", "epoch", "star name") followed by words qualifying it ("h",
// "hjd", "2450000", "days").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_values.h"

namespace dravo {

// The values a column may hold. The first eight are the ones a star is
// made of; the others are parts of them or say how to read them.
enum class CatalogueField {
  Name, Ra, Dec, Epoch, Period, Duration, Phase2, Duration2,
  Frequency,      // cycles per day, instead of the period
  Constellation,  // joined to a designation: "bet" + "Per"
  RaHours, RaMinutes, RaSeconds,             // a right ascension in three columns
  DecSign, DecDegrees, DecMinutes, DecSeconds,  // a declination in three or four
  Component,      // which minima a row's elements give: all, primary, secondary
  TimeScale,      // the time scale of the row's epoch: JD, HJD, BJD
  Equinox,        // of the coordinates
  // The elements' errors and the corrections observers apply, optional:
  // days unless the name says minutes or seconds.
  EpochError, PeriodError,
  Offset,                    // O - C added to every time
  Quadratic, QuadraticError, // Q of T = T0 + P E + Q E^2 (named dP/dE: twice Q)
  // What the star is like, optional: magnitudes at maximum and minimum
  // light, the eclipse's depth or amplitude, the type of variability and
  // the observer's priority.
  MagMax, MagMin, Depth, VarType, Priority,
};
inline constexpr std::size_t kCatalogueFieldCount = 30;
inline constexpr std::size_t kCatalogueRequiredFields = 5;  // Name .. Period

// What the epoch column's name says of the epochs' time frame, for the
// caller to warn or convert: hjd0, "epoch (HJD)" are heliocentric; bjd0,
// "BJD_TDB" barycentric.
enum class EpochTimeFrame { Unstated, Heliocentric, Barycentric };

// The unit of a duration column.
enum class DurationUnit { Unstated, Hours, Minutes, Days, Phase, Percent, Seconds };

// The unit of a depth column: magnitudes, or the light lost at minimum as
// a fraction, per cent, per thousand or per million of the light at maximum.
enum class DepthUnit { Magnitudes, Fraction, Percent, PerThousand, PerMillion };

// What a column's name says of its values.
struct ColumnMeaning {
  CatalogueField field = CatalogueField::Name;
  int rank = 0;  // names: 0 a star's name, 1 a designation, 2 a number in a survey
  std::optional<RaDecimalUnit> raUnit;
  EpochTimeFrame frame = EpochTimeFrame::Unstated;
  std::optional<double> epochOffset;  // days added to epochs below 100000
  DurationUnit durationUnit = DurationUnit::Unstated;  // also of the errors and the offset
  bool bare = false;  // the base name alone: no word or unit qualifies it
  bool periodChange = false;  // a quadratic column named dP/dE: it holds 2Q
  std::string band;  // magnitudes and depths: "V", "G", "Kp"; empty when the name says none
  DepthUnit depthUnit = DepthUnit::Magnitudes;
};

// A meaning of `field` that says nothing more.
inline ColumnMeaning MeaningOfField(CatalogueField field) {
  ColumnMeaning meaning;
  meaning.field = field;
  return meaning;
}

// The meaning of a column named `name` (with `unit` from a units row, empty
// when the file has none), or nullopt for a column the reader does not use
// (or whose words contradict each other, as "bjd0 (HJD)").
std::optional<ColumnMeaning> CatalogueColumnMeaning(std::string_view name,
                                                    std::string_view unit = {});

// `meaning` with what `words` add ("days", "hjd 2450000"), as --columns
// gives them after a colon; false when a word does not fit the field.
bool QualifyColumnMeaning(ColumnMeaning& meaning, const std::vector<std::string>& words);

// The short key of a field ("name", "ra", ... "equinox").
std::string_view CatalogueFieldKey(CatalogueField field);

// The base names accepted for a field, in the order they are tried.
std::vector<std::string_view> CatalogueAcceptedNames(CatalogueField field);

}  // namespace dravo
