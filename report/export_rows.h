#pragma once

// The data of one calculation as the machine-readable formats (CSV, JSON,
// iCalendar) write it: the inputs as used and one row per listed minimum,
// every time already in UT and in local time with its offset. The command
// line fills it; the formats only write it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

// A calendar instant to the whole second, with the offset of local time from
// UT in minutes (east positive: -420 for UT-7).
struct ExportTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;
};

// "2026-12-22T20:17:21-07:00"; "...Z" for an offset 0 when `utcZ`.
std::string IsoText(const ExportTime& time, bool utcZ = false);
// "20261223T031721Z" (iCalendar's UTC form; the offset must be 0).
std::string IcsUtcText(const ExportTime& time);

// The Moon at a minimum.
struct ExportMoon {
  double altitude = 0;             // degrees, topocentric
  double illuminatedFraction = 0;  // 0..1
  double distance = 0;             // degrees from the star
  bool flagged = false;            // up, bright and near
};

// The eclipse around a minimum.
struct ExportEclipse {
  ExportTime start, end;  // UT
  ExportTime startLocal, endLocal;
  double fraction = 0;    // observable fraction, 0..1
  std::optional<ExportTime> observableStart, observableEnd;  // UT
};

struct ExportRow {
  double jd = 0;              // ReducedJD of the minimum (geocentric UT)
  std::string jdText;         // as the listing shows it
  ExportTime ut;              // offset 0
  ExportTime local;           // with the offset in force
  std::string nightDate;      // the local date on which the night begins, YYYY-MM-DD
  std::string nightWeekday;   // its day name ("Tuesday")
  std::string star;           // UTF-8
  std::size_t starRecord = 0; // 1-based record of the star in its file
  std::string type;           // "I" or "II"
  double azimuth = 0, altitude = 0;         // degrees, full precision
  std::string azimuthText, altitudeText;    // as the listing shows them
  double hourAngle = 0;       // hours, -12..12
  std::optional<double> airmass;            // absent below the horizon
  std::optional<double> elementsTime;       // HJD or BJD (ReducedJD) with such elements
  std::optional<ExportMoon> moon;
  std::optional<ExportEclipse> eclipse;
};

// One night's dark span: the program's Sun going below MaxSun and back.
struct ExportNight {
  std::string date;     // the local date on which the night begins
  std::string weekday;
  std::string darkKind; // "span", "all-night", "never"
  std::optional<ExportTime> darkBeginUt, darkEndUt, darkBeginLocal, darkEndLocal;
};

struct ExportData {
  std::string program;        // "Dravonelle 2.3"
  // Site and limits as used.
  double longitudeWest = 0, latitude = 0;  // decimal degrees
  std::string longitudeText, latitudeText; // as given (DDD.MMSS)
  std::string zone;           // "UT-7" or an IANA name
  double maxSun = 0, minStar = 0;
  bool secondary = false;
  std::string elements;       // "jd", "hjd", "bjd"
  std::string coverage;       // "mid", "whole", "any"
  // The window.
  double windowStartJd = 0, windowEndJd = 0;
  ExportTime windowStartUt, windowEndUt, windowStartLocal, windowEndLocal;
  std::string starFile;       // as named
  std::size_t starCount = 0;
  std::vector<ExportNight> nights;
  std::vector<ExportRow> rows;
};

// The night of `data` that begins on local date `date`, or null.
const ExportNight* NightOn(const ExportData& data, const std::string& date);

// CsvText: RFC 4180 (CR LF line ends, fields quoted where they need it), a
// header row, one row per minimum.
std::string CsvText(const ExportData& data);

// JsonText: one object: "inputs" and "events" (and "nights"); numbers as
// numbers. Pretty (two-blank indent) unless `compact`.
std::string JsonText(const ExportData& data, bool compact);

// IcsText: an RFC 5545 calendar, one VEVENT per minimum, times in UTC, a
// UID stable for a star and minimum. Empty with `error` set when libical
// refuses.
std::string IcsText(const ExportData& data, std::string& error);

}  // namespace dravo
