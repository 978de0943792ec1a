// The observing calculation in slices of its window: the slices' search,
// order and extras, each slice sized by the minima per day of the one
// before it.

#include "session/sliced_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "files/input_limits.h"
#include "predict/event_order.h"
#include "predict/parallel_merge.h"
#include "predict/search_window.h"
#include "predict/stage_clock.h"
#include "predict/thread_run.h"
#include "predict/time_keys.h"
#include "session/horizon_limit.h"
#include "session/observing_stages.h"

namespace dravo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The last part of the window, searched first: it holds all of the night
// in which the window ends (the window ends at 20:00 local time, that
// night began at noon, eight hours before; nine across a change of
// offset), so its minima say whether that night is listed. Days.
constexpr double kTailDays = 0.5;

// A slice is made this much shorter than its share, for minima that come
// denser than in the slices before it.
constexpr double kDensityMargin = 1.25;

// Before any slice of the nights was made, the minima per day are taken
// as this share of the candidates per day (what a site where half of the
// sky is up in the dark keeps at the most over a day and a night); the
// last half day, searched first, is mostly daylight.
constexpr double kFirstKeptShare = 0.5;

// The shortest slice tried when a slice held more than its share, days
// (a minute).
constexpr double kShortestSliceDays = 1.0 / 1440;

// Slices never aim at fewer minima than this, however small the memory.
constexpr std::size_t kFewestSliceMinima = 1000;

// An unsigned number in the order of the doubles, as the sort's keys; a
// NaN (never produced by the search) after every time.
uint64_t OrderedTime(double jd) {
  if (std::isnan(jd)) jd = kInfinity;
  const uint64_t bits = std::bit_cast<uint64_t>(jd + 0.0);
  return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// The listed events (the secondaries only when `secondaries`) alone, in
// increasing time, equal times in the order the search left them (star
// order: it searches the stars in turn); the others go. In `jobs` threads:
// each takes the keys of its share's listed events beside their slots and
// sorts them, the shares are merged on all of them, and the events move
// through a copy made and read back on all of them (nothing is made on one
// thread alone).
void SortListedByTime(EventTable& table, bool secondaries, unsigned jobs) {
  using Keyed = TimeKey;
  // An event's bytes, with nothing set until written.
  struct EventBytes {
    alignas(MinimumEvent) unsigned char bytes[sizeof(MinimumEvent)];
  };
  static_assert(std::is_trivially_copyable_v<MinimumEvent>);
  std::vector<MinimumEvent>& events = table.events;
  const std::size_t count = events.size();
  const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(JobCount(jobs), count >> 16));
  const auto threads = static_cast<unsigned>(parts);
  const auto share = [&](std::size_t part) { return count * part / parts; };
  // Each share's listed keys first at the share's own place, then packed
  // together; the first buffer is the merge's second.
  const std::unique_ptr<Keyed[]> taken = std::make_unique_for_overwrite<Keyed[]>(count);
  std::vector<std::size_t> listed(parts + 1, 0);
  RunParts(parts, threads, [&](std::size_t part) {
    std::size_t n = share(part);
    for (std::size_t k = share(part); k < share(part + 1); ++k) {
      if (!IsListedEvent(events[k], secondaries)) continue;
      const uint64_t key = OrderedTime(events[k].JD);
      taken[n++] = {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), static_cast<uint32_t>(k)};
    }
    listed[part + 1] = n - share(part);
  });
  for (std::size_t part = 0; part < parts; ++part) listed[part + 1] += listed[part];
  const std::size_t total = listed[parts];
  const std::unique_ptr<Keyed[]> keyed = std::make_unique_for_overwrite<Keyed[]>(total);
  RunParts(parts, threads, [&](std::size_t part) {
    std::copy(taken.get() + share(part), taken.get() + share(part) + (listed[part + 1] - listed[part]),
              keyed.get() + listed[part]);
    // Stable, and merged with the earlier share first: equal times stay
    // in the order of their slots.
    SortTimeKeys(keyed.get() + listed[part], listed[part + 1] - listed[part], taken.get() + share(part));
  });
  const Keyed* merged = keyed.get();
  if (parts > 1) {
    merged = MergeSortedShares(keyed.get(), taken.get(), total, parts, [&](std::size_t part) { return listed[part]; },
                               threads, [](const Keyed& a, const Keyed& b) { return a.Key() < b.Key(); });
  }
  const std::unique_ptr<EventBytes[]> moved = std::make_unique_for_overwrite<EventBytes[]>(total);
  const auto out = [&](std::size_t part) { return total * part / parts; };
  RunParts(parts, threads, [&](std::size_t part) {
    for (std::size_t k = out(part); k < out(part + 1); ++k) {
      std::memcpy(moved[k].bytes, &events[merged[k].slot], sizeof(MinimumEvent));
    }
  });
  events.resize(total);  // fewer: nothing made
  RunParts(parts, threads, [&](std::size_t part) {
    for (std::size_t k = out(part); k < out(part + 1); ++k) std::memcpy(&events[k], moved[k].bytes, sizeof(MinimumEvent));
  });
  ReleasePages(taken.get(), count * sizeof(Keyed), threads);
  ReleasePages(keyed.get(), total * sizeof(Keyed), threads);
  ReleasePages(moved.get(), total * sizeof(EventBytes), threads);
}

