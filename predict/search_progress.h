#pragma once

#include <cstddef>

namespace dravo {

// What a long search tells whoever waits for it, and how it is stopped.
// PredictMinima calls Update after each star and every kProgressCandidates
// candidates inside one, then asks Cancelled; a search that is told to stop
// returns SearchFailure::Cancelled at once. Both are called on the
// searching thread and should be cheap (a look at a clock, an atomic).
class SearchProgress {
 public:
  virtual ~SearchProgress() = default;
  // `starsDone` of `starsTotal` stars finished, `minimaFound` kept so far.
  virtual void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) = 0;
  virtual bool Cancelled() = 0;
  // The search that follows is one slice of a longer window: nights
  // `firstNight` to `lastNight` (counted from 1) of `nights`, after
  // `minimaBefore` minima kept by the slices before it. Called before the
  // slice is searched, never during; a progress that ignores it shows each
  // slice as a search of its own.
  virtual void Slice(std::size_t /*firstNight*/, std::size_t /*lastNight*/, std::size_t /*nights*/,
                     std::size_t /*minimaBefore*/) {}
};

// Candidates tested inside one star between two calls of the hook.
inline constexpr unsigned kProgressCandidates = 1u << 16;

}  // namespace dravo
