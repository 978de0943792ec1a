#pragma once

// The eclipse of one candidate of the observers' search: how long its
// window lasts, whether the coverage mode keeps it, and its coverage, each
// found from what the search knows cheaply first and by the crossings only
// where that does not decide.

#include <cstddef>
#include <limits>
#include <optional>

#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "files/star_file.h"
#include "predict/eclipse_coverage.h"
#include "predict/eclipse_window.h"
#include "predict/observing_search.h"
#include "predict/search_context.h"
#include "predict/sun_grid.h"

namespace dravo {

// The durations of a star's eclipses, days: its own for each type, the
// primary's, or the one for every star.
struct Durations {
  std::optional<double> primary, secondary;
  bool padded = false;  // a sigma window or a baseline widens each eclipse
};

Durations DurationsOf(const ObservingOptions& o, std::size_t index);

// The uncertainty of the time of cycle `cycle`, days, from the star's
// errors or the ones for every star.
std::optional<double> SigmaOf(const ObservingOptions& o, std::size_t index, double cycle);

// What the coverage window adds on each side of the eclipse, days: the
// sigma window and the baseline.
double PadOf(const ObservingOptions& o, std::optional<double> sigma);

// The window the coverage decides on, days: the eclipse and its padding;
// none when both are absent.
std::optional<double> WindowOf(std::optional<double> duration, double pad);

// WindowDays with the padding of the candidate's cycle.
double PaddedWindowDays(const ObservingOptions& o, std::size_t index, const Durations& durations,
                        bool primary, double cycle);

// The window a candidate's coverage decides on, days: its eclipse and the
// padding of its cycle; 0 when the mid instant alone decides. Inline: the
// search asks for it for every candidate, most often without padding.
inline double WindowDays(const ObservingOptions& o, std::size_t index, const Durations& durations,
                         bool primary, double cycle) {
  if (durations.padded) return PaddedWindowDays(o, index, durations, primary, cycle);
  const std::optional<double>& window = primary ? durations.primary : durations.secondary;
  return window && *window > 0 ? *window : 0.0;
}

// The Sun's map of the search, if it has one.
const SunBelowMap* SunMapOf(const SearchContext& c);

// What every eclipse of one star shares, found once for the star: the
// star, its terms at the site, the hour angles of its proven sides, and
// the bound on how fast its computed altitude changes (StarDegreesPerDay).
struct StarWindows {
  const StarEntry* star = nullptr;
  horizon::ObjectTerms terms;
  StarSideBounds sides;
  double degreesPerDay = 0;
  StarSideBounds ends;  // EndBoundsOf where the search asks for whole eclipses; else none
};

StarWindows StarWindowsOf(const SearchContext& c, const StarEntry& star,
                          const horizon::ObjectTerms& terms);

// Whether CoverKnownThroughout gives CoverEclipse's answer for the
// eclipses of `star` known observable throughout: every value of their
// query but the instant and duration finite (CoverEclipse refuses others).
bool KnownThroughoutServes(const SearchContext& c, const StarEntry& star);

// CoverageOf: CoverEclipse for the eclipse of `duration` days around t
// of a star, told what `window` and the search's own test at t know,
// sampling with the search's own routines (and their rate bounds) only a
// condition that is not known.
EclipseCoverage CoverageOf(const SearchContext& c, sidereal::SiderealClock& clock,
                           const StarWindows& s, double t, double duration,
                           const EclipseWindow& window, bool observableAtMid);

// Whether a candidate whose eclipse lasts `duration` days (above 0) is
// kept under the coverage mode, as CoverEclipse decides it, with the
// coverage when it had to be found. `verdict` is the search's test at t.
struct Keep {
  bool kept = false;
  bool everywhere = false;  // the whole window known observable
  std::optional<EclipseCoverage> coverage;
  // The sidereal time at the candidate's instant where its window found it
  // (EclipseWindow::sidereal), for its event; NaN where not.
  double sidereal = std::numeric_limits<double>::quiet_NaN();
};

// `siderealAtT` as KnowWindow takes it.
Keep KeptByCoverage(const SearchContext& c, SunGrid& sunGrid, sidereal::SiderealClock& clock,
                    const StarWindows& s, double t, double duration, Verdict verdict,
                    std::size_t& sunCursor,
                    double siderealAtT = std::numeric_limits<double>::quiet_NaN());

// KeptByCoverage in its steps, for a caller that looks at the window
// before the search's own test at t. CandidateWindow: KnowWindow as the
// coverage mode asks it. DroppedByWindow: whether what the window knows
// drops the candidate whatever the test at t says. KeptByWindow: the rest,
// for a window that does not drop it.
EclipseWindow CandidateWindow(const SearchContext& c, SunGrid& sunGrid,
                              sidereal::SiderealClock& clock, const StarWindows& s, double t,
                              double duration, std::size_t& sunCursor,
                              double siderealAtT = std::numeric_limits<double>::quiet_NaN());
bool DroppedByWindow(const EclipseWindow& window, CoverageMode mode);
Keep KeptByWindow(const SearchContext& c, sidereal::SiderealClock& clock, const StarWindows& s,
                  double t, double duration, const EclipseWindow& window, Verdict verdict);

// Whether the Sun surely stands above MaxSun throughout the eclipse of
// `duration` days around every instant within `bound` days of
// `elementsTime`, as the Sun's map tells (none of it observable).
bool SunAboveAround(const ObservingPlan& plan, double elementsTime, double duration,
                    double bound, std::size_t& cursor);

// Whether the Sun surely breaks the eclipse of `duration` days around
// every instant within `bound` days of `elementsTime`: above MaxSun
// somewhere in the part all those eclipses share.
bool SunBreaks(const ObservingPlan& plan, double elementsTime, double duration, double bound,
               std::size_t& cursor);

}  // namespace dravo
