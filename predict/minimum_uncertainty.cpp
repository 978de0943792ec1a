/*
 * Propagates the errors of a star's elements to a given cycle and judges staleness from the
 * result, falling back on the epoch's distance when no error is known.
 */
#include "predict/minimum_uncertainty.h"

#include <cmath>

namespace dravo {
namespace {

constexpr double kDaysPerJulianYear = 365.25;
constexpr double kMinutesPerDay = 1440;

}  // namespace

std::optional<double> MinimumSigmaDays(std::optional<double> sigmaEpoch, std::optional<double> sigmaPeriod,
                                       std::optional<double> sigmaQuadratic, double cycle) {
  if (!sigmaEpoch && !sigmaPeriod) return std::nullopt;
  const double t0 = sigmaEpoch.value_or(0);
  // Grows with the cycle count: 0.00001 days over 1000 cycles gives 0.01 days, 14.4 minutes.
  const double p = cycle * sigmaPeriod.value_or(0);
  const double q = cycle * cycle * sigmaQuadratic.value_or(0);
  return std::sqrt(t0 * t0 + p * p + q * q);
}

double YearsSinceEpoch(double time, double epoch) { return (time - epoch) / kDaysPerJulianYear; }

bool IsStale(std::optional<double> sigmaDays, double yearsFromEpoch, const StaleLimits& limits) {
  // A known sigma decides alone, however old the epoch; exactly at the limit is not stale.
  if (sigmaDays) return *sigmaDays * kMinutesPerDay > limits.sigmaMinutes;
  return std::fabs(yearsFromEpoch) > limits.years;
}

}  // namespace dravo
