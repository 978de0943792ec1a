#include "fit/ephemeris_fit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <Eigen/Dense>

namespace dravo {
namespace {

// The robust spread of normal residuals: the median of their absolute
// values times 1.4826 is their standard deviation.
constexpr double kMadToSigma = 1.4826;

// The smallest spread the outlier test assumes. With errors given, one
// error: a timing within its own stated error is never an outlier. With
// none, 1e-5 day (0.86 s): no timing is an outlier for being a second
// off, whatever the others' agreement.
constexpr double kWeightedSpreadFloor = 1.0;
constexpr double kUnweightedSpreadFloorDays = 1e-5;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  double median = values[middle];
  if (values.size() % 2 == 0) {
    median = (median + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))) / 2;
  }
  return median;
}

// The error each timing is weighted by: its own, else the median of those
// given; 0 for all when none is given (equal weights).
std::vector<double> SigmasOf(const std::vector<CycleTiming>& timings, bool& weighted) {
  std::vector<double> given;
  for (const CycleTiming& t : timings) {
    if (t.sigmaDays && *t.sigmaDays > 0 && std::isfinite(*t.sigmaDays)) given.push_back(*t.sigmaDays);
  }
  weighted = !given.empty();
  const double fallback = Median(given);
  std::vector<double> sigmas;
  for (const CycleTiming& t : timings) {
    const bool own = t.sigmaDays && *t.sigmaDays > 0 && std::isfinite(*t.sigmaDays);
    sigmas.push_back(!weighted ? 0.0 : own ? *t.sigmaDays : fallback);
  }
  return sigmas;
}

// One least-squares solution on the kept timings.
struct Solution {
  Eigen::VectorXd a;    // the corrections: O - C = a0 + a1 x + a2 x^2, x = E - N
  Eigen::MatrixXd cov;  // their covariance before scaling, (A^T W A)^-1
  long long reference = 0;
};

// The observed minus the current elements' time, days: the difference of
// the times is taken first, so that no digit of either is lost.
double OcCurrent(const CycleTiming& t, double epoch, double period) {
  return (t.time - epoch) - period * t.cycle;
}

Solution Solve(const std::vector<CycleTiming>& timings, const std::vector<double>& sigmas,
               const std::vector<std::size_t>& kept, std::size_t m, double epoch, double period) {
  double weightSum = 0;
  double cycleSum = 0;
  for (std::size_t i : kept) {
    const double w = sigmas[i] > 0 ? 1 / (sigmas[i] * sigmas[i]) : 1.0;
    weightSum += w;
    cycleSum += w * timings[i].cycle;
  }
  Solution s;
  s.reference = std::llround(cycleSum / weightSum);
  const auto n = static_cast<Eigen::Index>(kept.size());
  const auto columns = static_cast<Eigen::Index>(m);
  Eigen::MatrixXd design(n, columns);
  Eigen::VectorXd observed(n);
  for (Eigen::Index r = 0; r < n; ++r) {
    const std::size_t i = kept[static_cast<std::size_t>(r)];
    const double rowWeight = sigmas[i] > 0 ? 1 / sigmas[i] : 1.0;
    const double x = timings[i].cycle - static_cast<double>(s.reference);
    design(r, 0) = rowWeight;
    design(r, 1) = rowWeight * x;
    if (m == 3) design(r, 2) = rowWeight * x * x;
    observed(r) = rowWeight * OcCurrent(timings[i], epoch, period);
  }
  // Columns brought to a common size, so that the decomposition's rank
  // threshold means the same for each (cycles run to 1e5, their squares to 1e10).
  Eigen::VectorXd scale = design.cwiseAbs().colwise().maxCoeff().transpose();
  for (Eigen::Index j = 0; j < columns; ++j) {
    if (!(scale(j) > 0)) scale(j) = 1;
  }
  const Eigen::MatrixXd scaled = design * scale.cwiseInverse().asDiagonal();
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeThinU | Eigen::ComputeThinV);
  s.a = svd.solve(observed).cwiseQuotient(scale);
  const Eigen::VectorXd inverse = svd.singularValues().cwiseInverse();
  const Eigen::MatrixXd& v = svd.matrixV();
  const Eigen::MatrixXd scaledCov = v * inverse.cwiseAbs2().asDiagonal() * v.transpose();
  s.cov = scale.cwiseInverse().asDiagonal() * scaledCov * scale.cwiseInverse().asDiagonal();
  return s;
}

double Model(const Solution& s, double cycle) {
  const double x = cycle - static_cast<double>(s.reference);
  double value = s.a(0) + s.a(1) * x;
  if (s.a.size() == 3) value += s.a(2) * x * x;
  return value;
}

