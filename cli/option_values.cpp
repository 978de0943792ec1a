/*
 * Checks the values typed for the prediction options and converts those that are stored as numbers
 * or enums. CheckOptionValues first has CheckTexts validate the options that remain text in
 * PredictOptions, then handles the OptionTexts one by one. The numeric checks rest on
 * PlainDecimal, a stricter grammar than the library's number parsing. The first value refused ends
 * the check and is returned with its option and the form it should have had.
 */
#include "cli/option_values.h"

#include "session/run_keywords.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace dravo {
namespace {

// Compares directly instead of calling std::isdigit, which depends on the locale and is undefined
// for negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only; other bytes, such as those of UTF-8 sequences, pass through
// unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A plain decimal: an optional sign, digits, optionally a point and more
// digits ("-14.25", "7", "+0.5", ".5"); no exponent, no blanks. Its value,
// its whole part and the digits after the point.
struct Decimal {
  double value = 0;
  bool negative = false;
  // Both parts are views into the text that was parsed and are valid only while that text lives.
  // The sign is in neither of them.
  std::string_view whole;
  std::string_view fraction;
};

std::optional<Decimal> PlainDecimal(std::string_view text) {
  Decimal d;
  // The sign is taken off by hand because from_chars does not accept a plus. A second sign then
  // fails the digit check.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    d.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  d.whole = text.substr(0, point);
  d.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // One side of the point may be empty, so "5." and ".5" pass, but a lone point or an empty text
  // does not.
  if (d.whole.empty() && d.fraction.empty()) return std::nullopt;
  for (char c : d.whole) {
    if (!IsDigit(c)) return std::nullopt;
  }
  // Also catches a second point and an exponent, since `fraction` is everything after the first
  // point.
  for (char c : d.fraction) {
    if (!IsDigit(c)) return std::nullopt;
  }
  if (d.whole.size() > 12) return std::nullopt;  // no option needs more
  double magnitude = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  d.value = d.negative ? -magnitude : magnitude;
  return d;
}

// DDD.MMSS within `limit` degrees either way: the two digits after the
// point are minutes, the next two and any further digits seconds, both
// below 60 ("14.65" has 65 minutes).
bool IsPackedAngle(const std::string& text, double limit) {
  const std::optional<Decimal> d = PlainDecimal(text);
  if (!d || d->whole.empty()) return false;
  std::string digits(d->fraction);
  // Missing places count as zeros on the right: "14.5" is padded to "5000" and means 50 minutes,
  // not 5.
  if (digits.size() < 4) digits.resize(4, '0');
  const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
  // Puts the point after the second digit of the seconds. "14.25305" has the fraction "25305",
  // giving 25 minutes and the text "30.50", which is 30.5 seconds. The added "0" keeps a digit
  // after the point.
  const std::string secondsText = digits.substr(2, 2) + "." + digits.substr(4) + "0";
  double seconds = 0;
  std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds);
  if (minutes >= 60 || seconds >= 60) return false;
  double degrees = 0;
  std::from_chars(d->whole.data(), d->whole.data() + d->whole.size(), degrees);
  // The whole part carries no sign, so one comparison covers both directions. With limit 180,
  // "180.0000" passes and "180.0001", one second more, does not.
  return degrees + minutes / 60.0 + seconds / 3600.0 <= limit;
}

bool IsInRange(const std::string& text, double low, double high) {
  const std::optional<Decimal> d = PlainDecimal(text);
  return d && d->value >= low && d->value <= high;
}

std::optional<long> WholeNumber(const std::string& text) {
  const std::optional<Decimal> d = PlainDecimal(text);
  // The fraction of "7." is empty too, so the point itself has to be searched for. Negative
  // numbers come through, and callers must check the range.
  if (!d || !d->fraction.empty() || text.find('.') != std::string::npos) return std::nullopt;
  return static_cast<long>(d->value);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// YYYY-MM-DD, a day that the calendar has, in the years 1000 to 9999.
bool IsCalendarDate(const std::string& text) {
  // The fixed length, the dashes and the digit check guarantee that the std::stoi calls below get
  // pure digits and cannot throw.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (!IsDigit(text[k])) return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it is used as an index into kDays.
  if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
  // February gets its extra day here: 2024-02-29 passes, while 2023-02-29 exceeds a last day of
  // 28.
  const int last = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= last;
}

// Only the typed text is lowered, so names in the table must be in lower case to be found.
template <typename T, std::size_t N>
std::optional<T> Named(const std::string& text, const std::array<std::pair<std::string_view, T>, N>& names) {
  const std::string lower = Lower(text);
  for (const auto& [name, value] : names) {
    if (lower == name) return value;
  }
  return std::nullopt;
}

// The array size must equal the number of entries: a spare slot would have an empty name, which an
// empty text would match.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 8> kFormats = {{
    {"report", OutputFormat::Report}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json},
    {"ics", OutputFormat::Ics}, {"svg", OutputFormat::Svg}, {"pdf", OutputFormat::Pdf},
    {"png", OutputFormat::Png}, {"html", OutputFormat::Html}}};
