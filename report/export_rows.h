#pragma once

// The data of one calculation as the machine-readable formats (CSV, JSON,
// iCalendar) write it: the inputs as used, the nights, and the listed
// minima one row at a time, every time already in UT and in local time with
// its offset. The command line fills it; the formats only write it, as a
// stream: no format holds more than one row.

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/star_traits.h"

namespace dravo {

// A calendar instant to the whole second, with the offset of local time from
// UT in minutes (east positive: -420 for UT-7).
struct ExportTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int offsetMinutes = 0;
};

// The one rounding of every machine time: the instant (ReducedJD, UT)
// rounded to the nearest whole second, the carry taken through minute,
// hour, day, month and year (a second is never 60), then shown on the clock
// `offsetMinutes` ahead of UT.
ExportTime ExportTimeOf(double reducedJd, int offsetMinutes);

// "2026-12-22T20:17:21-07:00"; "...Z" for an offset 0 when `utcZ` (RFC 3339).
std::string IsoText(const ExportTime& time, bool utcZ = false);
// "2026-12-22 20:17:21", no offset: the form spreadsheets read as a date-time.
std::string SpreadsheetText(const ExportTime& time);
// The same appended to `out`, without a text of its own.
void AppendSpreadsheetText(std::string& out, const ExportTime& time);
// "-07:00", "+05:30", "+00:00".
std::string OffsetText(int offsetMinutes);
// "20261223T031721Z" (iCalendar's UTC form; the offset must be 0).
std::string IcsUtcText(const ExportTime& time);

// A CSV field as RFC 4180 writes it: as it stands, or in double quotes
// (a quote doubled) when it holds a comma, a quote or a line end.
std::string CsvFieldText(const std::string& text);

// A JSON string of UTF-8 text, quoted and escaped (invalid UTF-8 replaced).
std::string JsonStringText(const std::string& text);

// The Moon at a minimum.
struct ExportMoon {
  double altitude = 0;             // degrees, topocentric
  double illuminatedFraction = 0;  // 0..1
  double distance = 0;             // degrees from the star
  bool flagged = false;            // up, bright and near
};

// The eclipse around a minimum.
struct ExportEclipse {
  double durationHours = 0;
  ExportTime start, end;  // UT
  ExportTime startLocal, endLocal;
  double fraction = 0;    // observable fraction, 0..1
  std::optional<ExportTime> observableStart, observableEnd;  // UT
};

// How far a minimum can be trusted (with the options that ask for it).
struct ExportTrust {
  double cycle = 0;                 // cycles from the epoch (E + phase2 for a secondary)
  double years = 0;                 // Julian years from the epoch
  std::optional<double> sigmaDays;  // one sigma of the minimum's time
  bool stale = false;               // the elements are stale
  // The run: the eclipse widened by the sigma window and the baseline, with
  // what of it is observable; absent without padding.
  std::optional<ExportTime> runStart, runEnd;             // UT
  std::optional<ExportTime> runStartLocal, runEndLocal;
  double runFraction = 0;
};

// A minimum that a night's plan picked: its calendar event spans the
// plan's window, and its description ends with the pick's score.
struct ExportPick {
  ExportTime windowStart, windowEnd;  // UT
  std::string scoreText;              // "score 0.6021 (observable 1.0000 x ...)"
};

struct ExportRow {
  double jd = 0;              // ReducedJD of the minimum (geocentric UT)
  std::string jdText;         // as the listing shows it
  ExportTime ut;              // offset 0
  ExportTime local;           // with the offset in force
  std::string nightDate;      // the local date on which the night begins, YYYY-MM-DD
  std::string nightWeekday;   // its day name ("Tuesday")
  std::string star;           // UTF-8, as written in the star file
  std::size_t starRecord = 0; // 1-based record of the star in its file
  std::string type;           // "I" or "II"
  // Periods of the star from ReducedJD 51544.5 (2000 January 1, 12h UT) to
  // the minimum, to the nearest whole (a secondary counted less its phase):
  // with the star and the type, the minimum's name in a calendar.
  long long cycle = 0;
  double azimuth = 0, altitude = 0;         // degrees, full precision
  std::string azimuthText, altitudeText;    // as the listing shows them
  double hourAngle = 0;       // hours, -12..12
  std::optional<double> airmass;            // absent below the horizon
  std::optional<double> elementsTime;       // HJD or BJD (ReducedJD) with such elements
  std::optional<ExportMoon> moon;
  std::optional<ExportEclipse> eclipse;
  std::optional<ExportTrust> trust;
  std::optional<ExportPick> pick;
  // What the catalogue says of the star (the run's own record, which
  // outlives the row); null when it says nothing.
  const StarTraits* traits = nullptr;
};

// One night's dark span: the program's Sun going below MaxSun and back.
struct ExportNight {
  std::string date;     // the local date on which the night begins
  std::string weekday;
  std::string darkKind; // "span", "all-night", "never"
  std::optional<ExportTime> darkBeginUt, darkEndUt, darkBeginLocal, darkEndLocal;
};

