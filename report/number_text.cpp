// The system's number-to-text rules.
//
// A real value is first written as its nearest decimal of at most 16
// significant digits (ties to the even neighbour, on the exact binary value),
// and every later rounding works on that decimal digit string, half away from
// zero. Single-precision values are thus rounded twice: to 16 digits, then
// to 7. The digits are kept in a fixed array and the text is made in a
// buffer on the stack: one string is made per number, at the end.

#include "report/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace dravo {
namespace {

// Significant digits of a double and of a single-precision value.
constexpr int kDoubleDigits = 16;
constexpr int kFloatDigits = 7;
// Room for any text made here: the longest is the fixed form of a value
// whose last digit stands for 10^-16 (".", sixteen zeros, sixteen digits)
// with its sign.
constexpr std::size_t kTextRoom = 64;

// A non-negative decimal: digits d1 d2 ... dn (no leading zero, no trailing
// zero), the first digit standing for 10^pointExponent. Zero is "0" with
// exponent 0.
struct Decimal {
  char digits[kDoubleDigits + 2] = {'0'};  // one more for a carry in front
  int count = 1;
  int pointExponent = 0;
  bool IsZero() const { return count == 1 && digits[0] == '0'; }
  void SetZero() {
    digits[0] = '0';
    count = 1;
    pointExponent = 0;
  }
};

void DropTrailingZeros(Decimal& d) {
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  if (d.IsZero()) d.pointExponent = 0;
}

// The nearest decimal of at most 16 significant digits to |value| (finite),
// ties to even: the correctly rounded scientific form with 15 digits after
// the point.
Decimal SixteenDigits(double value) {
  Decimal d;
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return d;
  char buffer[kTextRoom];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kDoubleDigits - 1);
  // d.ddddddddddddddde+XX: the first digit, the point, fifteen digits.
  d.digits[0] = buffer[0];
  std::memcpy(d.digits + 1, buffer + 2, kDoubleDigits - 1);
  d.count = kDoubleDigits;
  const char* at = buffer + 2 + (kDoubleDigits - 1) + 1;  // after the 'e'
  const bool negative = *at == '-';
  int exponent = 0;
  for (++at; at < result.ptr; ++at) exponent = exponent * 10 + (*at - '0');
  d.pointExponent = negative ? -exponent : exponent;
  DropTrailingZeros(d);
  return d;
}

// Rounds `d` half away from zero so that it keeps its first `keep` digits
// (keep may be 0 or negative: the rounding position lies before the first
// digit). Trailing zeros are dropped afterwards.
void RoundHalfAway(Decimal& d, int keep) {
  if (d.IsZero() || keep >= d.count) return;
  if (keep < 0) {
    d.SetZero();
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // 99..9 carried over (or keep == 0): one more place in front.
      std::memmove(d.digits + 1, d.digits, static_cast<std::size_t>(d.count));
      d.digits[0] = '1';
      ++d.count;
      ++d.pointExponent;
    }
  }
  if (d.count == 0) {
    d.SetZero();
    return;
  }
  DropTrailingZeros(d);
}

// Appends to a text on the stack.
struct Text {
  char bytes[kTextRoom];
  std::size_t size = 0;
  void Put(char c) { bytes[size++] = c; }
  void Put(const char* from, std::size_t n) {
    std::memcpy(bytes + size, from, n);
    size += n;
  }
  void Repeat(char c, std::size_t n) {
    std::memset(bytes + size, c, n);
    size += n;
  }
  std::string String() const { return std::string(bytes, size); }
};

// The exponent form: first digit, "." and the rest when there is more than
// one digit, the letter, the exponent's sign and at least two digits.
void ExponentForm(const Decimal& d, char letter, Text& out) {
  out.Put(d.digits[0]);
  if (d.count > 1) {
    out.Put('.');
    out.Put(d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  out.Put(letter);
  out.Put(d.pointExponent < 0 ? '-' : '+');
  const int magnitude = std::abs(d.pointExponent);
  if (magnitude < 10) out.Put('0');
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  out.Put(digits, static_cast<std::size_t>(end - digits));
}

// The digits of a rounded decimal as NumberText writes them (no sign).
void DigitsText(const Decimal& d, int precision, char letter, Text& out) {
  const int n = d.count;
  const int e = d.pointExponent - n + 1;  // power of ten of the last digit
  if (std::abs(e) <= precision && n + e <= precision) {
    if (n + e <= 0) {
      out.Put('.');
      out.Repeat('0', static_cast<std::size_t>(-(n + e)));
      out.Put(d.digits, static_cast<std::size_t>(n));
      return;
    }
    if (e >= 0) {
      out.Put(d.digits, static_cast<std::size_t>(n));
      out.Repeat('0', static_cast<std::size_t>(e));
      return;
    }
    const auto split = static_cast<std::size_t>(n + e);
    out.Put(d.digits, split);
    out.Put('.');
    out.Put(d.digits + split, static_cast<std::size_t>(n) - split);
    return;
  }
  ExponentForm(d, letter, out);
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
  Text text;
  text.Put(value < 0 ? '-' : ' ');
  DigitsText(d, precision, letter, text);
  return text.String();
}

}  // namespace

std::string NumberText(long long value) {
  // Magnitude in unsigned arithmetic so that the most negative value works.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  Text text;
  text.Put(value < 0 ? '-' : ' ');
  text.size = static_cast<std::size_t>(std::to_chars(text.bytes + 1, text.bytes + kTextRoom, magnitude).ptr -
                                       text.bytes);
  return text.String();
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
    integerDigits.assign(d.digits, std::min(integerCount, static_cast<std::size_t>(d.count)));
    integerDigits.resize(integerCount, '0');
    if (static_cast<std::size_t>(d.count) > integerCount) decimalDigit = d.digits[integerCount];
  }

  const std::string whole = sign + integerDigits;
  if (whole.size() <= 4) return std::string(4 - whole.size(), ' ') + whole + "." + decimalDigit;
  if (whole.size() <= 8) return "%" + whole + "." + decimalDigit;
  Text exponent;
  ExponentForm(d, 'D', exponent);
  return "%" + sign + exponent.String();
}

}  // namespace dravo
