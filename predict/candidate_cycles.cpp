// The candidates of one star as codes (see candidate_cycles.h).

#include "predict/candidate_cycles.h"

#include <algorithm>
#include <cmath>

#include "predict/search_context.h"
#include "predict/search_window.h"

namespace dravo {
namespace {

// A cycle number that can step by 0.5 in single precision is below this.
constexpr double kCycleLimit = 8388608.0;  // 2^23

}  // namespace

// What star `index` brings, or the defaults: a reference, never a copy
// (the search asks for it for every candidate).
const ObservingStar& ExtraOf(const ObservingOptions& o, std::size_t index) {
  static const ObservingStar kDefaults;
  return index < o.stars.size() ? o.stars[index] : kDefaults;
}

// The candidates' rules of star `index`, before their range is known.
Candidates RulesOf(const ObservingOptions& o, std::size_t index) {
  const ObservingStar& extra = ExtraOf(o, index);
  Candidates c;
  c.phase2 = extra.phase2;
  c.offset = extra.offsetDays;
  c.quadratic = extra.quadratic;
  c.ownPhase = c.phase2 != 0.5 || c.offset != 0 || c.quadratic != 0;
  return c;
}

// The cycle count of a code from the epoch: E, or E + phase2.
long double CycleOf(const Candidates& range, float code) {
  if (!range.ownPhase) return static_cast<long double>(code);
  const long double n = std::floor(static_cast<long double>(code));
  if (static_cast<long double>(code) == n) return n;
  return n + range.phase2;
}

double OwnPhaseTimeOf(const StarEntry& star, const Candidates& range, float code) {
  const long double epoch = star.Epoch;
  const long double period = star.Period;
  const long double e = CycleOf(range, code);
  if (range.offset == 0 && range.quadratic == 0) return static_cast<double>(epoch + e * period);
  const long double q = range.quadratic;
  return static_cast<double>(epoch + static_cast<long double>(range.offset) + e * period + q * e * e);
}

// The range of codes over [start, end] on the elements' clock, checked as
// the plain search checks its cycles; false with `error` set.
bool RangeOf(const StarEntry& star, double start, double end, Candidates& out, SearchError& error,
             const StarTable& stars, std::size_t index) {
  const auto fail = [&](SearchFailure failure, double candidates = 0) {
    FailStar(error, stars, index, failure);
    error.candidates = candidates;
    return false;
  };
  if (!out.ownPhase) {
    const double first = CycleBound(start, star.Epoch, star.Period);
    const double last = CycleBound(end, star.Epoch, star.Period);
    if (!CycleInRange(first) || !CycleInRange(last)) return fail(SearchFailure::CycleOutOfRange);
    const double count = (last - first) * 2 + 1;
    if (count > kMaxCandidatesPerStar) return fail(SearchFailure::TooManyCandidates, count);
    out.first = static_cast<float>(first);
    out.last = static_cast<float>(last);
    return true;
  }
  // Whole cycles and the secondary at its own phase, from the last
  // candidate at or before the start to the end; the offset moves the
  // epoch, and the quadratic term moves a cycle by up to |Q| E^2, taken in
  // whole cycles more on either side.
  const long double epoch = static_cast<long double>(star.Epoch) + out.offset, period = star.Period;
  long double first = std::floor((start - epoch) / period) - 1;
  long double last = std::floor((end - epoch) / period);
  const long double reach = std::max(std::fabs(first), std::fabs(last)) + 1;
  const long double drift = std::ceil(std::fabs(static_cast<long double>(out.quadratic)) * reach * reach / period);
  first -= drift;
  last += drift;
  if (!std::isfinite(static_cast<double>(first)) || !std::isfinite(static_cast<double>(last)) ||
      std::fabs(static_cast<double>(first)) >= kCycleLimit ||
      std::fabs(static_cast<double>(last)) >= kCycleLimit) {
    return fail(SearchFailure::CycleOutOfRange);
  }
  const double count = static_cast<double>(last - first + 1) * 2;
  if (count > kMaxCandidatesPerStar) return fail(SearchFailure::TooManyCandidates, count);
  out.end = end;
  out.first = static_cast<float>(first);
  out.last = static_cast<float>(last) + 0.5f;
  float begin = out.first;
  for (float code = out.first; code <= out.last; code = code + 0.5f) {
    if (ElementsTimeOf(star, out, code) <= start) begin = code;
  }
  out.first = begin;
  return true;
}

}  // namespace dravo
