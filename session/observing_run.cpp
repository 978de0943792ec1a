// The observing calculation: the search and the order; the stages in turn.

#include "session/observing_run.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include "predict/event_order.h"
#include "predict/stage_clock.h"
#include "predict/thread_run.h"
#include "session/horizon_limit.h"
#include "session/minimum_trust.h"
#include "session/observing_stages.h"

namespace dravo {

EventKey KeyOf(const MinimumEvent& e) { return {e.JD, e.Star, static_cast<int>(e.Type)}; }

// Event and extra are paired by position, so the events must still be in the order the search gave
// them; a surplus on either side is ignored.
FoundExtras::FoundExtras(const std::vector<MinimumEvent>& events, std::vector<ObservingExtra> extras)
    : extras_(std::move(extras)) {
  const std::size_t count = std::min(events.size(), extras_.size());
  keys_.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    // A NaN instant compares false with everything and would break the ordering that the sort and
    // the binary search rely on.
    if (std::isfinite(events[k].JD)) keys_.push_back({KeyOf(events[k]), k});
  }
  const auto before = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  // Stable, so that equal keys stay in the order given and the loop below can tell which came
  // last.
  std::stable_sort(keys_.begin(), keys_.end(), before);
  // Of equal keys the last given stays.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    // Keys A, A, B: the second A steps back and overwrites the first, B is appended, and kept ends
    // at 2.
    if (kept > 0 && !before(keys_[kept - 1], keys_[k])) --kept;
    keys_[kept++] = keys_[k];
  }
  keys_.resize(kept);
}

const ObservingExtra* FoundExtras::Find(const EventKey& key, std::size_t* hint) const {
  if (!std::isfinite(std::get<0>(key))) return nullptr;
  if (hint != nullptr) {
    // With a hint of 4, entries 4 and 5 are tried: the same key again, or the next one. A miss
    // leaves the hint where it was, and a wrong hint costs only the binary search.
    for (std::size_t j = *hint; j < keys_.size() && j < *hint + 2; ++j) {
      if (keys_[j].key == key) {
        *hint = j;
        // The pointer leads into extras_, so it holds only as long as this object lives and is not
        // assigned to.
        return &extras_[keys_[j].extra];
      }
    }
  }
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                   [](const Entry& e, const EventKey& k) { return e.key < k; });
  // lower_bound gives the first key not less than the one sought, which may be a later event's.
  if (it == keys_.end() || it->key != key) return nullptr;
  if (hint != nullptr) *hint = static_cast<std::size_t>(it - keys_.begin());
  return &extras_[it->extra];
}

SearchInputs SearchInputsFor(ObservingRun& run) {
  RunParameters& p = run.parameters;
  SearchInputs in = SearchInputsOf(p);
  if (!run.zone.IsWholeHours()) {
    // The zone rule needs the full year, so 95 is made 1995 here; p.Year itself stays as given
    // until RunObserving takes it over from the search's inputs.
    const int year = p.Year < 1000 ? p.Year + 1900 : p.Year;
    in.WindowStart = run.zone.LocalToReducedJD(year, p.Month, p.Day, 20, 0);
  } else {
    in.TimeZone = run.zone.WholeHoursBehind();
    p.TimeZone = in.TimeZone;
  }
  return in;
}

bool NeedsObservingSearch(const ObservingInputs& in) {
  const bool durations =
      in.durationDays.has_value() ||
      std::any_of(in.observing.begin(), in.observing.end(), [](const ObservingStar& s) {
        return s.durationDays || s.duration2Days || s.phase2 != 0.5 ||
               s.minima != StarMinima::Both || s.clock != StarClock::Options;
      });
  return in.elements != ElementsScale::GeocentricUtc || durations || in.coverage != CoverageMode::Mid ||
         TrustNeeded(in);
}

SearchOutcome SearchMinima(const ObservingInputs& in, SearchInputs& search, ObservingRun& run,
                           SearchProgress* progress) {
  SearchOutcome out;
  if (!NeedsObservingSearch(in)) {
    // No extras are filled on this path, and ExtrasNeeded reads their emptiness as nothing found
    // beside the events.
    out.prediction = PredictMinimaInThreads(search, run.stars, in.jobs, progress);
    return out;
  }
  // The elements' clock of heliocentric and barycentric elements: light
  // time across the Earth's orbit toward the star's J2000 direction (ERFA).
  const ErfaEphemeris clock(in.elements);
  // The options keep pointers to the clocks above, which therefore have to live until
  // PredictObservable has returned.
  ObservingOptions options;
  if (in.elements != ElementsScale::GeocentricUtc) options.clock = &clock;
  // Catalogue rows may give their epochs' time scale themselves.
  const ErfaEphemeris heliocentric(ElementsScale::HeliocentricUtc);
  const ErfaEphemeris barycentric(ElementsScale::BarycentricTdb);
  const auto any = [&in](StarClock kind) {
    return std::any_of(in.observing.begin(), in.observing.end(),
                       [kind](const ObservingStar& s) { return s.clock == kind; });
  };
  // The options' clock where it is the same, so that the search fills one
  // table for both.
  const auto own = [&](ElementsScale scale, const ErfaEphemeris& apart) {
    // With heliocentric elements a heliocentric star gets `clock` itself, not the equal but
    // separate `heliocentric`.
    return in.elements == scale ? &clock : &apart;
  };
  if (any(StarClock::Heliocentric)) options.heliocentric = own(ElementsScale::HeliocentricUtc, heliocentric);
  if (any(StarClock::Barycentric)) options.barycentric = own(ElementsScale::BarycentricTdb, barycentric);
  options.stars = in.observing;
  options.durationDays = in.durationDays;
  options.coverage = in.coverage;
  ApplyTrust(in.trust, options);
  ObservingResult result = PredictObservable(search, run.stars, options, in.jobs, progress);
  out.prediction = std::move(result.prediction);
  // Done before OrderEvents sorts the table, while events and extras still match by position;
  // afterwards only the key connects them.
  out.extras = FoundExtras(out.prediction.table.events, std::move(result.extras));
  return out;
}

