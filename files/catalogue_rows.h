#pragma once

// One data row of a catalogue into a star: the columns the layout chose,
// each value parsed in its column's unit, the first refused value named.

#include <cstddef>
#include <optional>
#include <string>

#include "files/catalogue_file.h"
#include "files/catalogue_layout.h"
#include "files/csv_records.h"

namespace dravo {

class CatalogueRowReader {
 public:
  CatalogueRowReader(const CatalogueColumns& columns, std::size_t headerFields)
      : columns_(columns), headerFields_(headerFields) {}

  // Reads one non-blank record into `star` (all but its row number), or
  // says why it is refused (without its row and line).
  std::optional<CatalogueProblem> Read(const CsvRecord& record, CatalogueStar& star) const;

 private:
  using Field = CatalogueField;
  struct Refusal {
    Field field;
    CatalogueReason reason;
  };
  const CatalogueColumn& Column(Field field) const {
    return columns_[static_cast<std::size_t>(field)];
  }
  bool Has(Field field) const { return Column(field).present; }
  std::string_view Text(const CsvRecord& record, Field field) const;
  std::optional<Refusal> ReadPosition(const CsvRecord& record, CatalogueStar& star) const;
  std::optional<Refusal> ReadSplitRa(const CsvRecord& record, double& hours) const;
  std::optional<Refusal> ReadSplitDec(const CsvRecord& record, double& degrees) const;
  std::optional<Refusal> ReadElements(const CsvRecord& record, CatalogueStar& star) const;
  std::optional<Refusal> ReadExtras(const CsvRecord& record, CatalogueStar& star) const;
  CatalogueReason ReadDuration(const CsvRecord& record, Field field, double periodDays,
                               std::optional<double>& hours) const;
  std::optional<Refusal> ReadCorrections(const CsvRecord& record, CatalogueStar& star) const;
  std::optional<Refusal> ReadTraits(const CsvRecord& record, StarTraits& traits) const;
  std::optional<Refusal> ReadBrightness(const CsvRecord& record, StarTraits& traits,
                                        std::optional<double>& amplitude) const;
  CatalogueReason ReadDepth(const CsvRecord& record, std::optional<double>& depth) const;
  CatalogueReason ReadDays(const CsvRecord& record, Field field, double& days) const;
  CatalogueProblem RowProblem(CatalogueReason kind, std::size_t fields = 0) const;
  CatalogueProblem ValueProblem(const CsvRecord& record, Field field, CatalogueReason kind) const;

  const CatalogueColumns& columns_;
  std::size_t headerFields_;
};

}  // namespace dravo
