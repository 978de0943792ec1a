#pragma once

// Records of the star data file the star file tests share: the two heading
// lines and two stars, each line ended by CR LF as the shipped list has it.

#include <string>

namespace dravo {

const std::string kHeadings = "Eclipsing binaries\r\nName, RA, Dec, Epoch, Period\r\n";
const std::string kTwAnd = "TW And,0.031823,32.50451,52501.8802,4.1227286\r\n";
const std::string kTvCas = "TV Cas,0.191874,59.08206,52501.7271,1.8125917\r\n";

}  // namespace dravo
