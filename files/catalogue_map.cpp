// The caller's map of a catalogue's columns: "meaning=column[+column][:unit]"
// entries split by commas.

#include <array>
#include <utility>

#include "files/catalogue_file.h"
#include "files/csv_records.h"

namespace dravo {
namespace {

using F = CatalogueField;

// `key` is the word before the '=', and `maxParts` is how many columns joined by '+' the field
// accepts.
struct MapKey {
  std::string_view key;
  CatalogueField field;
  std::size_t maxParts;
};
// Keys match exactly, in lower case. Only name, ra and dec may join columns: "ra=h+m+s" is
// accepted, "period=a+b" is refused.
constexpr std::array<MapKey, 17> kKeys = {{
    {"name", F::Name, 2},         {"ra", F::Ra, 3},
    {"dec", F::Dec, 4},           {"epoch", F::Epoch, 1},
    {"period", F::Period, 1},     {"frequency", F::Frequency, 1},
    {"duration", F::Duration, 1}, {"phase2", F::Phase2, 1},
    {"duration2", F::Duration2, 1}, {"component", F::Component, 1},
    {"scale", F::TimeScale, 1},   {"equinox", F::Equinox, 1},
    {"max", F::MagMax, 1},        {"min", F::MagMin, 1},
    {"depth", F::Depth, 1},       {"vartype", F::VarType, 1},
    {"priority", F::Priority, 1},
}};

// Keeps empty pieces, so "a,,b" gives three and an empty text gives one; the callers refuse stray
// separators by them. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(TrimBlanks(text.substr(start, at - start)));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<ColumnMapEntry> EntryOf(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = TrimBlanks(text.substr(0, equals));
  std::string_view value = TrimBlanks(text.substr(equals + 1));
  const MapKey* found = nullptr;
  for (const MapKey& k : kKeys) {
    if (k.key == key) found = &k;
  }
  if (found == nullptr || value.empty()) return std::nullopt;
  ColumnMapEntry entry;
  entry.field = found->field;
  // Tested before the unit and '+' are split off, so a bare "none" cannot name a column called
  // that.
  if (value == "none") {
    entry.none = true;
    return entry;
  }
  // The last colon starts the unit: "duration=a:b:min" gives the column "a:b" and the unit "min".
  const std::size_t colon = value.rfind(':');
  if (colon != std::string_view::npos) {
    entry.unitWords = ColumnNameWords(value.substr(colon + 1));
    value = TrimBlanks(value.substr(0, colon));
    // The unit is tried on a throwaway meaning, only to learn whether it suits the field; the
    // entry keeps just the words.
    ColumnMeaning probe = MeaningOfField(found->field);
    if (entry.unitWords.empty() || !QualifyColumnMeaning(probe, entry.unitWords)) return std::nullopt;
  }
  for (std::string_view column : Split(value, '+')) {
    if (column.empty()) return std::nullopt;
    entry.columns.emplace_back(column);
  }
  if (entry.columns.size() > found->maxParts) return std::nullopt;
  if (entry.columns.size() > 1 && !entry.unitWords.empty()) return std::nullopt;
  return entry;
}

}  // namespace

// One bad entry refuses the whole map. So does an empty text or a trailing comma, whose empty
// piece has no '='.
std::optional<CatalogueColumnMap> ParseCatalogueColumnMap(std::string_view text) {
  CatalogueColumnMap map;
  for (std::string_view part : Split(text, ',')) {
    std::optional<ColumnMapEntry> entry = EntryOf(part);
    if (!entry) return std::nullopt;
    for (const ColumnMapEntry& earlier : map) {
      if (earlier.field == entry->field) return std::nullopt;  // each meaning once
    }
    map.push_back(std::move(*entry));
  }
  return map;
}

}  // namespace dravo
