#include "files/value_of_text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "text/ascii.h"

namespace dravo {
namespace {

// Blanks are skipped wherever they stand, also between digits.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A read position over the text that never shows a blank.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // The next non-blank character, upper-cased (letters count in either
  // case), or -1 at the end of the text.
  int Peek() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return -1;
    return static_cast<unsigned char>(AsciiUpper(text_[pos_]));
  }
  void Next() { ++pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Decimal digits that take part in the value; the rest are cut.
constexpr int kMaxSignificantDigits = 18;

// Decimal exponents are held to +-100000: every value of at most 18 digits
// with such an exponent is far outside the double range (about 1e-324 to
// 1.8e308), so holding them there changes no result and no exponent text
// can overflow an integer.
constexpr long long kExponentLimit = 100000;

// Significant hexadecimal digits that can still give a finite double:
// 16^256 = 2^1024 is beyond the largest double (just under 2^1024).
constexpr std::size_t kMaxHexDigits = 256;
// Octal: 8^342 = 2^1026, so 343 significant digits always overflow.
constexpr std::size_t kMaxOctalDigits = 342;

static_assert(FLT_EVAL_METHOD == 0, "the exact fast path needs plain double arithmetic");

// Integers up to 2^53 and powers of ten up to 10^22 are exact doubles.
constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;
constexpr int kMaxExactPowerOfTen = 22;
constexpr double kExactPowersOfTen[kMaxExactPowerOfTen + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The integer spelt by `hex` (significant digits, no leading zero), rounded
// once to the nearest double; nullopt beyond the double range.
std::optional<double> HexDigitsToDouble(const char* hex, std::size_t count) {
  if (count == 0) return 0.0;
  double value = 0;
  const auto result = std::from_chars(hex, hex + count, value, std::chars_format::hex);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// "&H..." hexadecimal (after the H).
std::optional<double> ReadHexadecimal(Cursor& in) {
  std::array<char, kMaxHexDigits> digits{};
  std::size_t count = 0;
  for (int c = in.Peek(); HexDigitValue(c) >= 0; c = in.Peek()) {
    in.Next();
    if (count == 0 && c == '0') continue;  // leading zeros carry nothing
    if (count == kMaxHexDigits) return std::nullopt;
    digits[count++] = static_cast<char>(c);
  }
  return HexDigitsToDouble(digits.data(), count);
}

// "&O..." or "&..." octal (after the O or the ampersand).
std::optional<double> ReadOctal(Cursor& in) {
  std::array<unsigned char, kMaxOctalDigits> digits{};
  std::size_t count = 0;
  for (int c = in.Peek(); c >= '0' && c <= '7'; c = in.Peek()) {
    in.Next();
    if (count == 0 && c == '0') continue;
    if (count == kMaxOctalDigits) return std::nullopt;
    digits[count++] = static_cast<unsigned char>(c - '0');
  }
  // Regroup the 3-bit digits into 4-bit hexadecimal digits, from the top.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::array<char, (kMaxOctalDigits * 3 + 3) / 4 + 1> hex{};
  const std::size_t bits = count * 3;
  std::size_t hexCount = 0;
  std::size_t bit = 0;  // index of the most significant bit not yet used
  std::size_t firstGroup = bits % 4 == 0 ? 4 : bits % 4;
  while (bit < bits) {
    const std::size_t group = bit == 0 ? firstGroup : 4;
    int value = 0;
    for (std::size_t k = 0; k < group; ++k, ++bit) {
      const std::size_t digit = bit / 3;
      const int shift = 2 - static_cast<int>(bit % 3);
      value = value * 2 + ((digits[digit] >> shift) & 1);
    }
    hex[hexCount++] = kHex[value];
  }
  return HexDigitsToDouble(hex.data(), hexCount);
}

// The significant digits of a decimal (at most kMaxSignificantDigits of
// them, leading zeros dropped) and the power of ten they are multiplied by.
struct DecimalDigits {
  std::array<char, kMaxSignificantDigits + 16> text{};
  int kept = 0;
  long long exponent = 0;
};

// Digits with one point, then an optional exponent ("E" or "D", a sign,
// digits), into `d`.
void ReadDigits(Cursor& in, DecimalDigits& d) {
  bool point = false;
  int c = in.Peek();
  for (;; c = in.Peek()) {
    if (c >= '0' && c <= '9') {
      if (d.kept == 0 && c == '0') {
        if (point) --d.exponent;
      } else if (d.kept < kMaxSignificantDigits) {
        d.text[static_cast<std::size_t>(d.kept++)] = static_cast<char>(c);
        if (point) --d.exponent;
      } else if (!point) {
        ++d.exponent;  // a cut digit before the point still counts its place
      }
      in.Next();
    } else if (c == '.' && !point) {
      point = true;
      in.Next();
    } else {
      break;
    }
  }
  if (c != 'E' && c != 'D') return;
  in.Next();
  bool exponentNegative = false;
  c = in.Peek();
  if (c == '+' || c == '-') {
    exponentNegative = c == '-';
    in.Next();
  }
  long long written = 0;
  for (c = in.Peek(); c >= '0' && c <= '9'; c = in.Peek()) {
    if (written < kExponentLimit) written = written * 10 + (c - '0');
    in.Next();
  }
  d.exponent += exponentNegative ? -written : written;
}

// The value +-mantissa * 10^exponent of `d` (some digits kept), rounded
// once; nullopt beyond the range of a double, +0 below it.
std::optional<double> DecimalValue(DecimalDigits& d, bool negative) {
  const int kept = d.kept;
  long long exponent = std::clamp(d.exponent, -kExponentLimit, kExponentLimit);
  std::array<char, kMaxSignificantDigits + 16>& text = d.text;
  // Fast exact path: a mantissa of at most 2^53 and a power of ten up to
  // 10^22 are both exact doubles, so one multiplication or division rounds
  // the exact quotient once, as the full conversion would. Doubles are
  // SSE2 arithmetic on the target (no extended-precision double rounding).
  std::uint64_t mantissa = 0;
  for (int i = 0; i < kept; ++i) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[static_cast<std::size_t>(i)] - '0');
  }
  if (mantissa <= kExactIntegerLimit && exponent >= -kMaxExactPowerOfTen &&
      exponent <= kMaxExactPowerOfTen) {
    const double whole = static_cast<double>(mantissa);
    const double scale = kExactPowersOfTen[exponent < 0 ? -exponent : exponent];
    const double value = exponent < 0 ? whole / scale : whole * scale;
    return negative ? -value : value;
  }
  text[static_cast<std::size_t>(kept)] = 'e';
  char* const textEnd = text.data() + text.size();
  const auto written = std::to_chars(text.data() + kept + 1, textEnd, exponent);
  double value = 0;
  const auto parsed = std::from_chars(text.data(), written.ptr, value, std::chars_format::scientific);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Out of range one way or the other: the place of the leading digit
    // tells which.
    if (exponent + kept > 0) return std::nullopt;
    return 0.0;  // too small for a double: 0, not a failure
  }
  if (parsed.ec != std::errc()) return 0.0;  // cannot happen: the text is well formed
  return negative ? -value : value;
}

// Sign, digits with one point, optional exponent.
std::optional<double> ReadDecimal(Cursor& in) {
  bool negative = false;
  const int c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Next();
  }
  DecimalDigits digits;
  ReadDigits(in, digits);
  if (digits.kept == 0) return 0.0;  // no digits, or only zeros: +0
  return DecimalValue(digits, negative);
}

