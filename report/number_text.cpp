// The system's number-to-text rules.
//
// A real value is first written as its nearest decimal of at most 16
// significant digits (ties to the even neighbour, on the exact binary value),
// and every later rounding works on that decimal digit string, half away from
// zero. Single-precision values are thus rounded twice: to 16 digits, then
// to 7.

#include "report/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace dravo {
namespace {

// Significant digits of a double and of a single-precision value.
constexpr int kDoubleDigits = 16;
constexpr int kFloatDigits = 7;

// A non-negative decimal: digits d1 d2 ... dn (no leading zero, no trailing
// zero), the first digit standing for 10^pointExponent. Zero is "0" with
// exponent 0.
struct Decimal {
  std::string digits = "0";
  int pointExponent = 0;
  bool IsZero() const { return digits == "0"; }
};

void DropTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits == "0") d.pointExponent = 0;
}

// The nearest decimal of at most 16 significant digits to |value| (finite),
// ties to even: the correctly rounded scientific form with 15 digits after
// the point.
Decimal SixteenDigits(double value) {
  Decimal d;
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return d;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kDoubleDigits - 1);
  const std::string text(buffer, result.ptr);  // d.ddddddddddddddde+XX
  const std::size_t ePos = text.find('e');
  d.digits.clear();
  for (std::size_t i = 0; i < ePos; ++i) {
    if (text[i] != '.') d.digits.push_back(text[i]);
  }
  d.pointExponent = std::atoi(text.c_str() + ePos + 1);
  DropTrailingZeros(d);
  return d;
}

// Rounds `d` half away from zero so that it keeps its first `keep` digits
// (keep may be 0 or negative: the rounding position lies before the first
// digit). Trailing zeros are dropped afterwards.
void RoundHalfAway(Decimal& d, int keep) {
  if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
      d.digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[static_cast<std::size_t>(i)];
    } else {
      // 99..9 carried over (or keep == 0): one more place in front.
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointExponent;
    }
  }
  if (d.digits.empty()) {
    d = Decimal{};
    return;
  }
  DropTrailingZeros(d);
}

// Texts are built by appending to a std::string rather than by
// `const char* + std::string`, which gcc 12 at -O3 wrongly reports as an
// overlapping copy (-Wrestrict).

// The exponent form: first digit, "." and the rest when there is more than
// one digit, the letter, the exponent's sign and at least two digits.
std::string ExponentForm(const Decimal& d, char letter) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) {
    text += '.';
    text += d.digits.substr(1);
  }
  text += letter;
  text += d.pointExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(d.pointExponent);
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

// The digits of a rounded decimal as NumberText writes them (no sign).
std::string DigitsText(const Decimal& d, int precision, char letter) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.pointExponent - n + 1;  // power of ten of the last digit
  if (std::abs(e) <= precision && n + e <= precision) {
    if (n + e <= 0) {
      std::string text(1, '.');
      text.append(static_cast<std::size_t>(-(n + e)), '0');
      return text + d.digits;
    }
    if (e >= 0) return d.digits + std::string(static_cast<std::size_t>(e), '0');
    const auto split = static_cast<std::size_t>(n + e);
    return d.digits.substr(0, split) + "." + d.digits.substr(split);
  }
  return ExponentForm(d, letter);
}

// Text for a value that is not a number or is infinite (the rules above do
// not reach it; it is shown plainly rather than as garbage).
std::string NonFiniteText(double value) {
  if (std::isnan(value)) return " NaN";
  return value < 0 ? "-Inf" : " Inf";
}

std::string RealText(double value, int precision, char letter) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  Decimal d = SixteenDigits(value);
  RoundHalfAway(d, precision);
  std::string text(1, value < 0 ? '-' : ' ');
  return text + DigitsText(d, precision, letter);
}

}  // namespace

std::string NumberText(long long value) {
  // Magnitude in unsigned arithmetic so that the most negative value works.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string text(1, value < 0 ? '-' : ' ');
  return text + std::to_string(magnitude);
}

std::string NumberText(double value) { return RealText(value, kDoubleDigits, 'D'); }

// The float is widened exactly to double; its 16-digit decimal is then
// rounded to 7 digits.
std::string NumberText(float value) { return RealText(static_cast<double>(value), kFloatDigits, 'E'); }

std::string PrintedNumber(long long value) { return NumberText(value) + " "; }
std::string PrintedNumber(double value) { return NumberText(value) + " "; }

// "####.#": four positions before the point, the point, one decimal. The
// 16-digit decimal is rounded half away from zero to one decimal; integer
// digits (a "0" when there is none) with a "-" right before them when the
// value is negative fill the four positions from the right. Five to eight
// positions: "%" and the number in full. More than eight: "%" and the
// rounded number in the exponent form of NumberText ("%1.23456789D+08").
std::string FormattedNumber(double value) {
  if (!std::isfinite(value)) {
    std::string text = NonFiniteText(value);
    return std::string(1, '%') + (text[0] == ' ' ? text.substr(1) : text);
  }
  const std::string sign = value < 0 ? "-" : "";
  Decimal d = SixteenDigits(value);
  RoundHalfAway(d, d.pointExponent + 2);

  std::string integerDigits;
  char decimalDigit = '0';
  if (d.IsZero() || d.pointExponent < 0) {
    integerDigits = "0";
    if (!d.IsZero() && d.pointExponent == -1) decimalDigit = d.digits[0];
  } else {
    const auto integerCount = static_cast<std::size_t>(d.pointExponent) + 1;
    integerDigits = d.digits.substr(0, integerCount);
    integerDigits.resize(integerCount, '0');
    if (d.digits.size() > integerCount) decimalDigit = d.digits[integerCount];
  }

  const std::string whole = sign + integerDigits;
  if (whole.size() <= 4) return std::string(4 - whole.size(), ' ') + whole + "." + decimalDigit;
  if (whole.size() <= 8) return "%" + whole + "." + decimalDigit;
  return "%" + sign + ExponentForm(d, 'D');
}

}  // namespace dravo
