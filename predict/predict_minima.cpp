// The minimum search: every primary and secondary minimum of every star in
// the window, kept when the star stands above MinStar and the Sun below
// MaxSun.
//
// The search tests millions of candidates, so the per-candidate work is
// arranged for speed without changing a single bit of any result:
//  - what depends only on the site or only on the star (the sines and
//    cosines of latitude and declination, and their products) is held, by
//    the very pieces the horizon routine is built from (horizon_terms.h);
//  - the Sun is computed only for a candidate at which the star is high
//    enough, and only its zenith distance (its azimuth is never used);
//    a grid of the Sun's altitudes over the window, with the Sun's greatest
//    speed across the sky, decides most candidates without it (sun_grid.h);
//  - an altitude far from its limit is decided on the cosine of the zenith
//    distance, without the arc cosine (a margin far wider than any rounding
//    keeps every decision the same);
//  - the sidereal time at 0h UT is computed once per day, and the steps of
//    the sidereal time that are exact in double are done in double
//    (sidereal_time.h, SiderealClock);
//  - the Sun grid is looked up before the star: a candidate at a surely
//    bright Sun needs neither the sidereal time nor the star's cosine (both
//    tests are pure functions of the instant, so their order changes no
//    decision);
//  - a star that cannot reach MinStar at this site skips its candidates
//    after the checks of its cycle range;
//  - the star's test is first made in plain double arithmetic over a block
//    of candidates at once (star_prefilter.h): farther from MinStar than
//    its proven error bound, its answer is the exact test's, and the
//    candidate needs neither the exact sidereal time nor the cosine; a
//    candidate whose star is surely low needs not even its time;
//  - the star's arc cosine is taken only near MinStar or for a kept
//    minimum, and its azimuth only for a kept minimum;
//  - the search keeps a candidate's star and cycle number (8 bytes), and
//    the events are made from them once their number is known, into a
//    table allocated once: no growth of the table of events.
// A test checks that the search gives bit-identical events to one that
// calls the plain astro routines for every candidate, on the shipped star
// list over a year and on random stars and sites.

#include "predict/predict_minima.h"
#include "predict/thread_run.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "astro/horizon.h"
#include "astro/horizon_terms.h"
#include "astro/sidereal_time.h"
#include "astro/sun_terms.h"
#include "files/input_limits.h"
#include "predict/observing_candidates.h"
#include "predict/observing_events.h"
#include "predict/observing_search.h"
#include "predict/search_context.h"
#include "predict/search_stars.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "predict/star_prefilter.h"
#include "predict/sun_grid.h"

