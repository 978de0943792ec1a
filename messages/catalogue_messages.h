#pragma once

// The words a user reads about a catalogue: why a row was skipped, why the
// file could not be used, and how many rows were read. Made from the facts
// the catalogue reader's typed results carry.

#include <string>
#include <string_view>

#include "files/catalogue_file.h"

namespace dravo {

// The fixed words of a reason, e.g. "is out of range (-90 to +90)".
std::string_view CatalogueReasonText(CatalogueReason reason);

// One line per skipped row, `fileName` as the user knows it:
//   catalogue.csv row 7 (line 8), column "dec": "+95 00 00" is out of range (-90 to +90)
//   catalogue.csv row 3 (line 4), column "period" is empty
//   catalogue.csv row 5 (line 6): has fewer fields than the header (3 fields, the header has 5)
std::string DescribeCatalogueProblem(std::string_view fileName, const CatalogueProblem& problem);

// One line for a file-level failure, e.g.
//   catalogue.csv cannot be opened: No such file or directory
//   catalogue.csv has no "dec" column (accepted names: dec, dej2000, ...)
std::string DescribeCatalogueError(std::string_view fileName, const CatalogueError& error);

// The columns taken for each meaning, on one line, e.g.
//   list.csv: name "id" + "cons", ra "rah" + "ram" + "ras", dec "decd" +
//   "decm" + "decs", epoch "e0_hjd" (HJD), period "p", duration "d" (days, by
//   its values); "epoch" holds the equinox
std::string DescribeCatalogueColumns(std::string_view fileName, const CatalogueResult& result);

// A warning for a star whose epoch is far from the search, e.g.
//   lin.csv row 3 (line 4), star "TW And": the epoch (column "hjd0", 2501.8802)
//   is in 1865, 161 years before the search; read as JD - 2450000 it would be
//   in 2002 (--columns epoch=hjd0:jd-2450000)
std::string DescribeFarEpoch(std::string_view fileName, const CatalogueResult& result,
                             const FarEpoch& far);

// "12 stars read, 1 skipped" ("1 star read, 0 skipped"); when more rows were
// skipped than kept, says how many are listed.
std::string DescribeCatalogueSummary(const CatalogueResult& result);

}  // namespace dravo
