#pragma once

// Which column gives each value of a catalogue's rows: by the header's
// names and units, by the caller's map, and where a name leaves it open by
// the values themselves (an "epoch" holding 2000 on every row is the
// equinox; a duration's unit is the one that makes the eclipses fit their
// periods). Nothing open is settled silently: what cannot be told is
// refused.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "files/catalogue_columns.h"
#include "files/catalogue_file.h"
#include "files/catalogue_table.h"

namespace dravo {

// Longest value, in characters, a problem keeps to show.
inline constexpr std::size_t kShownValueCharacters = 40;

// Where a field's values are in a row, and what the header says of them.
struct CatalogueColumn {
  bool present = false;
  std::size_t index = 0;
  std::string written;  // the header's name, printable
  ColumnMeaning meaning;
  ColumnChoice choice = ColumnChoice::ByName;
};
using CatalogueColumns = std::array<CatalogueColumn, kCatalogueFieldCount>;

struct CatalogueLayout {
  CatalogueColumns columns;
  std::optional<CatalogueError> error;
  std::string equinoxColumn;  // an epoch-named column its values show to be the equinox
};

// The layout of a table; `rows` is read through once when values must
// settle a choice, and rewound.
CatalogueLayout ResolveCatalogueLayout(const CatalogueHeader& header, const CatalogueColumnMap* map,
                                       CatalogueRowSource& rows);

// The component a text names: ALL or empty, PRI/P/I/PRIMARY, SEC/S/II/SECONDARY
// (any case).
std::optional<ElementsComponent> ComponentOfText(std::string_view text);

}  // namespace dravo