// The common spelling read at once: an optional sign, then digits with at
// most one point and nothing else (no blank, no exponent), no digit cut,
// and a mantissa and power of ten that the exact path of DecimalValue
// takes. Its value is then that path's, by the same operations: the
// mantissa of the significant digits, divided by ten to the number of
// digits after the point (the exponent ReadDigits counts when no digit is
// cut). False for any other text, left to the full reading.
bool PlainDecimalValue(std::string_view text, double& value) {
  std::size_t k = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (k < n && (text[k] == '+' || text[k] == '-')) {
    negative = text[k] == '-';
    ++k;
  }
  std::uint64_t mantissa = 0;
  int significant = 0, afterPoint = 0;
  bool point = false;
  for (; k < n; ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      if (mantissa != 0 || c != '0') {
        if (++significant > kMaxSignificantDigits) return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      afterPoint += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (mantissa == 0) {
    value = 0.0;  // no digits, or only zeros: +0
    return true;
  }
  if (mantissa > kExactIntegerLimit || afterPoint > kMaxExactPowerOfTen) return false;
  const double whole = static_cast<double>(mantissa);
  const double v = afterPoint == 0 ? whole * kExactPowersOfTen[0] : whole / kExactPowersOfTen[afterPoint];
  value = negative ? -v : v;
  return true;
}

// Every other spelling (kept out of line: the plain one then needs no room
// for the digits of the others).
[[gnu::noinline]] std::optional<double> FullValueOfText(std::string_view text) {
  Cursor in(text);
  if (in.Peek() == '&') {
    in.Next();
    const int kind = in.Peek();
    if (kind == 'H') {
      in.Next();
      return ReadHexadecimal(in);
    }
    if (kind == 'O') in.Next();
    return ReadOctal(in);
  }
  return ReadDecimal(in);
}

}  // namespace

std::optional<double> ValueOfText(std::string_view text) {
  if (double value = 0; PlainDecimalValue(text, value)) return value;
  return FullValueOfText(text);
}

std::optional<int16_t> RoundToInteger(double x) {
  // Outside [-32768.5, 32767.5) nothing rounds into the 16-bit range:
  // -32768.5 itself rounds to the even -32768, 32767.5 to the even 32768,
  // which does not fit. NaN fails the test too.
  if (!(x >= -32768.5 && x < 32767.5)) return std::nullopt;
  const double whole = std::floor(x);
  const double fraction = x - whole;  // exact for every double in this range
  double nearest = whole;
  if (fraction > 0.5) {
    nearest = whole + 1;
  } else if (fraction == 0.5) {
    nearest = std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
  }
  return static_cast<int16_t>(nearest);
}

}  // namespace dravo
