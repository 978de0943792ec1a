#pragma once

#include <string>

namespace dravo {

// NumberText: the system's number-to-text rule. A blank or "-", then the
// digits: integers plainly; doubles to 16 significant digits and floats to 7
// (the value first taken as its nearest decimal of at most 16 digits, ties to
// even, then rounded half away from zero to 7 digits for a float), trailing
// zeros dropped, no "0" before the point. With n digits left and the last
// one standing for 10^e, the fixed form is used when |e| <= P and n + e <= P
// (P = 16 or 7): " 51234.76543217812", " .05", " 37"; otherwise the exponent
// form " 1.5D-20" (double) / " 1.5E-20" (float), the exponent in two digits,
// three from 100 on.
std::string NumberText(long long value);
std::string NumberText(double value);
std::string NumberText(float value);

// PrintedNumber: NumberText followed by one blank.
std::string PrintedNumber(long long value);
std::string PrintedNumber(double value);

// FormattedNumber with the format "####.#": six characters (the 16-digit
// decimal rounded half away from zero to one decimal, right-aligned, a "0"
// before the point when there is no integer digit); "%" and the number in
// full when sign and integer digits need five to eight positions ("%12345.0");
// beyond eight, "%" and the rounded number in exponent form
// ("%1.23456789D+08"). Not-a-number and infinities give "%NaN", "%Inf",
// "%-Inf"; NumberText gives " NaN", " Inf", "-Inf" for them.
std::string FormattedNumber(double value);

}  // namespace dravo
