#pragma once

// New elements of an eclipsing binary from its times of minimum: linear
// (T = T0 + P*E) or quadratic (T = T0 + P*E + Q*E^2) elements fitted by
// weighted least squares, with the errors of the elements, the residuals'
// RMS and the timings that do not belong (outliers). No text for users.

#include <cstddef>
#include <optional>
#include <vector>

namespace dravo {

// One time of minimum with its cycle count.
struct CycleTiming {
  double cycle = 0;                 // E of the current elements; E + phase2 for a secondary
  double time = 0;                  // ReducedJD on the elements' scale
  std::optional<double> sigmaDays;  // the timing's error, > 0
  bool secondary = false;
  std::size_t source = 0;           // the caller's index of the timing
};

struct FitOptions {
  bool quadratic = false;
  // A timing whose residual exceeds `clip` times its error (the errors
  // scaled by the residuals' robust spread) is an outlier, left out and
  // named; 0: none are.
  double clip = 4;
};

// Why a star's elements could not be fitted.
enum class FitFailure { None, TooFewTimings, OneCycle };

// One timing in the fit.
struct FittedTiming {
  CycleTiming timing;
  double ocCurrent = 0;     // days: observed minus the current elements
  double residual = 0;      // days: observed minus the fitted elements
  double sigmaUsed = 0;     // days: the error that weighted it (0: equal weights)
  bool outlier = false;
};

struct EphemerisFit {
  FitFailure failure = FitFailure::None;
  std::size_t parameters = 2;   // 2 linear, 3 quadratic
  // The fitted elements. The epoch is the primary minimum of the current
  // elements' cycle `referenceCycle` (the one nearest the timings' weighted
  // mean, where the epoch and the period are least correlated); new cycles
  // count from it.
  double epoch = 0;             // ReducedJD
  double period = 0;            // days
  double quadratic = 0;         // days per cycle squared (0 for linear)
  long long referenceCycle = 0;
  // One-sigma errors (days); empty when there are no more timings than
  // parameters. Scaled by the residuals' reduced chi-square when the
  // timings carry no errors, and when it exceeds 1 otherwise.
  std::optional<double> sigmaEpoch, sigmaPeriod, sigmaQuadratic;
  double rmsDays = 0;           // of the kept timings' residuals
  double chiSquarePerDegree = 0;// of the kept timings (0 without degrees of freedom)
  bool weighted = false;        // some timing carried its error
  std::size_t kept = 0;         // timings in the final fit
  std::vector<FittedTiming> timings;  // in the order given

  bool ok() const { return failure == FitFailure::None; }
  // The fitted time of cycle `cycle` of the new elements (ReducedJD).
  double TimeOf(double cycle) const { return epoch + period * cycle + quadratic * cycle * cycle; }
  // O - C against the current elements that the fitted elements give at
  // current cycle E (days), for drawing the fit through the timings.
  double FittedOc(double currentCycle, double currentEpoch, double currentPeriod) const;
};

// FitEphemeris: fits `timings` of one star (current elements `epoch`,
// `period`). Timings without an error take the median of the errors given
// (equal weights when none is given). Needs as many timings as parameters
// (TooFewTimings), on as many distinct cycles (OneCycle). Outliers are taken
// out one at a time, worst first, while more than parameters + 2 timings are
// kept; the spread they are measured against is at least one stated error,
// or 1e-5 day when no timing has one.
EphemerisFit FitEphemeris(const std::vector<CycleTiming>& timings, double epoch, double period,
                          const FitOptions& options = {});

}  // namespace dravo