// Half cycles of every star over the window: the most minima the whole
// calculation could keep.
double CandidatesOf(const ObservingInputs& in) {
  const double days = std::max<double>(in.parameters.Numdays, 1);
  double total = 0;
  for (const StarEntry& star : in.stars.stars) {
    if (star.Period > 0 && std::isfinite(star.Period)) total += 2 * days / star.Period + 1;
  }
  return total;
}

}  // namespace

std::size_t SliceMinima() {
  const std::size_t budget = MemoryBudgetBytes();
  const std::size_t fit = budget != 0 ? budget / 16 / kBytesPerSlicedMinimum : kSliceMinima;
  return std::clamp(fit, kFewestSliceMinima, kSliceMinima);
}

bool IsSliced(const ObservingInputs& in) {
  return !NeedsObservingSearch(in) && CandidatesOf(in) > static_cast<double>(kWholeSlices * SliceMinima());
}

SlicedRun::SlicedRun(ObservingInputs inputs, std::size_t sliceMinima, SearchProgress* search,
                     ExtrasProgress* extras)
    : in_(std::move(inputs)), searchProgress_(search), extrasProgress_(extras), sliceMinima_(sliceMinima) {
  candidatesPerDay_ = CandidatesOf(in_) / std::max<double>(in_.parameters.Numdays, 1);
  run_.parameters = in_.parameters;
  run_.zone = in_.zone;
  run_.elements = in_.elements;
  run_.coverage = in_.coverage;
  run_.dropMoonFlagged = in_.dropMoonFlagged;
  run_.observing = std::move(in_.observing);
  run_.traits = std::move(in_.traits);
  run_.filters = in_.filters;
  run_.horizon = std::move(in_.horizon);
  run_.stars = std::move(in_.stars);
  run_.starFileShown = in_.starFileShown;
  search_ = SearchInputsFor(run_);
  // Room for the extras of the largest slice the search keeps: each slice
  // sets anew those of the slices before rather than making its own on one
  // thread (the pages are taken only as slices fill them).
  run_.extras.reserve(2 * sliceMinima_);
}

void SlicedRun::ShowSlice(double from, double to, std::size_t minimaBefore) const {
  if (searchProgress_ == nullptr) return;
  const double nights = std::max(std::ceil(windowEnd_ - windowStart_), 1.0);
  const double first = std::clamp(std::floor(from - windowStart_) + 1, 1.0, nights);
  const double last = std::clamp(std::ceil(std::min(to, windowEnd_) - windowStart_), first, nights);
  searchProgress_->Slice(static_cast<std::size_t>(first), static_cast<std::size_t>(last),
                         static_cast<std::size_t>(nights), minimaBefore);
}

bool SlicedRun::Search(double from, double to) {
  ShowSlice(from, to, keptSoFar_);
  SearchInputs slice = search_;
  slice.KeepFrom = from;
  slice.KeepTo = to;
  slice.LaterSlice = started_;
  slice.MaxKeptMinima = 2 * sliceMinima_;
  // The names stay in the run from the first slice on.
  std::vector<std::string> names = std::move(run_.table.names);
  ReleaseTables(run_, in_.jobs, /*extras=*/false);
  // The last slice's extras are kept to be set anew for this one (their
  // storage and elements reused on the run's threads) but hold nothing of
  // it until then.
  std::vector<EventExtras> extras = std::move(run_.extras);
  run_.extras.clear();
  std::vector<int>().swap(run_.offsetMinutes);
  PredictionResult found = PredictMinimaInThreads(slice, run_.stars, in_.jobs, searchProgress_);
  MarkStage("search");
  // A year below 1000 comes back as year + 1900 and is used so from here on.
  run_.parameters.Year = slice.Year;
  search_.Year = slice.Year;
  if (!found.ok) {
    run_.table.names = std::move(names);
    error_ = found.error;
    return false;
  }
  lastCount_ = found.table.EventCount();
  run_.window = found.window;
  run_.table = std::move(found.table);
  if (started_) run_.table.names = std::move(names);
  started_ = true;
  // The minima that are not listed (the secondaries, unless asked for) are
  // never written: they go before anything is made of them.
  SortListedByTime(run_.table, run_.parameters.SecMin, in_.jobs);
  run_.firstIndex = FindFirstIndex(run_.table, run_.window.WindowStart);
  MarkStage("sort");
  run_.extras = std::move(extras);
  AttachSearchExtras(run_, {}, in_.jobs);
  MarkStage("extras");
  // The stages that drop minima copy the names: they are kept aside.
  names = std::move(run_.table.names);
  if (run_.filters.Any()) DropFilteredStars(run_);
  if (run_.horizon) ApplyHorizon(run_, *run_.horizon, in_.jobs);
  run_.table.names = std::move(names);
  return true;
}

