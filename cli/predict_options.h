#pragma once

#include <optional>
#include <string>
#include <vector>

#include "astro/light_time.h"
#include "predict/eclipse_coverage.h"
#include "files/catalogue_file.h"
// The exit statuses (kExitOk, kExitUsage, ...), after sysexits, generated
// from cli/exit_statuses.cmake.
#include "cli/exit_statuses.h"
#include "session/star_filter.h"

namespace dravo {

enum class OutputFormat { Report, Csv, Json, Ics, Svg, Pdf, Png, Html };
enum class ReportEncoding { Utf8, Cp437 };

// The options of `dravonelle predict`, as typed. An absent option keeps
// what the settings file (or the built-in default) gives.
struct PredictOptions {
  std::optional<std::string> longitude, latitude, timeZone, zone, date, nights, maxSun, minStar;
  std::optional<std::string> stars;  // a file, or "-" for standard input
  std::optional<bool> secondary;
  std::string settingsFile = "Dravo2.ini";
  bool settingsNamed = false;  // --settings given: the file must be readable
  bool noSettings = false;
  OutputFormat format = OutputFormat::Report;
  ReportEncoding encoding = ReportEncoding::Utf8;
  bool compact = false;
  std::optional<std::string> output;  // a file, or "-"; standard output when absent
  bool print = false;
  std::optional<std::string> printer;
  int jobs = 0;  // 0: every core
  bool quiet = false;
  // Observers' extras.
  ElementsScale elements = ElementsScale::GeocentricUtc;  // jd, hjd, bjd
  bool maxMoonFlag = false;
  bool altitudeCurves = false;  // charts: the star's altitude over each bar
  std::optional<std::string> catalogue;
  bool strict = false;
  std::optional<std::string> columns;           // --columns as typed
  std::optional<CatalogueColumnMap> columnMap;  // and as checked
  std::optional<std::string> readMe;            // a fixed-width catalogue's ReadMe
  std::optional<double> durationHours;
  std::optional<std::string> horizon;  // a horizon file: the star's lowest altitude by azimuth
  // Several sites: the sites file and the sites asked for from it (none:
  // every site of the file).
  std::optional<std::string> sitesFile;
  std::vector<std::string> siteNames;
  std::string siteName;  // the site this calculation is for (one of the file's), else empty
  CoverageMode coverage = CoverageMode::Mid;  // mid, whole, any
  // Hours a calendar event lasts, centred on the minimum, when no eclipse
  // duration is known.
  double eventSpanHours = 2;
  // How far the minima can be trusted: the elements' errors for every star
  // without its own (days), the eclipse widened by sigmaWindow sigmas and by
  // the baseline (minutes) on both sides, and the limits of stale elements.
  std::optional<double> sigmaEpochDays, sigmaPeriodDays;
  double sigmaWindow = 0;
  double baselineMinutes = 0;
  std::optional<double> staleMinutes, staleYears;
  bool dropStale = false;
  // The stars kept by their catalogue's brightness, depth and type.
  StarFilters filters;
};

// RunPredict: one calculation from the options; the result to standard
// output or the output file; one line per failure on standard error.
// Returns the exit status.
int RunPredict(const PredictOptions& options);

}  // namespace dravo