bool ExtrasNeeded(const ObservingInputs& in, const SearchOutcome& found) {
  return in.moon || in.sky || in.nights || in.dropMoonFlagged || in.filters.Any() || in.horizon ||
         TrustNeeded(in) || !found.extras.empty();
}

void OrderEvents(ObservingRun& run, PredictionResult& prediction, unsigned jobs) {
  run.window = prediction.window;
  run.table = std::move(prediction.table);
  SortEventsByTime(run.table, jobs);
  // Needs both the sorted table and the window set above.
  run.firstIndex = FindFirstIndex(run.table, run.window.WindowStart);
  MarkStage("sort");
}

void ReleaseTables(ObservingRun& run, unsigned jobs, bool extras) {
  std::vector<MinimumEvent>& events = run.table.events;
  // The pages go back while the vector still owns them, counted by capacity because reserved room
  // may exceed the size; nothing may read the elements after this.
  ReleasePages(events.data(), events.capacity() * sizeof(MinimumEvent), jobs);
  // Swapped with an empty vector, since clear() would keep the capacity.
  std::vector<MinimumEvent>().swap(events);
  if (extras) {
    ReleasePages(run.extras.data(), run.extras.capacity() * sizeof(EventExtras), jobs);
    std::vector<EventExtras>().swap(run.extras);
  }
}

// Takes its inputs by value so that large parts can be moved into the run. What later stages still
// ask of `in`, such as the observing stars that TrustNeeded reads, is copied instead. An early
// return leaves ok false with the run filled as far as it got.
ObservingOutcome RunObserving(ObservingInputs in, SearchProgress* search, ExtrasProgress* extras) {
  ObservingOutcome out;
  ObservingRun& run = out.run;
  run.parameters = in.parameters;
  run.zone = in.zone;
  run.elements = in.elements;
  run.coverage = in.coverage;
  run.dropMoonFlagged = in.dropMoonFlagged;
  run.observing = in.observing;
  run.traits = std::move(in.traits);  // the search needs them no more
  run.filters = in.filters;
  run.stars = std::move(in.stars);
  run.starFileShown = in.starFileShown;

  SearchInputs inputs = SearchInputsFor(run);
  SearchOutcome found = SearchMinima(in, inputs, run, search);
  MarkStage("search");
  // A year below 1000 comes back as year + 1900 and is used so from here on.
  run.parameters.Year = inputs.Year;
  if (!found.prediction.ok) {
    out.error = found.prediction.error;
    return out;
  }
  OrderEvents(run, found.prediction, in.jobs);
  // The extras of every listed minimum, unless nothing asks for more than
  // the table (the report alone): then none, which spares their memory.
  if (ExtrasNeeded(in, found)) AttachSearchExtras(run, found.extras, in.jobs);
  // Reads each slot's star from the extras, which ExtrasNeeded guarantees whenever a filter is
  // set. Going before the Moon's stage, it spares the work for stars that are dropped anyway.
  if (run.filters.Any()) DropFilteredStars(run);
  MarkStage("extras");
  run.trust = TrustNeeded(in);
  // Writes into run.extras by slot, so it relies on AttachSearchExtras having sized them;
  // TrustNeeded is one of the conditions of ExtrasNeeded for that reason.
  if (run.trust) AttachTrust(run, found.extras);
  run.horizon = std::move(in.horizon);
  if (run.horizon) ApplyHorizon(run, *run.horizon, in.jobs);
  // Dropping alone also needs the Moon found, because DropMoonFlagged goes by the flags set here.
  if (in.moon || in.dropMoonFlagged) {
    if (!FindMoonAtMinima(run, extras, in.jobs)) {
      out.error.failure = SearchFailure::Cancelled;
      return out;
    }
  }
  if (in.dropMoonFlagged) DropMoonFlagged(run);
  MarkStage("moon");
  if (in.sky) FindSkyAtMinima(run, in.jobs);
  // After the filters and the Moon's drops, so that staleStars names only stars whose minima are
  // still in the table.
  if (run.trust) MarkStale(run, in.trust);
  MarkStage("sky");
  // Has to follow the last stage that removes events: offsetMinutes runs parallel to the slots,
  // and the dropping stages rebuild only the table and the extras.
  FillZoneTimes(run, in.jobs);
  MarkStage("local times");
  if (in.nights && !FindNights(run, in.moonHours, extras, in.jobs)) {
    out.error.failure = SearchFailure::Cancelled;
    return out;
  }
  MarkStage("nights");
  out.ok = true;
  return out;
}

}  // namespace dravo
