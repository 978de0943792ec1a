#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace date {
class time_zone;
}

namespace dravo {

// An instant at which a zone's offset from UT changes.
struct ZoneChange {
  double reducedJd = 0;       // UT
  int offsetBefore = 0;       // minutes ahead of UT
  int offsetAfter = 0;
  std::string abbreviationAfter;  // "CET"
};

// The local time of a calculation: a fixed offset (whole or fractional
// hours behind UT, as the dialogue counts them) or a named zone of the
// system's tz database, whose offset follows the zone's rules (daylight
// saving included) at each instant.
class ZoneRule {
 public:
  // A fixed zone `hoursBehind` hours behind UT (7 for UT-7, -5.5 for India),
  // taken to the whole minute; nullopt beyond +-24 h or not finite.
  static std::optional<ZoneRule> Fixed(double hoursBehind);
  // The dialogue's zone: `hoursBehind` whole hours behind UT, any of them.
  static ZoneRule WholeHours(int16_t hoursBehind);
  // A zone of the tz database ("Europe/Prague"); nullopt with `error` set
  // when the database has no such zone.
  static std::optional<ZoneRule> Named(const std::string& name, std::string& error);

  // Whether local time is UT minus a whole number of hours at every instant:
  // the dialogue's rule, with its exact digits.
  bool IsWholeHours() const { return zone_ == nullptr && minutesBehind_ % 60 == 0; }
  // Hours behind UT for a whole-hour fixed zone.
  int16_t WholeHoursBehind() const { return static_cast<int16_t>(minutesBehind_ / 60); }

  // Minutes by which local time is ahead of UT at a ReducedJD (UT) instant:
  // -420 for UT-7, +60 for Central European Time in winter.
  int OffsetMinutesAt(double reducedJd) const;

  // The ReducedJD (UT) of a local clock time (hour may be 0..23); where
  // the local time occurs twice (the autumn change) the earlier instant,
  // where it does not occur (spring) the instant one offset later.
  double LocalToReducedJD(int year, int month, int day, int hour, int minute) const;

  // "UT-7", "UT+5:30", or the zone's name.
  std::string Name() const;

  // The instants in [begin, end) at which the offset changes (none for a
  // fixed zone), in time order.
  std::vector<ZoneChange> ChangesBetween(double begin, double end) const;
  // The zone's abbreviation at an instant ("CEST"); empty for a fixed zone.
  std::string AbbreviationAt(double reducedJd) const;

 private:
  int minutesBehind_ = 0;                   // fixed zones
  const date::time_zone* zone_ = nullptr;   // named zones
  std::string name_;
};

}  // namespace dravo