// Everything but the rows: the inputs that shaped the result, the window
// and its nights.
struct ExportData {
  std::string program;        // "Dravonelle 2.3"
  // The site's name when the run is one of the sites of a sites file
  // (UTF-8): every format then says it.
  std::optional<std::string> site;
  // Site and limits as used.
  double longitudeWest = 0, latitude = 0;  // decimal degrees
  std::string longitudeText, latitudeText; // as given (DDD.MMSS)
  std::string zone;           // "UT-7", "UT+5:30" or an IANA name
  std::string startDate;      // the evening the window starts, YYYY-MM-DD
  int nightCount = 0;         // nights asked for
  double maxSun = 0, minStar = 0;
  bool secondary = false;
  std::string elements;       // "jd", "hjd", "bjd"
  std::string coverage;       // "mid", "whole", "any"
  std::optional<double> durationHours;  // --duration, for stars without their own
  bool maxMoonFlag = false;   // minima the Moon spoils dropped
  double eventSpanHours = 2;  // a calendar event without an eclipse duration
  bool trust = false;         // the rows carry their trust (the CSV's columns for it)
  bool traits = false;        // the catalogue says something of its stars (the CSV's columns for it)
  // The stars kept by their brightness (magnitudes), depth and type.
  std::optional<double> brightest, faintest, minDepth;
  std::vector<std::string> types;
  // The window.
  double windowStartJd = 0, windowEndJd = 0;
  ExportTime windowStartUt, windowEndUt, windowStartLocal, windowEndLocal;
  std::string starSource;     // "star-file" or "catalogue"
  std::string starFile;       // as named, UTF-8
  bool strict = false;        // a catalogue read with --strict
  std::optional<std::string> columns;  // --columns as given
  std::optional<std::string> readMe;   // --readme as given
  std::size_t starCount = 0;
  std::vector<ExportNight> nights;
};

// The night of `data` that begins on local date `date`, or null.
const ExportNight* NightOn(const ExportData& data, const std::string& date);

// The rows of a calculation, one at a time, in time order.
class ExportRows {
 public:
  virtual ~ExportRows() = default;
  // The next row into `row`; false after the last.
  virtual bool Next(ExportRow& row) = 0;
};

// Rows held in memory (tests, small tables).
class ExportRowList final : public ExportRows {
 public:
  explicit ExportRowList(std::vector<ExportRow> rows) : rows_(std::move(rows)) {}
  bool Next(ExportRow& row) override {
    if (next_ >= rows_.size()) return false;
    row = rows_[next_++];
    return true;
  }

 private:
  std::vector<ExportRow> rows_;
  std::size_t next_ = 0;
};

// Where a format's bytes go, in order, a piece at a time.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A sink that keeps everything (tests, small outputs).
class StringSink final : public ExportSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// WriteCsv: RFC 4180 (CR LF line ends, fields quoted where they need it), a
// header row, one row per minimum; date-times "YYYY-MM-DD HH:MM:SS".
void WriteCsv(const ExportData& data, ExportRows& rows, ExportSink& sink);

// The CSV's header row and one row of it (CR LF included), appended to
// `out`: WriteCsv's lines, for writers that make the rows in parts.
// `lastNight` remembers the night of the row before (null at first).
void AppendCsvHeader(const ExportData& data, std::string& out);
void AppendCsvRow(const ExportData& data, const ExportRow& row, const ExportNight*& lastNight, std::string& out);

// WriteJson: one object: "inputs", "nights" and "events"; numbers as
// numbers, every field present (null where unknown), times RFC 3339.
// Pretty (two-blank indent) unless `compact`.
void WriteJson(const ExportData& data, ExportRows& rows, ExportSink& sink, bool compact);

// WriteJson's pieces, for writers that make the events in parts: the text
// before the first event, one event with the comma before it (the first
// event's comma is dropped), the text after the last.
std::string JsonHead(const ExportData& data, bool compact);
void AppendJsonEvent(const ExportRow& row, bool compact, std::string& out);
std::string JsonTail(bool anyEvent, bool compact);

// WriteIcs: an RFC 5545 calendar, one VEVENT per minimum, times in UTC, a
// UID of the star, the type and the cycle. False with `error` set when
// libical refuses (the sink may then hold a part).
bool WriteIcs(const ExportData& data, ExportRows& rows, ExportSink& sink, std::string& error);

// WriteIcs's pieces, for writers that make the events in parts: the
// calendar's lines before the first event and after the last, and the one
// instant every event is stamped with (DTSTAMP, to the second), taken once
// for the whole calendar. False with `error` set when libical refuses.
struct IcsFrame {
  std::string head, tail;
  std::time_t stamp = 0;
};
bool IcsFrameOf(const ExportData& data, IcsFrame& frame, std::string& error);

// The events of one part of a calendar, each built and serialized by
// libical (CR LF line ends, long lines folded) and appended to a text. One
// writer per thread: libical's error state is the thread's own.
class IcsEventWriter {
 public:
  IcsEventWriter(const ExportData& data, std::time_t stamp);
  // `row`'s VEVENT appended to `out`; false with `error` set (and nothing
  // appended) when libical refuses it.
  bool Append(const ExportRow& row, std::string& out, std::string& error);

 private:
  const ExportData& data_;
  std::time_t stamp_;
  // The night of the row before, looked up again when the date changes.
  const ExportNight* night_ = nullptr;
  std::string nightDate_;
  bool nightKnown_ = false;
};

}  // namespace dravo
