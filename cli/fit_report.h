#pragma once

// What `dravonelle fit` writes: the report of each star's new elements, the
// catalogue of them that `predict --catalogue` reads, and the O - C diagram's
// data.

#include <string>
#include <vector>

#include "astro/light_time.h"
#include "chart/oc_diagram.h"
#include "files/timing_file.h"
#include "fit/ephemeris_fit.h"
#include "fit/timing_cycles.h"

namespace dravo {

struct StarFit {
  CurrentElements current;  // on the fit's scale
  EphemerisFit fit;         // its timings' `source`: index into FitRun::timings
};

struct FitRun {
  ElementsScale scale = ElementsScale::GeocentricUtc;
  bool quadratic = false;
  std::vector<MinimumTiming> timings;  // as read
  std::vector<StarFit> stars;          // fitted, in the order of the current elements
};

// ReducedJD `reduced` as a full Julian date with `decimals` decimals,
// written without a rounding of the sum (2400000 is put in front of the
// digits of the reduced date).
std::string FullJulianDate(double reduced, int decimals);

// The report: per star the elements with their errors, the residuals' RMS,
// the change from the current elements and every outlier by row and line.
std::string FitReportText(const FitRun& run);

// The catalogue of the fitted elements: name, ra (h), dec (deg), the epoch
// as a full Julian date named for its scale (jd0, hjd0, bjd0), period, their
// errors (e_t0, e_P, days), with --quadratic q and e_q, the phase of the
// secondary and the durations where the current elements had them, and the
// number of timings and their RMS. Epoch and period are written with every
// digit the double holds, so that the catalogue predicts the minima of the
// fitted elements exactly.
std::string FitCatalogueText(const FitRun& run);

// The O - C diagram of every fitted star against its current elements.
OcDiagramInput FitDiagramInput(const FitRun& run);

}  // namespace dravo