namespace dravo {
namespace {

// A search told to stop: no events.
void Cancel(PredictionResult& result, std::vector<ObservingExtra>* extras) {
  result.ok = false;
  result.error = SearchError{};
  result.error.failure = SearchFailure::Cancelled;
  result.table.events.clear();
  if (extras != nullptr) extras->clear();
}

// The star names of the table, each once, in star order.
std::vector<std::string> NamesOf(const StarTable& stars) {
  std::vector<std::string> names;
  names.reserve(stars.StarCount());
  for (const StarEntry& star : stars.stars) names.push_back(star.Name);
  return names;
}

// SearchStars over every star of the table in the calling thread, its kept
// candidates' storage reserved once from the first stars' share: growing
// by doubling would copy them and touch twice their pages. An estimate
// short of the need only leaves the rest to the growth; the reservation's
// untouched pages cost nothing.
bool SearchKept(const SearchContext& context, const StarTable& stars, SunGrid& sunGrid,
                std::vector<KeptCandidate>& kept, std::vector<KeptInstant>& instants,
                SearchError& error, SearchProgress* progress) {
  // The first sixteenth of the stars, at least a few thousand, gives the share.
  constexpr std::size_t kFewestProbed = 4096;
  const std::size_t count = stars.StarCount();
  const std::size_t probed = std::max(kFewestProbed, count / 16);
  if (probed >= count) {
    return SearchStars(context, stars, 0, count, sunGrid, kept, instants, error, progress);
  }
  if (!SearchStars(context, stars, 0, probed, sunGrid, kept, instants, error, progress)) {
    return false;
  }
  // An eighth more than the share foresees, never beyond the limit of kept
  // minima (with room for the one that passes it).
  const double share = static_cast<double>(kept.size()) / static_cast<double>(probed);
  const double foreseen = share * static_cast<double>(count) * 1.125;
  const double most = static_cast<double>(context.maxKept) + 1;
  kept.reserve(static_cast<std::size_t>(std::min(foreseen, most)));
  return SearchStars(context, stars, probed, count, sunGrid, kept, instants, error, progress);
}

// The search in the calling thread alone.
PredictionResult SearchInOne(SearchInputs& inputs, StarTable& stars, ObservingPlan* plan,
                             SearchProgress* progress, std::vector<ObservingExtra>* extras) {
  PredictionResult result;
  result.window = FixWindow(inputs);
  if (!inputs.LaterSlice) {
    PrepareStarPositions(stars, result.window.DecimalYear);
    result.table.names = NamesOf(stars);
  }

  const SearchContext context = ContextOf(inputs, result.window, stars, plan, 1);
  SunGrid sunGrid(context.sunCheck, result.window, context.longitude);
  std::vector<KeptCandidate> kept;
  std::vector<KeptInstant> instants;
  result.ok = SearchKept(context, stars, sunGrid, kept, instants, result.error, progress);
  const KeptCandidate* const first = kept.data();
  const KeptCandidate* const last = first + kept.size();
  std::vector<MinimumEvent>& events = result.table.events;
  events.reserve(kept.size());
  TouchPages(events.data(), kept.size() * sizeof(MinimumEvent), 1);
  if (extras == nullptr) {
    MakePlainEventsAppending(context, stars, first, last, events);
    return result;
  }
  events.resize(kept.size());
  extras->reserve(kept.size());
  if (!MakeEventsAppending(context, stars, first, last, instants.data(), events.data(), *extras,
                           sunGrid, progress)) {
    Cancel(result, extras);
  }
  return result;
}

// What a thread's search of one chunk tells and asks: the calling thread
// passes on the counts of every chunk to the caller's progress and hears
// its stop; the others only hear the stop, every few thousand candidates.
class ChunkProgress final : public SearchProgress {
 public:
  ChunkProgress(SearchProgress* outer, const std::atomic<std::size_t>& starsDone,
                const std::atomic<std::size_t>& minimaKept, std::atomic<bool>& stopped)
      : outer_(outer), starsDone_(starsDone), minimaKept_(minimaKept), stopped_(stopped) {}
  void Begin(std::size_t chunkFirst) { chunkFirst_ = chunkFirst; }
  void Update(std::size_t starsDone, std::size_t starsTotal, std::size_t minimaFound) override {
    if (outer_ == nullptr) return;
    outer_->Update(starsDone_.load() + (starsDone - chunkFirst_), starsTotal,
                   minimaKept_.load() + minimaFound);
  }
  bool Cancelled() override {
    if (outer_ != nullptr && outer_->Cancelled()) stopped_ = true;
    return stopped_.load();
  }

