#pragma once

#include <string>

namespace dravo {

// NumberText: the system's number-to-text rule. A blank or "-", then the
// digits: integers plainly; doubles to 16 significant digits and floats to 7
// (the value first taken as its nearest decimal of at most 16 digits, ties to
// even, then rounded half away from zero), trailing zeros dropped, no "0"
// before the point, exponent form "D+nn" (double) / "E+nn" (float) when the
// fixed form would need more than P digits.
std::string NumberText(long long value);
std::string NumberText(double value);
std::string NumberText(float value);

// PrintedNumber: NumberText followed by one blank.
std::string PrintedNumber(long long value);
std::string PrintedNumber(double value);

// FormattedNumber with the format "####.#": six characters, or "%" and the
// number in full when it needs more than four integer positions.
std::string FormattedNumber(double value);

}  // namespace dravo
