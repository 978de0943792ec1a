#pragma once

// The observing calculation in slices of its window, for outputs written
// as they are made (the machine formats): each slice is searched, ordered
// and given its extras on its own and handed on before the next is made,
// so that memory holds the stars and one slice's minima instead of all of
// them. A slice holds only the minima the outputs list (the secondaries
// only when asked for), each the one the whole calculation lists, with the
// same extras and local time; minima of equal time are ordered by star
// (the whole calculation orders them as the dialogue's sort leaves them).
// The plain search only: elements on another clock, durations, coverage
// and trust take the whole calculation.

#include <cstddef>
#include <vector>

#include "predict/search_progress.h"
#include "session/observing_run.h"

namespace dravo {

// The minima one slice aims at: some 400 bytes each while it is made (the
// event, its extras, the sort's copy), 800 MB in all; fewer when the
// memory the program may use is small (a sixteenth of it, at those 400
// bytes each). A run whose window has more candidates than kWholeSlices
// slices hold (what all of them, kept, would take: a quarter of that
// memory) is made in slices.
inline constexpr std::size_t kSliceMinima = 2'000'000;
inline constexpr std::size_t kWholeSlices = 4;
inline constexpr std::size_t kBytesPerSlicedMinimum = 400;
std::size_t SliceMinima();

// Whether a calculation is made in slices: the plain search, and more
// candidates (half cycles of every star over the window) than kWholeSlices
// slices hold.
bool IsSliced(const ObservingInputs& inputs);

class SlicedRun {
 public:
  // The calculation of `inputs`, slices of about `sliceMinima` minima;
  // nothing is searched yet. `search` and `extras` hear each slice.
  SlicedRun(ObservingInputs inputs, std::size_t sliceMinima, SearchProgress* search = nullptr,
            ExtrasProgress* extras = nullptr);

  // The window's last day, searched first, and the window's nights: Run()
  // then holds that slice with everything the outputs' headers read (the
  // night in which the window ends is known from it). False, with Error(),
  // when a star cannot be searched or a stop was asked for.
  bool Start();

  // The next slice in time order into Run() (the last day's last); false
  // when the window is done or a slice failed (Error()).
  bool Next();

  const ObservingRun& Run() const { return run_; }
  // The last slice's tables given back on the run's threads (ReleaseTables),
  // once nothing reads them.
  void ReleaseLast() { ReleaseTables(run_, in_.jobs); }
  bool Failed() const { return failed_; }
  const SearchError& Error() const { return error_; }
  std::size_t SlicesMade() const { return slicesMade_; }

 private:
  // Slice [from, to) into run_, ordered, with the search's extras; false
  // with error_ set (TooManyMinima when it held more than its share).
  bool Search(double from, double to);
  // The slice's Moon, sky and local times; false when told to stop.
  bool Finish(ObservingRun& run, ExtrasProgress* progress);
  // The length of the next slice from `from`, days, by the density of the
  // last one.
  double LengthFrom(double from) const;
  // Tells the search's progress which nights [from, to) are and how many
  // minima came before.
  void ShowSlice(double from, double to, std::size_t minimaBefore) const;

  ObservingInputs in_;
  ObservingRun run_;
  SearchInputs search_;
  SearchProgress* searchProgress_;
  ExtrasProgress* extrasProgress_;
  std::size_t sliceMinima_;
  double windowStart_ = 0, windowEnd_ = 0;
  double tailFrom_ = 0;  // where the last day begins
  double next_ = 0;      // where the next slice begins
  bool done_ = false;
  std::size_t lastCount_ = 0;  // minima the last slice's search kept
  double perDay_ = 0;    // minima per day expected of the next slice
  double candidatesPerDay_ = 0;
  std::size_t keptSoFar_ = 0;  // minima of the slices made before the last day
  bool started_ = false;
  bool failed_ = false;
  SearchError error_;
  std::size_t slicesMade_ = 0;
};

}  // namespace dravo