 private:
  SearchProgress* outer_;
  const std::atomic<std::size_t>& starsDone_;
  const std::atomic<std::size_t>& minimaKept_;
  std::atomic<bool>& stopped_;
  std::size_t chunkFirst_ = 0;
};

// Chunks of consecutive stars, several per thread so that the threads
// finish together; taken in turn from a shared counter.
struct Chunk {
  std::size_t first = 0, last = 0;
  std::vector<KeptCandidate> kept;
  std::vector<KeptInstant> instants;  // with the observers' extras
  std::size_t offset = 0;  // of the chunk's first event in the table
  SearchError error;
  bool ok = true;
};

// What the threads of one search share.
struct ThreadSearch {
  const SearchContext& context;
  StarTable& stars;
  const SearchWindow& window;
  SearchProgress* progress;
  std::vector<Chunk> chunks;
  std::atomic<std::size_t> next{0};
  // The lowest chunk that failed: later chunks need not be searched.
  std::atomic<std::size_t> firstFailed{0};
  // What the progress is told, and whether it said stop.
  std::atomic<std::size_t> starsDone{0}, minimaKept{0};
  std::atomic<bool> stopped{false};
  std::thread::id caller = std::this_thread::get_id();
  bool positionsKept = false;  // a later slice: the positions of date are there
};

// One thread's share of the candidates: chunks taken in turn until none is
// left or the search is stopped.
void SearchChunks(ThreadSearch& s) {
  const std::size_t count = s.stars.StarCount(), chunkCount = s.chunks.size();
  SunGrid sunGrid(s.context.sunCheck, s.window, s.context.longitude);
  const bool calling = std::this_thread::get_id() == s.caller;
  SearchProgress* progress = calling ? s.progress : nullptr;
  ChunkProgress hook(progress, s.starsDone, s.minimaKept, s.stopped);
  for (;;) {
    if (progress != nullptr) {
      progress->Update(s.starsDone.load(), count, s.minimaKept.load());
      if (progress->Cancelled()) s.stopped = true;
    }
    if (s.stopped.load()) return;
    const std::size_t k = s.next.fetch_add(1);
    if (k >= chunkCount) return;
    Chunk& chunk = s.chunks[k];
    // Every star's positions of date, as PredictMinima prepares them,
    // also after a failure.
    if (!s.positionsKept) PrepareStarPositions(s.stars, s.window.DecimalYear, chunk.first, chunk.last);
    if (k > s.firstFailed.load()) continue;
    hook.Begin(chunk.first);
    chunk.ok = SearchStars(s.context, s.stars, chunk.first, chunk.last, sunGrid, chunk.kept,
                           chunk.instants, chunk.error, &hook);
    s.starsDone += chunk.last - chunk.first;
    s.minimaKept += chunk.kept.size();
    if (!chunk.ok) {
      std::size_t seen = s.firstFailed.load();
      while (k < seen && !s.firstFailed.compare_exchange_weak(seen, k)) {
      }
    }
  }
}

// The limit of the kept minima over the first `used` chunks, met as one
// thread meets it: at the star whose minima first pass it, unless a star
// before that one failed (the kept minima of a failed chunk all come from
// stars before its failure). False, with the failure in `result`, when
// passed.
bool KeptWithinLimit(const ThreadSearch& s, std::size_t used, PredictionResult& result) {
  const std::size_t maxKept = s.context.maxKept;
  std::size_t counted = 0;
  for (std::size_t k = 0; k < used; ++k) {
    if (counted + s.chunks[k].kept.size() > maxKept) {
      const std::size_t index = s.chunks[k].kept[maxKept - counted].star;
      result.ok = false;
      FailStar(result.error, s.stars, index, SearchFailure::TooManyMinima);
      result.error.limit = maxKept;
      return false;
    }
    counted += s.chunks[k].kept.size();
  }
  return true;
}

// One thread's share of the events of the first `used` chunks, each
// chunk's into its place in the table.
void MakeChunkEvents(ThreadSearch& s, std::size_t used, std::vector<MinimumEvent>& events,
                     std::vector<ObservingExtra>* extras) {
  SunGrid sunGrid(s.context.sunCheck, s.window, s.context.longitude);
  const bool calling = std::this_thread::get_id() == s.caller;
  ChunkProgress hook(calling ? s.progress : nullptr, s.starsDone, s.minimaKept, s.stopped);
  for (std::size_t k = s.next.fetch_add(1); k < used && !s.stopped.load();
       k = s.next.fetch_add(1)) {
    Chunk& chunk = s.chunks[k];
    const std::vector<KeptCandidate>& kept = chunk.kept;
    MakeEvents(s.context, s.stars, kept.data(), kept.data() + kept.size(), chunk.instants.data(),
               events.data() + chunk.offset,
               extras != nullptr ? extras->data() + chunk.offset : nullptr, sunGrid, &hook);
    std::vector<KeptCandidate>().swap(chunk.kept);
    std::vector<KeptInstant>().swap(chunk.instants);
  }
}

// The search with the stars split into chunks searched in threads (see
// PredictMinimaInThreads).
PredictionResult SearchInThreads(SearchInputs& inputs, StarTable& stars, ObservingPlan* plan,
                                 unsigned jobs, SearchProgress* progress,
                                 std::vector<ObservingExtra>* extras) {
  jobs = JobCount(jobs);
  const std::size_t count = stars.StarCount();
  if (jobs == 1 || count < 2) return SearchInOne(inputs, stars, plan, progress, extras);

  PredictionResult result;
  result.window = FixWindow(inputs);
  if (!inputs.LaterSlice) result.table.names = NamesOf(stars);
  const SearchContext context = ContextOf(inputs, result.window, stars, plan, jobs);

  const std::size_t chunkCount = std::min<std::size_t>(count, std::size_t{jobs} * 16);
  ThreadSearch s{context, stars, result.window, progress, std::vector<Chunk>(chunkCount)};
  for (std::size_t k = 0; k < chunkCount; ++k) {
    s.chunks[k].first = count * k / chunkCount;
    s.chunks[k].last = count * (k + 1) / chunkCount;
  }
  s.firstFailed = chunkCount;
  s.positionsKept = inputs.LaterSlice;
  const unsigned threadCount = static_cast<unsigned>(std::min<std::size_t>(jobs, chunkCount));
  RunOnThreads(threadCount, [&s] { SearchChunks(s); });
  if (s.stopped.load()) {
    result.ok = false;
    result.error.failure = SearchFailure::Cancelled;
    return result;
  }

  // Star order, up to and including the first chunk that failed: each
  // chunk's events made in threads into its place in the table.
  const std::size_t used = std::min(chunkCount, s.firstFailed.load() + 1);
  if (!KeptWithinLimit(s, used, result)) return result;
  std::size_t total = 0;
  for (std::size_t k = 0; k < used; ++k) {
    s.chunks[k].offset = total;
    total += s.chunks[k].kept.size();
  }
  // Their storage's pages first touched on the run's threads.
  result.table.events.reserve(total);
  TouchPages(result.table.events.data(), total * sizeof(MinimumEvent), threadCount);
  result.table.events.resize(total);
  if (extras != nullptr) {
    extras->reserve(total);
    TouchPages(extras->data(), total * sizeof(ObservingExtra), threadCount);
    extras->resize(total);
  }
  s.next = 0;
  RunOnThreads(threadCount, [&] { MakeChunkEvents(s, used, result.table.events, extras); });
  if (s.stopped.load()) {
    Cancel(result, extras);
    return result;
  }
  result.ok = s.firstFailed.load() == chunkCount;
  if (!result.ok) result.error = std::move(s.chunks[s.firstFailed.load()].error);
  return result;
}

}  // namespace

PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars, SearchProgress* progress) {
  return SearchInOne(inputs, stars, nullptr, progress, nullptr);
}

std::size_t MachineKeptMinima() {
  static const std::size_t limit = [] {
    const std::size_t fit = MemoryBudgetBytes() / 2 / kBytesPerKeptMinimum;
    return std::clamp(fit, kFewestKeptMinima, kMostKeptMinima);
  }();
  return limit;
}

std::size_t MachineObservingKeptMinima() {
  static const std::size_t limit = [] {
    const std::size_t fit = MemoryBudgetBytes() / 2 / kBytesPerObservingMinimum;
    return std::clamp(fit, kFewestKeptMinima, kMostKeptMinima);
  }();
  return limit;
}

PredictionResult PredictMinimaInThreads(SearchInputs& inputs, StarTable& stars, unsigned jobs,
                                        SearchProgress* progress) {
  return SearchInThreads(inputs, stars, nullptr, jobs, progress, nullptr);
}

ObservingResult PredictObservable(SearchInputs& inputs, StarTable& stars,
                                  const ObservingOptions& options, unsigned jobs,
                                  SearchProgress* progress) {
  ObservingPlan plan;
  plan.options = &options;
  ObservingResult out;
  out.prediction = SearchInThreads(inputs, stars, &plan, jobs, progress, &out.extras);
  return out;
}

}  // namespace dravo
