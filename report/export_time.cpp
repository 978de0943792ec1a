// ISO 8601 and iCalendar texts of an instant.

#include <cstdio>
#include <cstdlib>

#include "report/export_rows.h"

namespace dravo {

std::string IsoText(const ExportTime& t, bool utcZ) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string out = text;
  if (utcZ && t.offsetMinutes == 0) return out + "Z";
  const int magnitude = std::abs(t.offsetMinutes);
  std::snprintf(text, sizeof text, "%c%02d:%02d", t.offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return out + text;
}

std::string IcsUtcText(const ExportTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

const ExportNight* NightOn(const ExportData& data, const std::string& date) {
  for (const ExportNight& n : data.nights) {
    if (n.date == date) return &n;
  }
  return nullptr;
}

}  // namespace dravo
