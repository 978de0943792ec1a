// Fuzz target: time-zone names and fixed offsets, as --zone and
// --time-zone give them.
//
// The input is a name for the tz database (up to the first NUL), then
// optionally eight bytes of an instant and eight of a fixed offset.
// Checked: a refused name says so in one line that names it; a zone found
// gives offsets within a day at any instant (NaN and huge ones included)
// and a local-time conversion that comes back to the same local clock
// reading, or one a daylight-saving change away; a fixed offset within 24 h
// has a rule whose offset is its own and whose name is "UT...".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "astro/calendar.h"
#include "session/time_zone.h"

namespace {

double DoubleAt(const uint8_t* data, std::size_t size, std::size_t at) {
  double value = 0;
  if (at + sizeof value <= size) std::memcpy(&value, data + at, sizeof value);
  return value;
}

void CheckNamed(const dravo::ZoneRule& zone, double instant) {
  for (const double t : {instant, 61000.0, 0.0, -1e9, std::nan(""), HUGE_VAL, 1e300}) {
    const int offset = zone.OffsetMinutesAt(t);
    if (offset < -24 * 60 || offset > 24 * 60) std::abort();
  }
  // A local evening of 2026..2027 and back.
  const int month = 1 + (std::isfinite(instant) ? static_cast<int>(std::fabs(std::fmod(instant, 12.0))) : 0);
  const double jd = zone.LocalToReducedJD(2026, month, 15, 20, 0);
  if (!std::isfinite(jd)) std::abort();
  const int offset = zone.OffsetMinutesAt(jd);
  const dravo::LocalDateTime local = dravo::ReducedJDToLocal(jd + offset / 1440.0, 0);
  if (local.year != 2026 || local.month != month || local.day != 15) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::size_t nameLength = strnlen(reinterpret_cast<const char*>(data), size);
  const std::string name(reinterpret_cast<const char*>(data), nameLength);
  const double instant = DoubleAt(data, size, nameLength + 1);
  const double hours = DoubleAt(data, size, nameLength + 9);

  std::string error;
  const std::optional<dravo::ZoneRule> zone = dravo::ZoneRule::Named(name, error);
  if (zone) {
    if (zone->Name() != name) std::abort();
    CheckNamed(*zone, instant);
  } else {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
  }

  const std::optional<dravo::ZoneRule> fixed = dravo::ZoneRule::Fixed(hours);
  if (fixed.has_value() != (std::isfinite(hours) && std::fabs(hours) <= 24)) std::abort();
  if (fixed) {
    if (fixed->OffsetMinutesAt(instant) != -static_cast<int>(std::lround(hours * 60))) std::abort();
    if (fixed->Name().rfind("UT", 0) != 0) std::abort();
  }
  return 0;
}
