#pragma once

// The one-line descriptions of every failure of the lower layers, made from
// the facts their typed errors carry: the dialogue shows them in its
// failure boxes, the command-line mode writes them to standard error.

#include <string>
#include <string_view>

#include "files/read_failure.h"
#include "files/star_file.h"
#include "predict/predict_minima.h"
#include "printing/printer.h"
#include "session/field_text.h"

namespace dravo {

// The fixed message of a reader's failure kind ("Input past end of file", ...).
std::string_view ReadFailureText(ReadFailure failure);

// What failed, in which file, at which record and line, e.g.
//   Star file "DravoLst.csv", record 12 (line 14): Input past end of file
//   Star file "DravoLst.csv", heading line 2: Input past end of file
//   Star file "MYSTARS.csv" cannot be opened: File not found
// It stays under 80 characters unless the file name is long, or the file
// mixes CR line ends with LFs alone: then a hint to save it with CR LF line
// ends follows the reason.
std::string DescribeStarFileError(const StarFileError& error);

// The star, its record and line in `fileName`, and the reason; two screen
// rows at the most (the names are cut when long).
std::string DescribeSearchError(const SearchError& error, const std::string& fileName);

// Why the report was not printed, in the server's own words where it gave
// them, e.g. Printing failed: no CUPS server answers at /run/cups/cups.sock
// (No such file or directory).
std::string DescribePrintFailure(const PrintFailure& failure);

// The refusal of an answer's text that gives the field no number it can
// hold; the dialogue writes it like "Redo from start" and reads the answer
// again, the command line names the option or setting before it.
inline constexpr std::string_view kIntegerOverflowText =
    "Overflow: use a number from -32768 to 32767";
inline constexpr std::string_view kNumberOverflowText = "Overflow: number too large";
std::string_view FieldRefusalText(FieldRefusal refusal);

}  // namespace dravo
