#pragma once

// One data row of a catalogue into a star: the columns the header named,
// each value parsed in its column's unit, the first refused value named.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "files/catalogue_columns.h"
#include "files/catalogue_file.h"
#include "files/csv_records.h"

namespace dravo {

// Longest value, in characters, a problem keeps to show.
inline constexpr std::size_t kShownValueCharacters = 40;

// Where a field's values are in a row, and what the header says of them.
struct CatalogueColumn {
  bool present = false;
  std::size_t index = 0;
  std::string written;  // the header's name, printable
  ColumnMeaning meaning;
};
using CatalogueColumns = std::array<CatalogueColumn, kCatalogueFieldCount>;

class CatalogueRowReader {
 public:
  CatalogueRowReader(const CatalogueColumns& columns, std::size_t headerFields)
      : columns_(columns), headerFields_(headerFields) {}

  // Reads one non-blank record into `star` (all but its row number), or
  // says why it is refused (without its row and line).
  std::optional<CatalogueProblem> Read(const CsvRecord& record, CatalogueStar& star) const;

 private:
  const CatalogueColumn& Column(CatalogueField field) const {
    return columns_[static_cast<std::size_t>(field)];
  }
  std::string_view Text(const CsvRecord& record, CatalogueField field) const;
  CatalogueReason ReadDuration(const CsvRecord& record, CatalogueField field, double periodDays,
                               std::optional<double>& hours) const;
  CatalogueProblem RowProblem(CatalogueReason kind, std::size_t fields = 0) const;
  CatalogueProblem ValueProblem(const CsvRecord& record, CatalogueField field,
                                CatalogueReason kind) const;

  const CatalogueColumns& columns_;
  std::size_t headerFields_;
};

}  // namespace dravo
