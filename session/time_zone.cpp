// Fixed and named time zones (the system's tz database through the date
// library) on the ReducedJD scale.

#include "session/time_zone.h"

#include <date/tz.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "text/shown_text.h"

namespace dravo {
namespace {

// ReducedJD of 1970 January 1, 0h UT, the system clock's epoch.
constexpr double kUnixEpochReducedJD = 40587.5;
constexpr double kSecondsPerDay = 86400;

// Rounds to the nearest second; floor after adding a half works before 1970 too. 40588.0 is half a
// day after the epoch and gives 43200. Callers bound the value first, since the cast is undefined
// for NaN or a huge number.
date::sys_seconds ToSys(double reducedJd) {
  const double seconds = std::floor((reducedJd - kUnixEpochReducedJD) * kSecondsPerDay + 0.5);
  return date::sys_seconds(std::chrono::seconds(static_cast<long long>(seconds)));
}

double ToReducedJD(date::sys_seconds t) {
  return kUnixEpochReducedJD + static_cast<double>(t.time_since_epoch().count()) / kSecondsPerDay;
}

}  // namespace

std::optional<ZoneRule> ZoneRule::Fixed(double hoursBehind) {
  if (!std::isfinite(hoursBehind) || std::fabs(hoursBehind) > 24) return std::nullopt;
  ZoneRule rule;
  // Stored as minutes, so -5.5 becomes -330; the test above keeps NaN and infinity away from
  // lround.
  rule.minutesBehind_ = static_cast<int>(std::lround(hoursBehind * 60));
  return rule;
}

ZoneRule ZoneRule::WholeHours(int16_t hoursBehind) {
  ZoneRule rule;
  rule.minutesBehind_ = 60 * hoursBehind;
  return rule;
}

std::optional<ZoneRule> ZoneRule::Named(const std::string& name, std::string& error) {
  try {
    ZoneRule rule;
    // The library's database owns the zone, and copies of the rule share this pointer. An unknown
    // name throws.
    rule.zone_ = date::locate_zone(name);
    rule.name_ = name;
    return rule;
  } catch (const std::exception& failure) {
    error = "no time zone \"" + ShownValue(name) + "\" in the system's time-zone database";
    return std::nullopt;
  }
}

int ZoneRule::OffsetMinutesAt(double reducedJd) const {
  // The field counts minutes behind UT and the result minutes ahead, hence the sign: 7 hours
  // behind is 420 stored and -420 returned.
  if (zone_ == nullptr) return -minutesBehind_;
  // Keeps the conversion to seconds far from overflow; such an instant is treated as UT.
  if (!std::isfinite(reducedJd) || std::fabs(reducedJd) > 1e7) return 0;
  const date::sys_info info = zone_->get_info(ToSys(reducedJd));
  // Whole minutes only: an offset of 3464 seconds gives 57.
  return static_cast<int>(info.offset.count() / 60);
}

double ZoneRule::LocalToReducedJD(int year, int month, int day, int hour, int minute) const {
  const date::local_days dayStart =
      date::local_days(date::year(year) / date::month(static_cast<unsigned>(month)) /
                       date::day(static_cast<unsigned>(day)));
  const date::local_seconds local = dayStart + std::chrono::hours(hour) + std::chrono::minutes(minute);
  if (zone_ == nullptr) {
    // A zone behind UT reaches the same clock time later, so the minutes are added: 20:00 at UT-7
    // is 03:00 UT the next day.
    return ToReducedJD(date::sys_seconds(local.time_since_epoch()) +
                       std::chrono::minutes(minutesBehind_));
  }
  // Unique or ambiguous (the earlier instant, with the first offset); a
  // time that does not occur is taken with the offset before the change,
  // which lands one change later.
  const date::local_info info = zone_->get_info(local);
  return ToReducedJD(date::sys_seconds(local.time_since_epoch()) - info.first.offset);
}

std::string ZoneRule::Name() const {
  if (zone_ != nullptr) return name_;
  const int east = -minutesBehind_;
  char text[64];
  if (east % 60 == 0) {
    std::snprintf(text, sizeof text, "UT%+d", east / 60);
  } else {
    // The sign is printed on its own because east / 60 is 0 within an hour of UT: -30 must give
    // "UT-0:30", not lose its minus.
    std::snprintf(text, sizeof text, "UT%c%d:%02d", east < 0 ? '-' : '+', std::abs(east) / 60,
                  std::abs(east) % 60);
  }
  return east == 0 ? std::string("UT") : std::string(text);
}

std::vector<ZoneChange> ZoneRule::ChangesBetween(double begin, double end) const {
  std::vector<ZoneChange> out;
  if (zone_ == nullptr || !std::isfinite(begin) || !std::isfinite(end) || std::fabs(begin) > 1e7 ||
      std::fabs(end) > 1e7) {
    return out;
  }
  const date::sys_seconds last = ToSys(end);
  date::sys_info info = zone_->get_info(ToSys(begin));
  // Each sys_info runs to the next change; a window of years holds a few.
  while (info.end < last && out.size() < 1000) {
    // A stretch's end is the first second of the next one, so asking there steps forward by one.
    const date::sys_info next = zone_->get_info(info.end);
    // Neighbouring stretches can differ in abbreviation alone; those are passed over, but the walk
    // still moves on.
    if (next.offset != info.offset) {
      out.push_back({ToReducedJD(info.end), static_cast<int>(info.offset.count() / 60),
                     static_cast<int>(next.offset.count() / 60), next.abbrev});
    }
    info = next;
  }
  return out;
}

std::string ZoneRule::AbbreviationAt(double reducedJd) const {
  if (zone_ == nullptr || !std::isfinite(reducedJd) || std::fabs(reducedJd) > 1e7) return "";
  return zone_->get_info(ToSys(reducedJd)).abbrev;
}

}  // namespace dravo
