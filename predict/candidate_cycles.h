#pragma once

// The candidates of one star with the observers' extras, as codes: from
// `first` to `last` by 0.5. For the secondary at phase 0.5 a code is the
// half-cycle number itself; with a phase of its own (or an O - C offset,
// or a quadratic term: then the candidates are told by their times), n is
// the primary of cycle n and n + 0.5 the secondary at n + phase2.

#include <cmath>
#include <cstddef>

#include "files/star_file.h"
#include "predict/observing_search.h"
#include "predict/predict_minima.h"
#include "predict/search_context.h"
#include "predict/search_window.h"

namespace dravo {

struct Candidates {
  bool ownPhase = false;
  double phase2 = 0.5;
  double offset = 0;     // days added to every time
  double quadratic = 0;  // Q of T = T0 + P E + Q E^2
  float first = 0, last = 0;
  double end = 0;  // with a phase of its own, only candidates up to this
};

// What star `index` brings, or the defaults: a reference, never a copy
// (the search asks for it for every candidate).
const ObservingStar& ExtraOf(const ObservingOptions& o, std::size_t index);

// The candidates' rules of star `index`, before their range is known.
Candidates RulesOf(const ObservingOptions& o, std::size_t index);

// The cycle count of a code from the epoch: E, or E + phase2.
long double CycleOf(const Candidates& range, float code);

// ElementsTimeOf for a star with a phase of its own (or an offset or a
// quadratic term).
double OwnPhaseTimeOf(const StarEntry& star, const Candidates& range, float code);

// The instant on the elements' clock of a code (inline: the search asks
// for it for every candidate and every kept event).
inline double ElementsTimeOf(const StarEntry& star, const Candidates& range, float code) {
  if (range.ownPhase) return OwnPhaseTimeOf(star, range, code);
  const long double epoch = star.Epoch;
  const long double period = star.Period;
  return static_cast<double>(epoch + static_cast<long double>(code) * period);
}

// Whether a code is a primary minimum's.
inline bool IsPrimary(float code) {
  return std::fabs(static_cast<double>(code - std::floor(code)) + kCycleNudge) < kPrimaryThreshold;
}

// RangeOf: the range of codes over [start, end] on the elements' clock,
// checked as the plain search checks its cycles; false with `error` set.
bool RangeOf(const StarEntry& star, double start, double end, Candidates& out, SearchError& error,
             const StarTable& stars, std::size_t index);

}  // namespace dravo
