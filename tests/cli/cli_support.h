#pragma once

// What the command-line tests share: the shipped star list and a star file
// with the reader's quirks.

#include <cstdlib>
#include <string>

#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dravo::testing {

inline std::string ShippedList() {
  return ReadFile(SourceDir() + "/data/DravoLst.csv");
}

// A star file with the reader's quirks: CR alone as line end, a quoted name
// holding a comma, blanks around an unquoted name, a record split over
// lines by the stream rule, a Ctrl-Z and junk after the last record.
inline constexpr const char* kQuirkyStars =
    "Quirks\rName, RA, Dec, Epoch, Period\r"
    "\"bet Per, Algol\",3.081013,40.57204,55528.105,2.867326\r"
    "   RZ Cas  ,2.485551,69.38034,52500.581,1.1952514\r"
    "TW And,0.031823,32.50451,52501.8802\r4.1227286\r"
    "\x1Ajunk after the end";

}  // namespace dravo::testing
