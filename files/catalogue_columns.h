#pragma once

// What a catalogue's column names say: which value a column holds and in
// which unit or time frame. A name is read as lower-case words (see
// ColumnNameWords): a base name ("ra", "epoch", "star name") followed by
// words qualifying it ("h", "hjd", "2450000", "days").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_values.h"

namespace dravo {

// The values a catalogue row gives, in the order the reader takes them.
enum class CatalogueField { Name, Ra, Dec, Epoch, Period, Duration, Phase2, Duration2 };
inline constexpr std::size_t kCatalogueFieldCount = 8;
inline constexpr std::size_t kCatalogueRequiredFields = 5;  // Name .. Period

// What the epoch column's name says of the epochs' time frame, for the
// caller to warn or convert: hjd0, "epoch (HJD)" are heliocentric; bjd0,
// "BJD_TDB" barycentric.
enum class EpochTimeFrame { Unstated, Heliocentric, Barycentric };

// What a column's name says of its values.
struct ColumnMeaning {
  CatalogueField field = CatalogueField::Name;
  std::optional<RaDecimalUnit> raUnit;
  EpochTimeFrame frame = EpochTimeFrame::Unstated;
  std::optional<double> epochOffset;   // days added to epochs below 100000
  std::optional<double> hoursPerUnit;  // durations
};

// The meaning of a column named `name`, or nullopt for a column the reader
// does not use (or whose words contradict each other, as "bjd0 (HJD)").
std::optional<ColumnMeaning> CatalogueColumnMeaning(std::string_view name);

// The short key of a field ("name", "ra", ... "duration2").
std::string_view CatalogueFieldKey(CatalogueField field);

// The base names accepted for a field, in the order they are tried.
std::vector<std::string_view> CatalogueAcceptedNames(CatalogueField field);

}  // namespace dravo
