#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "predict/minimum_event.h"
#include "session/run_parameters.h"

namespace dravo {

// What the listing and the report show of one calculation's answers.
struct ReportParameters {
  double Longitude = 0;  // the typed DDD.MMSS number, west positive
  double Latitude = 0;   // the typed DD.MMSS number
  int16_t TimeZone = 0;  // hours behind UT
  int16_t Numdays = 0;
  double MaxSun = 0;   // degrees
  double MinStar = 0;  // degrees
  std::string FileName;  // as the user named it, code page 437
  bool SecMin = false;   // secondary minima listed too
};

// One calculation's listing: the answers, the sorted events with their
// local times, and the 1-based slot of the first event in the window.
struct ReportData {
  const ReportParameters& parameters;
  const EventTable& table;
  std::size_t firstIndex;
  // When set, the minutes by which local time is ahead of UT at each event
  // (index k - 1 for slot k): nights then follow each event's own offset
  // instead of TimeZone (a zone with daylight saving or a fractional
  // offset).
  const std::vector<int>* offsetMinutes = nullptr;
  // When not empty, the zone as the header says it instead of the hours
  // behind UT: "+05:30", "Europe/Prague, CET/CEST".
  std::string zoneText = {};
  // The instants at which the offset changes within the window, each
  // marked by a line in the report.
  struct OffsetChange {
    double reducedJd = 0;  // UT
    std::string text;      // the line, code page 437
  };
  std::vector<OffsetChange> offsetChanges = {};
};

// The answers as the listing and the report show them.
inline ReportParameters ReportParametersOf(const RunParameters& p) {
  ReportParameters out;
  out.Longitude = p.Longitude;
  out.Latitude = p.Latitude;
  out.TimeZone = p.TimeZone;
  out.Numdays = p.Numdays;
  out.MaxSun = p.MaxSun;
  out.MinStar = p.MinStar;
  out.FileName = p.FileName;
  out.SecMin = p.SecMin;
  return out;
}

}  // namespace dravo
