#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dravo {

enum class MinimumType : uint8_t { Primary, Secondary };

// "I" or "II".
inline const char* MinimumTypeText(MinimumType type) {
  return type == MinimumType::Primary ? "I" : "II";
}

// One visible minimum. JD..Alt are set by the search; the local fields by
// FillLocalTimes. The search's fields lie in the first 32 bytes (Type in
// the room after Star), so that the sort, which moves them, finds three
// events in four within one cache line.
struct MinimumEvent {
  double JD = 0;      // ReducedJD of the minimum
  uint32_t Star = 0;  // index of the star's name in its table's names
  MinimumType Type = MinimumType::Primary;
  double Azim = 0;  // degrees
  double Alt = 0;   // degrees
  int16_t LocalYear = 0;
  int16_t LocalMonth = 0;
  int16_t LocalDay = 0;
  int16_t LocalHour = 0;
  int16_t LocalMinute = 0;
  float LocalSecond = 0;
};

// The kept minima. Slots are 1-based as in every message and in FirstIndex:
// slot k is events[k - 1]; EventCount is events.size(). The table holds
// every star's name once, so that it can be listed and printed on its own;
// an event refers to its star's name by index.
struct EventTable {
  std::vector<MinimumEvent> events;
  std::vector<std::string> names;  // the star names, each once
  std::size_t EventCount() const { return events.size(); }
  MinimumEvent& Slot(std::size_t k) { return events[k - 1]; }
  const MinimumEvent& Slot(std::size_t k) const { return events[k - 1]; }
  // The name of the star of `event` (an event of this table).
  const std::string& StarName(const MinimumEvent& event) const { return names[event.Star]; }
  // Adds a name and gives its index (for tables built one event at a time).
  uint32_t AddName(std::string name) {
    names.push_back(std::move(name));
    return static_cast<uint32_t>(names.size() - 1);
  }
};

// The search window of one calculation.
struct SearchWindow {
  double WindowStart = 0;  // ReducedJD of 20:00 local time on the start date
  double WindowEnd = 0;    // WindowStart + Numdays
  double DecimalYear = 0;  // year of WindowStart with its fraction
};

}  // namespace dravo