bool SlicedRun::Finish(ObservingRun& run, ExtrasProgress* progress) {
  if ((in_.moon || in_.dropMoonFlagged) && !FindMoonAtMinima(run, progress, in_.jobs)) {
    error_ = SearchError{};
    error_.failure = SearchFailure::Cancelled;
    return false;
  }
  if (in_.dropMoonFlagged) {
    // Without the names, which the stage would copy.
    std::vector<std::string> names = std::move(run.table.names);
    DropMoonFlagged(run);
    run.table.names = std::move(names);
  }
  MarkStage("moon");
  if (in_.sky) FindSkyAtMinima(run, in_.jobs);
  MarkStage("sky");
  FillZoneTimes(run, in_.jobs);
  MarkStage("local times");
  return true;
}

bool SlicedRun::Start() {
  // The window as the search fixes it, without searching.
  SearchInputs fixed = search_;
  const SearchWindow window = FixWindow(fixed);
  windowStart_ = window.WindowStart;
  windowEnd_ = window.WindowEnd;
  tailFrom_ = std::max(window.WindowStart, window.WindowEnd - kTailDays);
  next_ = window.WindowStart;
  bool ok = Search(tailFrom_, kInfinity);
  perDay_ = std::max(static_cast<double>(lastCount_) / std::max(window.WindowEnd - tailFrom_, kShortestSliceDays),
                     kFirstKeptShare * candidatesPerDay_);
  if (ok && in_.dropMoonFlagged) {
    // The last day's Moon decides which of its minima go; they are made
    // again in their turn.
    ok = Finish(run_, nullptr);
  } else if (ok) {
    FillZoneTimes(run_, in_.jobs);
  }
  if (ok && in_.nights && !FindNights(run_, in_.moonHours, extrasProgress_, in_.jobs)) {
    error_ = SearchError{};
    error_.failure = SearchFailure::Cancelled;
    ok = false;
  }
  MarkStage("nights");
  failed_ = !ok;
  return ok;
}

double SlicedRun::LengthFrom(double from) const {
  const double left = tailFrom_ - from;
  if (perDay_ <= 0) return left;
  const double length = static_cast<double>(sliceMinima_) / (perDay_ * kDensityMargin);
  // A last piece shorter than a tenth of a slice goes with the one before.
  return length * 1.1 >= left ? left : std::max(length, kShortestSliceDays);
}

bool SlicedRun::Next() {
  if (failed_ || done_ || !started_) return false;
  if (next_ >= tailFrom_) {
    // The last day again, now in its turn.
    done_ = true;
    failed_ = !(Search(tailFrom_, kInfinity) && Finish(run_, extrasProgress_));
    if (!failed_) ++slicesMade_;
    return !failed_;
  }
  double length = LengthFrom(next_);
  for (;;) {
    const double to = length >= tailFrom_ - next_ ? tailFrom_ : next_ + length;
    if (Search(next_, to)) {
      // The denser of the last slice and all before it.
      keptSoFar_ += lastCount_;
      const double last = static_cast<double>(lastCount_) / std::max(to - next_, kShortestSliceDays);
      perDay_ = std::max(last, static_cast<double>(keptSoFar_) / std::max(to - run_.window.WindowStart, kShortestSliceDays));
      next_ = to;
      failed_ = !Finish(run_, extrasProgress_);
      if (!failed_) ++slicesMade_;
      return !failed_;
    }
    // Denser than the share: the same slice again, halved.
    if (error_.failure != SearchFailure::TooManyMinima || length / 2 < kShortestSliceDays) {
      failed_ = true;
      return false;
    }
    length /= 2;
  }
}

}  // namespace dravo
