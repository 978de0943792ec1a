#include "files/catalogue_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>

namespace dravo {
namespace {

constexpr std::string_view kUnicodeMinus = "\xE2\x88\x92";  // U+2212

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Takes a leading +, - or U+2212 off `text`; true when it was a minus.
bool TakeSign(std::string_view& text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    return false;
  }
  if (text.starts_with('-')) {
    text.remove_prefix(1);
    return true;
  }
  if (text.starts_with(kUnicodeMinus)) {
    text.remove_prefix(kUnicodeMinus.size());
    return true;
  }
  return false;
}

// The whole of `text` as one number by std::from_chars, no sign allowed.
CatalogueReason FromChars(std::string_view text, double& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return CatalogueReason::NotANumber;
  }
  double v = 0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range && ptr == end) return CatalogueReason::NumberOutOfRange;
  if (ec != std::errc() || ptr != end) return CatalogueReason::NotANumber;
  if (std::isnan(v)) return CatalogueReason::NotANumber;
  if (std::isinf(v)) return CatalogueReason::NotFinite;
  value = v;
  return CatalogueReason::None;
}

// What the first part of a sexagesimal angle was marked as.
enum class FirstUnit { Unmarked, Hours, Degrees };

// The marks that may close a sexagesimal part: `part` is the 0-based part
// they belong to. Letters count in either case.
struct PartMark {
  std::string_view text;
  int part;
  FirstUnit unit;
};
constexpr std::array<PartMark, 14> kPartMarks = {{
    {"h", 0, FirstUnit::Hours},
    {"H", 0, FirstUnit::Hours},
    {"d", 0, FirstUnit::Degrees},
    {"D", 0, FirstUnit::Degrees},
    {"\xC2\xB0", 0, FirstUnit::Degrees},  // degree sign
    {"\xC2\xBA", 0, FirstUnit::Degrees},  // masculine ordinal, often typed for it
    {"m", 1, FirstUnit::Unmarked},
    {"M", 1, FirstUnit::Unmarked},
    {"'", 1, FirstUnit::Unmarked},
    {"\xE2\x80\xB2", 1, FirstUnit::Unmarked},  // prime
    {"s", 2, FirstUnit::Unmarked},
    {"S", 2, FirstUnit::Unmarked},
    {"\"", 2, FirstUnit::Unmarked},
    {"\xE2\x80\xB3", 2, FirstUnit::Unmarked},  // double prime
}};

