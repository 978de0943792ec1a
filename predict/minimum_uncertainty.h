#pragma once

// How far a predicted minimum can be trusted: the one-sigma uncertainty of
// its time from the errors of the elements, and whether the elements are
// stale. No text for users.

#include <optional>

namespace dravo {

// The one-sigma uncertainty (days) of T = T0 + P E + Q E^2 at cycle E from
// the errors of T0, P and Q (days), taken as independent:
//   sigma = sqrt(sigmaT0^2 + (E sigmaP)^2 + (E^2 sigmaQ)^2).
// An error not given counts as 0; nothing when neither the epoch's nor the
// period's error is given (the uncertainty is then not known).
std::optional<double> MinimumSigmaDays(std::optional<double> sigmaEpoch, std::optional<double> sigmaPeriod,
                                       std::optional<double> sigmaQuadratic, double cycle);

// Julian years (365.25 days) from the epoch to `time` (ReducedJDs).
double YearsSinceEpoch(double time, double epoch);

// The limits beyond which elements are stale.
struct StaleLimits {
  double sigmaMinutes = 30;  // an uncertainty above this
  double years = 20;         // without errors: the epoch further than this from the window
};

// Whether a minimum's elements are stale: its uncertainty above the limit,
// or, when it is not known, its time more than the limit in years from the
// epoch on either side.
bool IsStale(std::optional<double> sigmaDays, double yearsFromEpoch, const StaleLimits& limits);

}  // namespace dravo
