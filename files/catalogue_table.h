#pragma once

// A catalogue as a table: the names of its columns (and their units, where
// the file gives a row of them) and its data rows, from the shapes
// catalogues are downloaded in:
//  - delimited text: the separator is the one of comma, tab and semicolon
//    the header row holds most of (a comma when it holds none); comment
//    lines starting with # and blank lines above the header are skipped;
//    a row of dashes under the header, or a row of units and then a row of
//    dashes, as tab-separated exports of catalogue services write them, is
//    not data;
//  - a fixed-width table, read by the byte ranges its ReadMe's
//    "Byte-by-byte Description" gives, the labels as the names.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/catalogue_file.h"
#include "files/csv_records.h"

namespace dravo {

struct CatalogueHeader {
  std::vector<std::string> names;  // surrounding blanks removed
  std::vector<std::string> units;  // one per name, or empty when the file gives none
  std::size_t line = 0;            // 1-based line of the names
};

// The data rows, as often as they are asked for.
class CatalogueRowSource {
 public:
  virtual ~CatalogueRowSource() = default;
  // The next data row (blank ones too), or false after the last.
  virtual bool Next(CsvRecord& record) = 0;
  // Back to the first data row.
  virtual void Rewind() = 0;
};

struct CatalogueTable {
  std::unique_ptr<CatalogueRowSource> rows;  // null when `error` is set
  CatalogueHeader header;
  std::optional<CatalogueError> error;       // NoHeader, BadHeader, NoTableInReadMe
};

// A delimited catalogue held in `bytes`; the bytes must outlive the rows.
CatalogueTable OpenDelimitedCatalogue(std::string_view bytes);

// A fixed-width table held in `bytes`, described by the ReadMe `readMe`:
// the description of the file named `tableName` (its last path component is
// compared), or the only one.
CatalogueTable OpenFixedWidthCatalogue(std::string_view bytes, std::string_view readMe,
                                       std::string_view tableName);

}  // namespace dravo
