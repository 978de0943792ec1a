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
#include "predict/observing_search.h"
#include "predict/search_context.h"
#include "predict/search_window.h"
#include "predict/star_positions.h"
#include "predict/star_prefilter.h"
#include "predict/sun_grid.h"

namespace dravo {
namespace {

// Step of the cycle number, single precision (exact).
constexpr float kHalfCycle = 0.5f;


// Searches stars [first, last) in star order, appending their kept
// candidates (and with the observers' extras their geocentric instants to
// `instants`); false, with `error` set, at the first star that cannot be
// searched (its candidates and those of later stars are not appended).
bool SearchStars(const SearchContext& c, const StarTable& stars, std::size_t first,
                 std::size_t last, SunGrid& sunGrid, std::vector<KeptCandidate>& kept,
                 std::vector<KeptInstant>& instants, SearchError& error, SearchProgress* progress) {
  const SearchWindow& window = c.window;
  sidereal::SiderealClock clock = MakeSiderealClock(c);

  for (std::size_t index = first; index < last; ++index) {
    const StarEntry& star = stars.stars[index];

    const auto fail = [&](SearchFailure failure) { FailStar(error, stars, index, failure); };
    // The hook after each star and now and then inside one; also the check
    // of the kept minima against their limit, naming the star that passed it.
    const auto mustStop = [&](std::size_t starsDone) {
      if (kept.size() > c.maxKept) {
        fail(SearchFailure::TooManyMinima);
        error.limit = c.maxKept;
        return true;
      }
      if (progress == nullptr) return false;
      progress->Update(starsDone, stars.StarCount(), kept.size());
      if (!progress->Cancelled()) return false;
      fail(SearchFailure::Cancelled);
      return true;
    };

    if (c.plan != nullptr) {
      // The observers' extras: the same tests at other instants.
      if (!SearchObservingStar(c, stars, index, sunGrid, clock, kept, instants, error,
                               mustStop)) {
        return false;
      }
      if (mustStop(index + 1)) return false;
      continue;
    }

    // The divisions of the cycle range need a period; none happens without.
    if (star.Period == 0) {
      fail(SearchFailure::DivisionByZero);
      return false;
    }
    if (star.Period < 0 || star.Epoch >= kFullJulianDateEpoch) {
      fail(star.Period < 0 ? SearchFailure::NegativePeriod : SearchFailure::FullJulianDate);
      error.value = star.Period < 0 ? star.Period : star.Epoch;
      return false;
    }
    const double startBound = CycleBound(window.WindowStart, star.Epoch, star.Period);
    const double endBound = CycleBound(window.WindowEnd, star.Epoch, star.Period);
    if (!CycleInRange(startBound) || !CycleInRange(endBound)) {
      fail(SearchFailure::CycleOutOfRange);
      return false;
    }
    const double candidates = (endBound - startBound) * 2 + 1;
    if (candidates > kMaxCandidatesPerStar) {
      fail(SearchFailure::TooManyCandidates);
      error.candidates = candidates;
      return false;
    }

    const horizon::ObjectTerms starTerms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
    if (NeverHighEnough(c, starTerms)) continue;

    // Exact: half-integers below 2^23 in magnitude.
    const float cycleStart = static_cast<float>(startBound);
    const float cycleEnd = static_cast<float>(endBound);

    const auto starIndex = static_cast<uint32_t>(index);
    const long double epoch = star.Epoch;
    const long double period = star.Period;
    unsigned untilHook = kProgressCandidates;

    // The star's test in double first, the exact one where that is unsure
    // (star_prefilter.h).
    const StarPrefilter prefilter =
        PrefilterOf(starTerms, c.starLimit, c.longitude, star.RaDegreesOfDate, star.Epoch,
                    star.Period, cycleStart, cycleEnd);
    StarVerdicts verdicts(prefilter, cycleStart,
                          candidates > 0 ? static_cast<std::size_t>(candidates) : 0);

    for (float cycle = cycleStart; cycle <= cycleEnd; cycle = cycle + kHalfCycle) {
      if (--untilHook == 0) {
        untilHook = kProgressCandidates;
        if (mustStop(index)) return false;
      }
      const StarVerdict verdict = verdicts.Next();
      if (verdict == StarVerdict::Low) continue;
      // Time of the minimum: product and sum extended, one rounding.
      const double t = static_cast<double>(epoch + static_cast<long double>(cycle) * period);

      if (TestCandidate(c, sunGrid, clock, starTerms, star.RaDegreesOfDate, t, verdict) !=
          Verdict::Kept) {
        continue;
      }
      kept.push_back({starIndex, cycle});
    }
    if (mustStop(index + 1)) return false;
  }
  return true;
}

// The event of a kept candidate, computed again from its star and cycle
// number by the very operations the search used (the same inline pieces,
// the same sidereal time from any clock), so every field is what the
// search would have stored at once. `terms` holds the star's terms for
// `termsOf` (a star index) and is renewed for another star.
void MakeEvent(const SearchContext& c, const StarTable& stars, const KeptCandidate& candidate,
               sidereal::SiderealClock& clock, horizon::ObjectTerms& terms, uint32_t& termsOf,
               MinimumEvent& event) {
  const StarEntry& star = stars.stars[candidate.star];
  if (termsOf != candidate.star) {
    terms = horizon::TermsOf(c.site, star.DecDegreesOfDate);
    termsOf = candidate.star;
  }
  const float cycle = candidate.cycle;
  const long double epoch = star.Epoch;
  const long double period = star.Period;
  const double t = static_cast<double>(epoch + static_cast<long double>(cycle) * period);
  const bool primary =
      std::fabs(static_cast<double>(cycle - std::floor(cycle)) + kCycleNudge) < kPrimaryThreshold;
  PlaceEvent(c, terms, clock, star.RaDegreesOfDate, t, event);
  event.Star = candidate.star;
  event.Type = primary ? MinimumType::Primary : MinimumType::Secondary;
}

// The events of kept candidates [first, last) into `out`, and with the
// observers' extras theirs into `extras`.
// `stop` (optional) is asked every kEventsBetweenLooks events with the
// observers' extras (their coverage can take a while); false when it said
// stop.
bool MakeEvents(const SearchContext& c, const StarTable& stars, const KeptCandidate* first,
                const KeptCandidate* last, const KeptInstant* instants, MinimumEvent* out,
                ObservingExtra* extras, SunGrid& sunGrid, SearchProgress* stop) {
  constexpr unsigned kEventsBetweenLooks = 1024;
  sidereal::SiderealClock clock = MakeSiderealClock(c);
  horizon::ObjectTerms terms;
  uint32_t termsOf = UINT32_MAX;
  ObservingEventState state;
  unsigned untilLook = kEventsBetweenLooks;
  for (; first != last; ++first, ++out) {
    if (c.plan != nullptr) {
      if (stop != nullptr && --untilLook == 0) {
        untilLook = kEventsBetweenLooks;
        if (stop->Cancelled()) return false;
      }
      MakeObservingEvent(c, stars, *first, *instants++, clock, sunGrid, state, *out, *extras++);
    } else {
      MakeEvent(c, stars, *first, clock, terms, termsOf, *out);
    }
  }
  return true;
}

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

// The search in the calling thread alone.
PredictionResult SearchInOne(SearchInputs& inputs, StarTable& stars, ObservingPlan* plan,
                             SearchProgress* progress, std::vector<ObservingExtra>* extras) {
  PredictionResult result;
  result.window = FixWindow(inputs);
  PrepareStarPositions(stars, result.window.DecimalYear);
  result.table.names = NamesOf(stars);

  const SearchContext context = ContextOf(inputs, result.window, stars, plan);
  SunGrid sunGrid(context.sunCheck, result.window, context.longitude);
  std::vector<KeptCandidate> kept;
  std::vector<KeptInstant> instants;
  result.ok = SearchStars(context, stars, 0, stars.StarCount(), sunGrid, kept, instants,
                          result.error, progress);
  result.table.events.resize(kept.size());
  if (extras != nullptr) extras->resize(kept.size());
  if (!MakeEvents(context, stars, kept.data(), kept.data() + kept.size(), instants.data(),
                  result.table.events.data(), extras != nullptr ? extras->data() : nullptr,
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
  result.table.names = NamesOf(stars);
  const SearchContext context = ContextOf(inputs, result.window, stars, plan);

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
  const std::size_t chunkCount = std::min<std::size_t>(count, std::size_t{jobs} * 16);
  std::vector<Chunk> chunks(chunkCount);
  for (std::size_t k = 0; k < chunkCount; ++k) {
    chunks[k].first = count * k / chunkCount;
    chunks[k].last = count * (k + 1) / chunkCount;
  }
  std::atomic<std::size_t> next{0};
  // The lowest chunk that failed: later chunks need not be searched.
  std::atomic<std::size_t> firstFailed{chunkCount};
  // What the progress is told, and whether it said stop.
  std::atomic<std::size_t> starsDone{0}, minimaKept{0};
  std::atomic<bool> stopped{false};
  const std::thread::id caller = std::this_thread::get_id();
  const auto work = [&] {
    SunGrid sunGrid(context.sunCheck, result.window, context.longitude);
    const bool calling = std::this_thread::get_id() == caller;
    ChunkProgress hook(calling ? progress : nullptr, starsDone, minimaKept, stopped);
    for (;;) {
      if (calling && progress != nullptr) {
        progress->Update(starsDone.load(), count, minimaKept.load());
        if (progress->Cancelled()) stopped = true;
      }
      if (stopped.load()) return;
      const std::size_t k = next.fetch_add(1);
      if (k >= chunkCount) return;
      Chunk& chunk = chunks[k];
      // Every star's positions of date, as PredictMinima prepares them,
      // also after a failure.
      PrepareStarPositions(stars, result.window.DecimalYear, chunk.first, chunk.last);
      if (k > firstFailed.load()) continue;
      hook.Begin(chunk.first);
      chunk.ok = SearchStars(context, stars, chunk.first, chunk.last, sunGrid, chunk.kept,
                             chunk.instants, chunk.error, &hook);
      starsDone += chunk.last - chunk.first;
      minimaKept += chunk.kept.size();
      if (!chunk.ok) {
        std::size_t seen = firstFailed.load();
        while (k < seen && !firstFailed.compare_exchange_weak(seen, k)) {
        }
      }
    }
  };
  const unsigned threadCount = static_cast<unsigned>(std::min<std::size_t>(jobs, chunkCount));
  RunOnThreads(threadCount, work);
  if (stopped.load()) {
    result.ok = false;
    result.error.failure = SearchFailure::Cancelled;
    return result;
  }

  // Star order, up to and including the first chunk that failed: each
  // chunk's events made in threads into its place in the table.
  const std::size_t used = std::min(chunkCount, firstFailed.load() + 1);

  // The limit of the kept minima, met as one thread meets it: at the star
  // whose minima first pass it, unless a star before that one failed (the
  // kept minima of a failed chunk all come from stars before its failure).
  std::size_t counted = 0;
  for (std::size_t k = 0; k < used; ++k) {
    if (counted + chunks[k].kept.size() > context.maxKept) {
      const std::size_t index = chunks[k].kept[context.maxKept - counted].star;
      result.ok = false;
      FailStar(result.error, stars, index, SearchFailure::TooManyMinima);
      result.error.limit = context.maxKept;
      return result;
    }
    counted += chunks[k].kept.size();
  }
  std::size_t total = 0;
  for (std::size_t k = 0; k < used; ++k) {
    chunks[k].offset = total;
    total += chunks[k].kept.size();
  }
  std::vector<MinimumEvent>& events = result.table.events;
  events.resize(total);
  if (extras != nullptr) extras->resize(total);
  next = 0;
  RunOnThreads(threadCount, [&] {
    SunGrid sunGrid(context.sunCheck, result.window, context.longitude);
    const bool calling = std::this_thread::get_id() == caller;
    ChunkProgress hook(calling ? progress : nullptr, starsDone, minimaKept, stopped);
    for (std::size_t k = next.fetch_add(1); k < used && !stopped.load(); k = next.fetch_add(1)) {
      const std::vector<KeptCandidate>& kept = chunks[k].kept;
      MakeEvents(context, stars, kept.data(), kept.data() + kept.size(),
                 chunks[k].instants.data(), events.data() + chunks[k].offset,
                 extras != nullptr ? extras->data() + chunks[k].offset : nullptr, sunGrid,
                 &hook);
      std::vector<KeptCandidate>().swap(chunks[k].kept);
      std::vector<KeptInstant>().swap(chunks[k].instants);
    }
  });
  if (stopped.load()) {
    Cancel(result, extras);
    return result;
  }
  result.ok = firstFailed.load() == chunkCount;
  if (!result.ok) result.error = std::move(chunks[firstFailed.load()].error);
  return result;
}

}  // namespace

PredictionResult PredictMinima(SearchInputs& inputs, StarTable& stars, SearchProgress* progress) {
  return SearchInOne(inputs, stars, nullptr, progress, nullptr);
}

std::size_t MachineKeptMinima() {
  static const std::size_t limit = [] {
    const std::size_t fit = MachineMemoryBytes() / 2 / kBytesPerKeptMinimum;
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