// The kept timing that is the worst outlier, or none.
std::optional<std::size_t> WorstOutlier(const std::vector<CycleTiming>& timings, const std::vector<double>& sigmas,
                                        const std::vector<std::size_t>& kept, const Solution& s,
                                        double epoch, double period, bool weighted, double clip) {
  std::vector<double> normalised;
  for (std::size_t i : kept) {
    const double r = OcCurrent(timings[i], epoch, period) - Model(s, timings[i].cycle);
    normalised.push_back(std::fabs(weighted ? r / sigmas[i] : r));
  }
  const double spread = std::max(kMadToSigma * Median(normalised),
                                 weighted ? kWeightedSpreadFloor : kUnweightedSpreadFloorDays);
  std::size_t worst = 0;
  for (std::size_t k = 1; k < normalised.size(); ++k) {
    if (normalised[k] > normalised[worst]) worst = k;
  }
  if (normalised.empty() || !(normalised[worst] > clip * spread)) return std::nullopt;
  return kept[worst];
}

std::size_t DistinctCycles(const std::vector<CycleTiming>& timings, const std::vector<std::size_t>& kept) {
  std::set<double> cycles;
  for (std::size_t i : kept) cycles.insert(timings[i].cycle);
  return cycles.size();
}

void Finish(EphemerisFit& fit, const std::vector<double>& sigmas, const std::vector<std::size_t>& kept,
            const Solution& s, double epoch, double period) {
  const std::size_t m = fit.parameters;
  fit.referenceCycle = s.reference;
  fit.epoch = epoch + period * static_cast<double>(s.reference) + s.a(0);
  fit.period = period + s.a(1);
  fit.quadratic = m == 3 ? s.a(2) : 0.0;
  double chiSquare = 0;
  double squares = 0;
  for (std::size_t i = 0; i < fit.timings.size(); ++i) {
    FittedTiming& t = fit.timings[i];
    t.ocCurrent = OcCurrent(t.timing, epoch, period);
    t.residual = t.ocCurrent - Model(s, t.timing.cycle);
    t.sigmaUsed = sigmas[i];
  }
  for (std::size_t i : kept) {
    const double r = fit.timings[i].residual;
    squares += r * r;
    chiSquare += fit.weighted ? (r / sigmas[i]) * (r / sigmas[i]) : r * r;
  }
  fit.kept = kept.size();
  fit.rmsDays = std::sqrt(squares / static_cast<double>(kept.size()));
  if (kept.size() <= m) return;
  fit.chiSquarePerDegree = chiSquare / static_cast<double>(kept.size() - m);
  const double factor = fit.weighted ? std::max(1.0, fit.chiSquarePerDegree) : fit.chiSquarePerDegree;
  fit.sigmaEpoch = std::sqrt(factor * s.cov(0, 0));
  fit.sigmaPeriod = std::sqrt(factor * s.cov(1, 1));
  if (m == 3) fit.sigmaQuadratic = std::sqrt(factor * s.cov(2, 2));
}

}  // namespace

double EphemerisFit::FittedOc(double currentCycle, double currentEpoch, double currentPeriod) const {
  const double x = currentCycle - static_cast<double>(referenceCycle);
  return (epoch - currentEpoch) + (period - currentPeriod) * x + quadratic * x * x -
         currentPeriod * static_cast<double>(referenceCycle);
}

EphemerisFit FitEphemeris(const std::vector<CycleTiming>& given, double epoch, double period,
                          const FitOptions& options) {
  EphemerisFit fit;
  fit.parameters = options.quadratic ? 3 : 2;
  const std::size_t m = fit.parameters;
  const std::vector<CycleTiming>& timings = given;
  for (const CycleTiming& t : given) fit.timings.push_back(FittedTiming{t, 0, 0, 0, false});
  const std::vector<double> sigmas = SigmasOf(timings, fit.weighted);
  std::vector<std::size_t> kept(timings.size());
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
  if (kept.size() < m) {
    fit.failure = FitFailure::TooFewTimings;
    return fit;
  }
  if (DistinctCycles(timings, kept) < m) {
    fit.failure = FitFailure::OneCycle;
    return fit;
  }
  Solution s = Solve(timings, sigmas, kept, m, epoch, period);
  while (options.clip > 0 && kept.size() > m + 2) {
    const std::optional<std::size_t> worst =
        WorstOutlier(timings, sigmas, kept, s, epoch, period, fit.weighted, options.clip);
    if (!worst) break;
    std::vector<std::size_t> without;
    for (std::size_t i : kept) {
      if (i != *worst) without.push_back(i);
    }
    if (DistinctCycles(timings, without) < m) break;
    fit.timings[*worst].outlier = true;
    kept = std::move(without);
    s = Solve(timings, sigmas, kept, m, epoch, period);
  }
  Finish(fit, sigmas, kept, s, epoch, period);
  return fit;
}

}  // namespace dravo
