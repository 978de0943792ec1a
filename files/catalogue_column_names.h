#pragma once

// The names the catalogue reader knows: the base names of its columns
// ("ra", "epoch", "star name") and the words that may follow one ("h",
// "hjd", "days"), each with what it says of the column's values. Used by
// the column reader (catalogue_columns.cpp) only.

#include <span>
#include <string_view>

#include "files/catalogue_columns.h"

namespace dravo {

// One bit per field, for the sets of fields a qualifying word fits.
constexpr unsigned CatalogueFieldBit(CatalogueField f) { return 1u << static_cast<unsigned>(f); }

// Magnitudes and depths: the fields a photometric band may qualify.
inline constexpr unsigned kMagnitudeFields = CatalogueFieldBit(CatalogueField::MagMax) |
                                             CatalogueFieldBit(CatalogueField::MagMin) |
                                             CatalogueFieldBit(CatalogueField::Depth);

// What a word of a column's name says about its values.
enum class ColumnWordEffect {
  None,
  Hours,         // right ascension in hours
  Degrees,       // right ascension in degrees
  Heliocentric,  // epochs are HJD
  Barycentric,   // epochs are BJD
  Reduced,       // epochs below 100000 are JD - 2400000
  Modified,      // epochs below 100000 are JD - 2400000.5
  HelioModified,
  BaryModified,
  DurationHours,
  Minutes,       // durations in minutes
  Days,          // durations in days
  Phase,         // durations as a fraction of the period
  Percent,       // durations in per cent of the period
  Seconds,       // errors and offsets in seconds
  PeriodChange,  // a quadratic column giving dP/dE = 2Q
  DepthFraction, DepthPercent, DepthPerThousand, DepthPerMillion,  // depths as light lost
};

// A base name, as words split by spaces, and the field it names; `rank`
// orders names of one field (0 the preferred).
struct ColumnAlias {
  std::string_view words;
  CatalogueField field;
  ColumnWordEffect effect;
  int rank = 0;
};

// A word that may follow a base name, for the fields in `fields` (a set of
// CatalogueFieldBit).
struct ColumnQualifier {
  std::string_view word;
  unsigned fields;
  ColumnWordEffect effect;
};

// Every base name, in the order they are tried.
std::span<const ColumnAlias> CatalogueColumnAliases();

// Every qualifying word; a word that fits several fields appears once per
// set of fields, and the first entry fitting a column's field is its meaning.
std::span<const ColumnQualifier> CatalogueColumnQualifiers();

}  // namespace dravo
