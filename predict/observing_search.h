#pragma once

// The minimum search for observers' extras: elements on another time scale
// (heliocentric or barycentric), a secondary minimum away from phase 0.5,
// and eclipses that must be observable whole or in part. Each candidate is
// computed the plain way, by the astro routines themselves; with none of
// the extras it keeps exactly the events of PredictMinima.

#include <optional>
#include <vector>

#include "files/star_file.h"
#include "predict/eclipse_coverage.h"
#include "predict/minimum_event.h"
#include "predict/predict_minima.h"

namespace dravo {

// The clock of a star's elements: epoch + cycle * period is an instant on
// it (a heliocentric or barycentric Julian date), seen at the Earth at
// another, geocentric instant (ReducedJD, UT).
class ElementsClock {
 public:
  virtual ~ElementsClock() = default;
  // The geocentric instant at which `elementsTime` is seen.
  virtual double Geocentric(double elementsTime, const StarEntry& star) const = 0;
  // The instant on the elements' clock of a geocentric instant.
  virtual double OnElementsClock(double geocentric, const StarEntry& star) const = 0;
};

// What one star brings beyond its five fields.
struct ObservingStar {
  double phase2 = 0.5;                   // phase of the secondary minimum
  std::optional<double> durationDays;    // the primary eclipse's duration
  std::optional<double> duration2Days;   // the secondary's (else durationDays)
};

struct ObservingOptions {
  const ElementsClock* clock = nullptr;  // null: the elements are geocentric
  std::vector<ObservingStar> stars;      // by star index; missing: defaults
  std::optional<double> durationDays;    // for every star without its own
  CoverageMode coverage = CoverageMode::Mid;
};

// A kept event's extras.
struct ObservingExtra {
  double elementsTime = 0;               // epoch + cycle * period
  std::size_t starIndex = 0;             // 0-based into the star table
  std::optional<EclipseCoverage> coverage;  // when the star has a duration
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
// mid-eclipse, strict). Stars that cannot be searched fail as in
// PredictMinima.
ObservingResult PredictObservable(SearchInputs& inputs, StarTable& stars,
                                  const ObservingOptions& options);

}  // namespace dravo
