#pragma once

// The minimum search with the observers' extras: elements on another time
// scale (heliocentric or barycentric), a secondary minimum away from phase
// 0.5, and eclipses that must be observable whole or in part. The same
// search as PredictMinimaInThreads (the same threads, kept-minima limit,
// progress and stop), testing each candidate at its geocentric instant;
// with none of the extras it keeps exactly the events of PredictMinima.

#include <optional>
#include <vector>

#include "astro/elements_ephemeris.h"
#include "files/star_file.h"
#include "predict/eclipse_coverage.h"
#include "predict/minimum_event.h"
#include "predict/predict_minima.h"

namespace dravo {

// Which minima a star's elements give: both, or one kind alone (a list
// with separate elements for each; a secondary's epoch is a secondary
// minimum, and its whole cycles are its minima).
enum class StarMinima { Both, PrimariesOnly, SecondariesOnly };

// The clock of a star's own elements, when not the options' one.
enum class StarClock { Options, Geocentric, Heliocentric, Barycentric };

// What one star brings beyond its five fields.
struct ObservingStar {
  double phase2 = 0.5;                   // phase of the secondary minimum
  std::optional<double> durationDays;    // the primary eclipse's duration
  std::optional<double> duration2Days;   // the secondary's (else durationDays)
  StarMinima minima = StarMinima::Both;
  StarClock clock = StarClock::Options;
  // Corrections observers apply: every time shifted by the O - C offset,
  // and T = T0 + P E + Q E^2 (days).
  double offsetDays = 0;
  double quadratic = 0;
  // The elements' one-sigma errors (days), for the uncertainty of each time.
  std::optional<double> sigmaEpochDays{}, sigmaPeriodDays{}, sigmaQuadraticDays{};
};

struct ObservingOptions {
  // The clock of the elements: epoch + cycle * period is an instant on it,
  // seen at the Earth at a geocentric UTC instant. Null: the elements are
  // geocentric.
  const ElementsEphemeris* clock = nullptr;
  // The clocks of stars whose elements are on their own (StarClock).
  const ElementsEphemeris* heliocentric = nullptr;
  const ElementsEphemeris* barycentric = nullptr;
  std::vector<ObservingStar> stars;      // by star index; missing: defaults
  std::optional<double> durationDays;    // for every star without its own
  CoverageMode coverage = CoverageMode::Mid;
  // Errors for every star without its own (days).
  std::optional<double> sigmaEpochDays, sigmaPeriodDays;
  // Each eclipse widened on both sides by sigmaWindow times its time's
  // uncertainty and by baselineDays, for the coverage and its window: the
  // run an observer needs. Without a duration the window is the padding
  // alone.
  double sigmaWindow = 0;
  double baselineDays = 0;
};

// A kept event's extras.
struct ObservingExtra {
  // A constructor of its own, so that a new extra sets its fields alone:
  // with `= default` value-initialization (as a table of extras is made)
  // first clears every byte of it as well.
  ObservingExtra() {}  // NOLINT(modernize-use-equals-default)
  double elementsTime = 0;               // epoch + cycle * period
  std::size_t starIndex = 0;             // 0-based into the star table
  std::optional<EclipseCoverage> coverage;  // when the star has a duration or padding
  bool onOtherClock = false;             // elementsTime is heliocentric or barycentric
  // The cycle count from the epoch (E, or E + phase2 for a secondary) and
  // the time's one-sigma uncertainty (days) when errors are known.
  double cycle = 0;
  std::optional<double> sigmaDays{};
  double padDays = 0;  // what the coverage window adds on each side of the eclipse
};

struct ObservingResult {
  PredictionResult prediction;           // events in star order, per star in time order
  std::vector<ObservingExtra> extras;    // one per event, in the same order
};

// PredictObservable: the window as PredictMinima fixes it; for each star
// the candidates (every half cycle, or cycle and cycle + phase2) from the
// last one at or before the window start to the window end, on the
// elements' clock; each seen at its geocentric instant and kept by the
// coverage mode (Mid: the star above MinStar and the Sun below MaxSun at
// mid-eclipse, strict; Whole and Any by CoverEclipse, for a star with a
// duration). Stars that cannot be searched fail as in PredictMinima.
// `jobs` and `progress` as for PredictMinimaInThreads.
ObservingResult PredictObservable(SearchInputs& inputs, StarTable& stars,
                                  const ObservingOptions& options, unsigned jobs = 1,
                                  SearchProgress* progress = nullptr);

}  // namespace dravo
