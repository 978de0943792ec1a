#pragma once

// The star's altitude test of the minimum search decided in plain double
// arithmetic, many candidates at once, wherever the star stands farther
// from MinStar than a proven bound on the difference between this
// arithmetic and the exact (extended precision) test. What it cannot
// decide it leaves to the exact test. The bound is derived in
// star_prefilter.cpp.

#include <cstddef>
#include <cstdint>

#include "astro/horizon_terms.h"

namespace dravo {

// What the double arithmetic says of one candidate's star test. The values
// are what the candidate loop of PrefilterCandidates forms arithmetically.
enum class StarVerdict : uint8_t {
  Low = 0,     // the exact test surely says the star is not above MinStar
  High = 1,    // the exact test surely says it is above
  Unsure = 2,  // within the bound: the exact test decides
};

// One star's terms for the double test over its candidates.
struct StarPrefilter {
  bool usable = false;  // false: every candidate is Unsure
  double epoch = 0;     // ReducedJD
  double period = 0;    // days
  double raDegrees = 0;
  double longitudeHours = 0;  // longitude west / 15
  double highBelow = 0;  // |hour angle| (degrees, reduced to +-180) below: High
  double lowAbove = 0;   // |hour angle| above: Low
};

// PrefilterOf: the double test of a star at right ascension `raDegrees`
// (of date) with horizon terms `terms`, for the candidates of cycle numbers
// firstCycle to lastCycle, at a site `longitude` degrees west, with the
// altitude limit `limit` (CosineLimitOf MinStar). Unusable (every
// candidate Unsure) where the limit gives no cosine shortcut or the values
// are beyond the ranges the bound is derived for.
StarPrefilter PrefilterOf(const horizon::ObjectTerms& terms, const horizon::CosineLimit& limit,
                          double longitude, double raDegrees, double epoch, double period,
                          double firstCycle, double lastCycle);

// OverWindows: the test of `star` over the window of `windowDays` (0 to
// 10) centred on each candidate's instant: Low then says that the exact
// test is Low at every instant of the window, High that it is High at
// every one. Over the window the hour angle runs at most half the window
// times the sidereal rate from the candidate's (the distance from the
// meridian, on the circle, by no more), so the two bounds are moved by
// that, and by a slack for the sidereal time's steps at 0h UT (below 2e-8
// degrees a day), the rounding of the window's ends and of the stored
// hour angles. Unusable (every candidate Unsure) for another window.
StarPrefilter OverWindows(StarPrefilter star, double windowDays);

// Candidates whose verdicts are formed at once.
inline constexpr std::size_t kPrefilterBlock = 512;

// The verdicts of `count` candidates of cycle numbers firstCycle,
// firstCycle + 0.5, ... into `out`. Plain loops that the compiler
// vectorises.
void PrefilterCandidates(const StarPrefilter& star, double firstCycle, std::size_t count,
                         StarVerdict* out);

// The verdicts of one star's candidates in order, a block at a time: Next
// gives the verdict of the candidate after the previous one.
class StarVerdicts {
 public:
  StarVerdicts(const StarPrefilter& star, double firstCycle, std::size_t count)
      : star_(star), firstCycle_(firstCycle), count_(count) {}

  StarVerdict Next() {
    if (at_ == filled_) Refill();
    return block_[at_++];
  }

 private:
  static constexpr std::size_t kBlock = kPrefilterBlock;

  void Refill() {
    std::size_t n = count_ - done_ < kBlock ? count_ - done_ : kBlock;
    if (n == 0) {  // asked past the last candidate: the exact test decides
      n = 1;
      block_[0] = StarVerdict::Unsure;
    } else if (star_.usable) {
      PrefilterCandidates(star_, firstCycle_ + 0.5 * static_cast<double>(done_), n, block_);
    } else {
      for (std::size_t k = 0; k < n; ++k) block_[k] = StarVerdict::Unsure;
    }
    done_ += n;
    at_ = 0;
    filled_ = n;
  }

  const StarPrefilter& star_;
  double firstCycle_;
  std::size_t count_;
  std::size_t done_ = 0;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  StarVerdict block_[kBlock];
};

}  // namespace dravo
