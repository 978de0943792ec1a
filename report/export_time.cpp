// Machine-format times of an instant: one rounding to the whole second, the
// carry through minute, hour, day, month and year, then the texts.

#include <date/date.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "report/export_rows.h"

namespace dravo {
namespace {

// Reduced JD 40587.5 is 1970 January 1, 0h UT.
constexpr long double kUnixEpochReducedJd = 40587.5L;
// Beyond this many days from 1970 (years -25000 to 29000 or so) an instant
// is held at the limit; every real minimum lies far inside.
constexpr long double kLimitDays = 1e7L;

}  // namespace

ExportTime ExportTimeOf(double reducedJd, int offsetMinutes) {
  long double days = static_cast<long double>(reducedJd) - kUnixEpochReducedJd;
  if (!(days > -kLimitDays)) days = -kLimitDays;  // NaN too
  if (days > kLimitDays) days = kLimitDays;
  // One rounding, to the nearest second (ties to even), in extended
  // precision: the double's own resolution here is some microseconds.
  const auto seconds = static_cast<long long>(std::nearbyint(days * 86400.0L));
  const date::sys_seconds instant{std::chrono::seconds(seconds)};
  const date::sys_seconds local = instant + std::chrono::minutes(offsetMinutes);
  const date::sys_days day = date::floor<date::days>(local);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<std::chrono::seconds> clock{local - day};
  ExportTime out;
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(clock.hours().count());
  out.minute = static_cast<int>(clock.minutes().count());
  out.second = static_cast<int>(clock.seconds().count());
  out.offsetMinutes = offsetMinutes;
  return out;
}

namespace {

// Two digits of 0..99 at `at`.
void PutTwo(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

bool TwoDigits(int value) { return value >= 0 && value <= 99; }

// "YYYY-MM-DD", `separator`, "HH:MM:SS" appended to `out`.
void AppendDateTime(std::string& out, const ExportTime& t, char separator) {
  if (t.year < 0 || t.year > 9999 || !TwoDigits(t.month) || !TwoDigits(t.day) || !TwoDigits(t.hour) ||
      !TwoDigits(t.minute) || !TwoDigits(t.second)) {
    // Beyond the four-digit years (no real minimum): as printf writes it.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", t.year, t.month, t.day, separator,
                  t.hour, t.minute, t.second);
    out += text;
    return;
  }
  char text[19] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', separator,
                   '0', '0', ':', '0', '0', ':', '0', '0'};
  PutTwo(text, t.year / 100);
  PutTwo(text + 2, t.year % 100);
  PutTwo(text + 5, t.month);
  PutTwo(text + 8, t.day);
  PutTwo(text + 11, t.hour);
  PutTwo(text + 14, t.minute);
  PutTwo(text + 17, t.second);
  out.append(text, sizeof text);
}

// "+05:30" appended to `out`.
void AppendOffsetText(std::string& out, int offsetMinutes) {
  const int magnitude = std::abs(offsetMinutes);
  if (!TwoDigits(magnitude / 60)) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    out += text;
    return;
  }
  char text[6] = {offsetMinutes < 0 ? '-' : '+', '0', '0', ':', '0', '0'};
  PutTwo(text + 1, magnitude / 60);
  PutTwo(text + 4, magnitude % 60);
  out.append(text, sizeof text);
}

}  // namespace

void AppendSpreadsheetText(std::string& out, const ExportTime& t) { AppendDateTime(out, t, ' '); }

std::string IsoText(const ExportTime& t, bool utcZ) {
  std::string out;
  out.reserve(25);
  AppendDateTime(out, t, 'T');
  if (utcZ && t.offsetMinutes == 0) {
    out += 'Z';
  } else {
    AppendOffsetText(out, t.offsetMinutes);
  }
  return out;
}

std::string SpreadsheetText(const ExportTime& t) {
  std::string text;
  AppendSpreadsheetText(text, t);
  return text;
}

std::string OffsetText(int offsetMinutes) {
  std::string text;
  AppendOffsetText(text, offsetMinutes);
  return text;
}

std::string IcsUtcText(const ExportTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string CsvFieldText(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

const ExportNight* NightOn(const ExportData& data, const std::string& date) {
  for (const ExportNight& n : data.nights) {
    if (n.date == date) return &n;
  }
  return nullptr;
}

}  // namespace dravo