// True when the unsigned magnitude is written in parts rather than as one
// decimal number: it holds a blank, a colon or a part mark.
bool LooksSexagesimal(std::string_view magnitude) {
  for (char c : magnitude) {
    if (IsBlank(c) || c == ':' || c == '\'' || c == '"') return true;
    if (static_cast<unsigned char>(c) >= 0x80) return true;  // a non-ASCII mark
    switch (c) {
      case 'h': case 'H': case 'd': case 'D': case 'm': case 'M': case 's': case 'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

// An unsigned sexagesimal angle: one to three parts, each digits with an
// optional point; only the last may have a fraction.
struct Sexagesimal {
  double value = 0;  // first part + minutes / 60 + seconds / 3600, in the first part's unit
  FirstUnit unit = FirstUnit::Unmarked;
};

CatalogueReason ParseSexagesimal(std::string_view text, CatalogueReason bad, Sexagesimal& out) {
  std::array<double, 3> parts{};
  int count = 0;
  bool fractionBeforeLast = false;
  bool lastHadPoint = false;
  std::size_t pos = 0;
  for (;;) {
    if (count == 3) return bad;
    const std::size_t start = pos;
    while (pos < text.size() && (IsDigit(text[pos]) || text[pos] == '.')) ++pos;
    const std::string_view digits = text.substr(start, pos - start);
    double part = 0;
    if (FromChars(digits, part) != CatalogueReason::None) return bad;
    if (lastHadPoint) fractionBeforeLast = true;
    lastHadPoint = digits.find('.') != std::string_view::npos;
    parts[static_cast<std::size_t>(count)] = part;

    bool separated = false;
    for (const PartMark& mark : kPartMarks) {
      if (text.substr(pos).starts_with(mark.text)) {
        if (mark.part != count) return bad;
        if (count == 0) out.unit = mark.unit;
        pos += mark.text.size();
        separated = true;
        break;
      }
    }
    ++count;
    while (pos < text.size() && IsBlank(text[pos])) {
      ++pos;
      separated = true;
    }
    bool colon = false;
    if (pos < text.size() && text[pos] == ':') {
      colon = separated = true;
      ++pos;
      while (pos < text.size() && IsBlank(text[pos])) ++pos;
    }
    if (pos == text.size()) {
      if (colon) return bad;  // "03:08:" lacks its last part
      break;
    }
    if (!separated) return bad;
  }
  if (fractionBeforeLast) return bad;
  if (count >= 2 && parts[1] >= 60) return CatalogueReason::MinutesTooLarge;
  if (count >= 3 && parts[2] >= 60) return CatalogueReason::SecondsTooLarge;
  out.value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
  return CatalogueReason::None;
}

// The digits of a plain decimal ("2452501.8802"): an integer part of
// digits, then optionally a point and digits. False for anything else
// (exponents, signs).
bool SplitPlainDecimal(std::string_view text, std::string_view& integer,
                       std::string_view& fraction) {
  const std::size_t point = text.find('.');
  integer = text.substr(0, point);
  fraction = point == std::string_view::npos ? std::string_view() : text.substr(point);
  if (integer.empty()) return false;
  for (char c : integer) {
    if (!IsDigit(c)) return false;
  }
  for (std::size_t i = 1; i < fraction.size(); ++i) {
    if (!IsDigit(fraction[i])) return false;
  }
  return true;
}

// `text` (a number std::from_chars reads) as a long double, so that a full
// Julian date keeps its last digits through the subtraction of 2400000.
long double LongDoubleOf(std::string_view text) {
  long double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  return v;
}

}  // namespace

CatalogueReason ParseCatalogueNumber(std::string_view text, double& value) {
  text = Trim(text);
  if (text.empty()) return CatalogueReason::Empty;
  const bool negative = TakeSign(text);
  double magnitude = 0;
  const CatalogueReason reason = FromChars(text, magnitude);
  if (reason != CatalogueReason::None) return reason;
  value = negative ? -magnitude : magnitude;
  return CatalogueReason::None;
}

CatalogueReason ParseRightAscension(std::string_view text, RaDecimalUnit decimalUnit,
                                    double& hours) {
  text = Trim(text);
  if (text.empty()) return CatalogueReason::Empty;
  const bool negative = TakeSign(text);
  text = Trim(text);
  bool inHours = decimalUnit == RaDecimalUnit::Hours;
  double value = 0;
  if (LooksSexagesimal(text)) {
    Sexagesimal angle;
    const CatalogueReason reason =
        ParseSexagesimal(text, CatalogueReason::BadRightAscension, angle);
    if (reason != CatalogueReason::None) return reason;
    // Parts are hours unless the first is marked as degrees.
    inHours = angle.unit != FirstUnit::Degrees;
    value = angle.value;
  } else {
    const CatalogueReason reason = FromChars(text, value);
    if (reason == CatalogueReason::NumberOutOfRange) return reason;
    if (reason != CatalogueReason::None) return CatalogueReason::BadRightAscension;
  }
  const CatalogueReason outOfRange =
      inHours ? CatalogueReason::RaHoursOutOfRange : CatalogueReason::RaDegreesOutOfRange;
  if (negative && value > 0) return outOfRange;
  const double fullCircle = inHours ? 24.0 : 360.0;
  if (value == fullCircle) value = 0;  // "24 00 00.0" is where the circle closes: 0 h
  if (value > fullCircle) return outOfRange;
  hours = inHours ? value : value / 15.0;
  return CatalogueReason::None;
}

CatalogueReason ParseDeclination(std::string_view text, double& degrees) {
  text = Trim(text);
  if (text.empty()) return CatalogueReason::Empty;
  const bool negative = TakeSign(text);
  text = Trim(text);
  double magnitude = 0;
  if (LooksSexagesimal(text)) {
    Sexagesimal angle;
    const CatalogueReason reason = ParseSexagesimal(text, CatalogueReason::BadDeclination, angle);
    if (reason != CatalogueReason::None) return reason;
    if (angle.unit == FirstUnit::Hours) return CatalogueReason::BadDeclination;
    magnitude = angle.value;
  } else {
    const CatalogueReason reason = FromChars(text, magnitude);
    if (reason == CatalogueReason::NumberOutOfRange) return reason;
    if (reason != CatalogueReason::None) return CatalogueReason::BadDeclination;
  }
  if (magnitude > 90.0) return CatalogueReason::DecOutOfRange;
  degrees = negative ? -magnitude : magnitude;
  return CatalogueReason::None;
}

CatalogueReason ParseJulianEpoch(std::string_view text, double offsetDays, double& reducedJd) {
  double value = 0;
  const CatalogueReason reason = ParseCatalogueNumber(text, value);
  if (reason != CatalogueReason::None) return reason;
  std::string_view digits = Trim(text);
  const bool negative = TakeSign(digits);

  if (value >= kReducedJdOrigin && value < kFullJdEnd) {
    std::string_view integer;
    std::string_view fraction;
    unsigned long long whole = 0;
    if (SplitPlainDecimal(digits, integer, fraction) &&
        std::from_chars(integer.data(), integer.data() + integer.size(), whole).ec ==
            std::errc() &&
        whole >= 2400000) {
      // Take 2400000 off the integer digits and read the rest once: the
      // result is the double nearest to the reduced date as written.
      std::array<char, 24> buffer{};
      const auto done = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      whole - 2400000);
      std::string reduced(buffer.data(), done.ptr);
      reduced.append(fraction);
      return FromChars(reduced, reducedJd);
    }
    reducedJd = static_cast<double>(LongDoubleOf(digits) - 2400000.0L);
    return CatalogueReason::None;
  }
  // Below the column's origin, an offset value is negative: "t0
  // (BJD-2457000)" = -1471.895 is BJD 2455528.105.
  if (value < kReducedJdEnd && (value >= 0 || (offsetDays > 0 && value >= -offsetDays))) {
    if (offsetDays == 0) {
      reducedJd = value + 0.0;  // no -0
      return CatalogueReason::None;
    }
    const long double magnitude = value == 0 ? 0.0L : LongDoubleOf(digits);
    const long double exact = negative ? -magnitude : magnitude;
    const double reduced = static_cast<double>(exact + static_cast<long double>(offsetDays));
    if (!(reduced >= 0 && reduced < kReducedJdEnd)) return CatalogueReason::EpochOutOfRange;
    reducedJd = reduced;
    return CatalogueReason::None;
  }
  return CatalogueReason::EpochOutOfRange;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool HasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace dravo
