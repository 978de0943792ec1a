#pragma once

// One observing calculation, below both faces: stars and answers in, the
// sorted minima out with their local times, their extras (the time on the
// elements' clock, the eclipse and how much of it can be seen, the Moon)
// and the nights with their dark spans. The dialogue and the command line
// only turn what the user gives into ObservingInputs, and an ObservingRun
// into what the user sees.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "astro/light_time.h"
#include "files/horizon_file.h"
#include "files/star_file.h"
#include "predict/dark_span.h"
#include "predict/eclipse_coverage.h"
#include "predict/minimum_event.h"
#include "predict/minimum_uncertainty.h"
#include "predict/observing_search.h"
#include "predict/predict_minima.h"
#include "predict/search_progress.h"
#include "session/run_parameters.h"
#include "session/star_filter.h"
#include "session/time_zone.h"

namespace dravo {

// How far the minima are to be trusted: the elements' errors for every star
// without its own, the eclipse widened by the sigma window and the
// baseline, the limits of stale elements and whether their minima go.
// `asked`: every listed minimum then carries its trust.
struct TrustInputs {
  bool asked = false;
  std::optional<double> sigmaEpochDays, sigmaPeriodDays;
  double sigmaWindow = 0;
  double baselineDays = 0;
  StaleLimits stale;
  bool dropStale = false;
};

// What the calculation is asked for.
struct ObservingInputs {
  RunParameters parameters;   // every number set from its text
  ZoneRule zone;              // the local time; whole hours: the dialogue's rule
  StarTable stars;            // as read
  std::string starFileShown;  // the star file as named in messages
  std::vector<ObservingStar> observing;  // per star: phase of II, durations
  std::vector<StarTraits> traits;        // per star: brightness, depth, type, priority (empty: none known)
  StarFilters filters;                   // the stars kept by what their traits say
  ElementsScale elements = ElementsScale::GeocentricUtc;
  std::optional<double> durationDays;    // for every star without its own
  CoverageMode coverage = CoverageMode::Mid;
  bool moon = false;             // the Moon at each listed minimum
  bool sky = false;              // the hour angle and the airmass at each
  bool dropMoonFlagged = false;  // the minima the Moon spoils go (the Moon is then found)
  bool nights = false;           // the window's nights with their dark spans
  bool moonHours = false;        // and the Moon's hours above the horizon in each
  unsigned jobs = 1;             // threads; 0: one per core
  TrustInputs trust;
  // The site's horizon: the star must stand above it as well as above
  // MinStar, at the minimum and over the eclipse the coverage looks at.
  std::optional<HorizonProfile> horizon;
};

// What a listed minimum carries about its trust.
struct MinimumTrust {
  double cycle = 0;                   // E from the epoch (E + phase2 for a secondary)
  double years = 0;                   // Julian years from the epoch
  std::optional<double> sigmaDays{};  // one sigma of its time
  bool stale = false;
  double padDays = 0;                 // the coverage window's padding on each side
};

// A star whose listed minima are stale.
struct StaleStar {
  uint32_t star = 0;                  // index of its name in the table
  std::optional<double> sigmaDays{};  // of its first stale minimum
  double years = 0;
};

// The Moon at a minimum.
struct MoonAtMinimum {
  double altitude = 0;             // degrees
  double illuminatedFraction = 0;  // 0..1
  double distance = 0;             // degrees from the star
  bool flagged = false;            // above the horizon, bright and near
};

// What a listed event carries beyond its MinimumEvent.
struct EventExtras {
  std::size_t starIndex = 0;                // 0-based into the star table
  std::optional<double> elementsTime;       // on the elements' clock (hjd, bjd)
  std::optional<EclipseCoverage> coverage;  // with a duration
  std::optional<MoonAtMinimum> moon;
  double hourAngle = 0;                     // hours, -12..12 (with `sky`)
  std::optional<double> airmass;            // absent below the horizon
  std::optional<MinimumTrust> trust;        // when asked for, or when the stars carry errors
};

// One night of the window: local noon to local noon, its dark span (the
// program's Sun below MaxSun), its twilights (Sun below 0, -6, -12, -18)
// and the Moon's stretches above the horizon.
struct NightSky {
  TimeSpan span;
  long long night = 0;  // the night number of its events
  DarkSpan dark;
  std::array<DarkSpan, 4> twilight;
  std::vector<TimeSpan> moonUp;
};

// The result record every writer reads.
struct ObservingRun {
  RunParameters parameters;  // as used: the Year as the search took it,
                             // TimeZone the whole hours of the window start
  ZoneRule zone;
  ElementsScale elements = ElementsScale::GeocentricUtc;
  CoverageMode coverage = CoverageMode::Mid;
  bool dropMoonFlagged = false;          // the minima the Moon spoils went
  StarTable stars;           // positions of date filled
  std::vector<ObservingStar> observing;  // per star, as given
  std::vector<StarTraits> traits;        // per star, as given (empty: none known)
  StarFilters filters;                   // as asked; the minima of the stars they drop went
  FilterCounts filterCounts;             // with filters: what they did
  std::string starFileShown;
  SearchWindow window;
  EventTable table;          // sorted, local times from firstIndex on
  std::size_t firstIndex = 1;
  // Minutes local time is ahead of UT at each event (slot k at k - 1);
  // empty for a whole-hour fixed zone (the dialogue's rule).
  std::vector<int> offsetMinutes;
  // Slot k at k - 1, filled from firstIndex on; empty when the inputs asked
  // for nothing beyond the table (ExtrasNeeded).
  std::vector<EventExtras> extras;
  std::vector<NightSky> nights;     // when asked for
  // The minima carry their trust; the stars with stale elements among the
  // listed ones, each once, by their first stale minimum.
  bool trust = false;
  StaleLimits staleLimits;
  bool droppedStale = false;
  std::vector<StaleStar> staleStars;
  std::optional<HorizonProfile> horizon;  // the limit beside MinStar, when given
  std::string site;  // the site's name (UTF-8) when one of a sites file's, else empty
};

// How long extras go, told to whoever waits; it may stop them.
class ExtrasProgress {
 public:
  virtual ~ExtrasProgress() = default;
  // `done` of `total` listed minima given the Moon.
  virtual void MoonDone(std::size_t done, std::size_t total) = 0;
  // `done` of `total` nights given their dark hours.
  virtual void NightsDone(std::size_t /*done*/, std::size_t /*total*/) {}
  virtual bool Cancelled() = 0;
};

struct ObservingOutcome {
  bool ok = false;
  ObservingRun run;   // also on failure: the answers as used
  SearchError error;  // when !ok; Cancelled for a stop during the extras too
};

// RunObserving: the search, the order, the extras, the local times and the
// nights. `search` hears the search and may stop it, `extras` the Moon's
// stage. A star that cannot be searched, or a stop, gives !ok.
ObservingOutcome RunObserving(ObservingInputs inputs, SearchProgress* search = nullptr,
                              ExtrasProgress* extras = nullptr);

// Night `n` of the run's window (0 for the night of the start date), as its
// nights hold them, with the Moon's hours when `moonHours`; n may be the
// night after the last asked, the one in which the window ends.
NightSky NightOfWindow(const ObservingRun& run, int n, bool moonHours = false);

// The run's large tables (its minima, and with `extras` their extras)
// given back to the system on `jobs` threads and emptied: a table of
// hundreds of megabytes freed on one thread costs some 50 ms there alone.
void ReleaseTables(ObservingRun& run, unsigned jobs, bool extras = true);

}  // namespace dravo