constexpr std::array<std::pair<std::string_view, ReportEncoding>, 3> kEncodings = {{
    {"utf-8", ReportEncoding::Utf8}, {"utf8", ReportEncoding::Utf8}, {"cp437", ReportEncoding::Cp437}}};

// The checks of the options held as text, in the order of --help.
std::optional<OptionRefusal> CheckTexts(const PredictOptions& o) {
  // Options that were not given are skipped. This function only validates; the accepted texts stay
  // in `o` as typed.
  const auto refuse = [](const char* option, const std::string& value, OptionForm form) {
    return std::optional<OptionRefusal>(OptionRefusal{option, value, form});
  };
  if (o.longitude && !IsPackedAngle(*o.longitude, 180)) {
    return refuse("--longitude", *o.longitude, OptionForm::Longitude);
  }
  if (o.latitude && !IsPackedAngle(*o.latitude, 90)) {
    return refuse("--latitude", *o.latitude, OptionForm::Latitude);
  }
  // The time zone is a plain decimal number, not packed minutes like the angles above: "5.5" is
  // five and a half.
  if (o.timeZone && !IsInRange(*o.timeZone, -24, 24)) {
    return refuse("--time-zone", *o.timeZone, OptionForm::TimeZone);
  }
  if (o.date && !IsCalendarDate(*o.date)) return refuse("--date", *o.date, OptionForm::Date);
  if (o.nights) {
    const std::optional<long> n = WholeNumber(*o.nights);
    if (!n || *n < 1 || *n > kMaxNights) return refuse("--nights", *o.nights, OptionForm::Nights);
  }
  if (o.maxSun && !IsInRange(*o.maxSun, -90, 90)) {
    return refuse("--max-sun", *o.maxSun, OptionForm::Altitude);
  }
  if (o.minStar && !IsInRange(*o.minStar, -90, 90)) {
    return refuse("--min-star", *o.minStar, OptionForm::Altitude);
  }
  return std::nullopt;
}

}  // namespace

// Values are stored as soon as they pass, so after a refusal `o` may be partly updated and should
// not be used for a run. The texts in `o` itself are checked first and therefore win when several
// options are wrong.
std::optional<OptionRefusal> CheckOptionValues(const OptionTexts& t, PredictOptions& o) {
  if (std::optional<OptionRefusal> refusal = CheckTexts(o)) return refusal;
  const auto refuse = [](const char* option, const std::string& value, OptionForm form) {
    return std::optional<OptionRefusal>(OptionRefusal{option, value, form});
  };
  if (t.format) {
    const std::optional<OutputFormat> format = Named(*t.format, kFormats);
    if (!format) return refuse("--format", *t.format, OptionForm::Format);
    o.format = *format;
  }
  if (t.encoding) {
    const std::optional<ReportEncoding> encoding = Named(*t.encoding, kEncodings);
    if (!encoding) return refuse("--encoding", *t.encoding, OptionForm::Encoding);
    o.encoding = *encoding;
  }
  if (t.jobs) {
    const std::optional<long> jobs = WholeNumber(*t.jobs);
    // 0 is accepted and passed on. The upper bound also ensures that the conversion to int cannot
    // overflow.
    if (!jobs || *jobs < 0 || *jobs > 1024) return refuse("--jobs", *t.jobs, OptionForm::Jobs);
    o.jobs = static_cast<int>(*jobs);
  }
  if (t.elements) {
    // The keyword lookup gets the text in lower case, but a refusal quotes it as typed.
    const std::optional<ElementsScale> elements = ElementsOfKeyword(Lower(*t.elements));
    if (!elements) return refuse("--elements", *t.elements, OptionForm::Elements);
    o.elements = *elements;
  }
  if (t.duration) {
    const std::optional<Decimal> d = PlainDecimal(*t.duration);
    // Both ends are excluded: 0 and 240 are refused, 0.5 and 239.9 pass.
    if (!d || !(d->value > 0 && d->value < 240)) {
      return refuse("--duration", *t.duration, OptionForm::Duration);
    }
    o.durationHours = d->value;
  }
  if (t.eventSpan) {
    const std::optional<Decimal> d = PlainDecimal(*t.eventSpan);
    if (!d || !(d->value > 0 && d->value < 240)) {
      return refuse("--event-span", *t.eventSpan, OptionForm::Duration);
    }
    o.eventSpanHours = d->value;
  }
  if (o.columns) {
    // The parsed map is stored before the test, so a refused text leaves `columnMap` empty.
    o.columnMap = ParseCatalogueColumnMap(*o.columns);
    if (!o.columnMap) return refuse("--columns", *o.columns, OptionForm::Columns);
  }
  if (t.coverage) {
    const std::optional<CoverageMode> coverage = CoverageOfKeyword(Lower(*t.coverage));
    if (!coverage) return refuse("--coverage", *t.coverage, OptionForm::Coverage);
    o.coverage = *coverage;
  }
  return std::nullopt;
}

}  // namespace dravo
