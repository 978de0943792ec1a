#pragma once

// One calculation of the command-line mode: the answers (from the settings
// file, the built-in defaults and the options), the stars, the search, the
// order and the local times in the chosen zone.

#include <optional>
#include <string>
#include <vector>

#include "session/run_parameters.h"
#include "cli/predict_options.h"
#include "session/time_zone.h"
#include "astro/moon.h"
#include "files/star_file.h"
#include "predict/dark_span.h"
#include "predict/minimum_event.h"
#include "predict/observing_search.h"

namespace dravo {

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
};

// One night of the window: local noon to local noon, its dark span (the
// program's Sun below MaxSun) and its twilights (Sun below 0, -6, -12, -18).
struct NightSky {
  TimeSpan span;
  long long night = 0;  // the night number of its events
  DarkSpan dark;
  std::array<DarkSpan, 4> twilight;
};

struct Calculation {
  RunParameters parameters;     // the answers as used
  std::optional<ZoneRule> zone; // the local time
  StarTable stars;              // positions of date filled
  SearchWindow window;
  EventTable table;             // sorted, local times from firstIndex on
  std::size_t firstIndex = 1;
  // Minutes local time is ahead of UT at each event (slot k at k - 1);
  // empty for a whole-hour fixed zone (the dialogue's rule).
  std::vector<int> offsetMinutes;
  std::string starFileShown;    // the star file as named in messages
  std::vector<EventExtras> extras;  // slot k at k - 1, from firstIndex on
  std::vector<NightSky> nights;     // the window's nights (not for the report)
  // Phase of each star's secondary minimum (by star index); empty: 0.5.
  std::vector<double> secondaryPhase;
};

// Night `n` of the window (0 for the night of the start date), as the
// calculation's nights hold them; n may be the night after the last asked,
// the one in which the window ends.
NightSky NightOfWindow(const Calculation& calculation, int n);

// A failure with its one-line message and exit status.
struct CalculationFailure {
  int status = kExitInternal;
  std::string message;
};

// Calculate: everything up to the sorted, dated events. nullopt with
// `failure` set when an option, the settings, the star file or a star
// cannot be used.
// `progress` (optional) hears how the star file's reading and the search go
// and can stop them.
class ProgressLine;
std::optional<Calculation> Calculate(const PredictOptions& options, CalculationFailure& failure,
                                     ProgressLine* progress = nullptr);

}  // namespace dravo
