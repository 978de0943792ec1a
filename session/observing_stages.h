#pragma once

// The stages of RunObserving, each on the result record, in the order the
// calculation runs them. Apart so that each can be tested on a small record.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "predict/observing_search.h"
#include "predict/predict_minima.h"
#include "session/observing_run.h"

namespace dravo {

// The key of an event that survives the sort: its instant, star and type.
using EventKey = std::tuple<double, uint32_t, int>;
EventKey KeyOf(const MinimumEvent& event);

// The search's own inputs for the run's answers and zone: a whole-hour
// zone as hours behind UT (the run's TimeZone set to it), any other by the
// instant of 20:00 local time on the start date.
SearchInputs SearchInputsFor(ObservingRun& run);

// Whether the search must walk the candidates with the extras: elements on
// another clock, a duration, a secondary away from phase 0.5, or a coverage
// other than Mid.
bool NeedsObservingSearch(const ObservingInputs& inputs);

// What the search found beside each event, looked up by the event's key
// once the events are in time order: the keys sorted, each with where its
// extra is (of events with one key the last, as a map assigned in turn
// keeps it). An event of no finite instant has none.
class FoundExtras {
 public:
  FoundExtras() = default;
  // The extras of `events`, one each in the same order.
  FoundExtras(const std::vector<MinimumEvent>& events, std::vector<ObservingExtra> extras);
  bool empty() const { return keys_.empty(); }
  // The extra of the event with `key`, or null. `hint` (optional) holds
  // where the last one was: a time-ordered table's next event is most
  // often the next key, looked at before the binary search.
  const ObservingExtra* Find(const EventKey& key, std::size_t* hint = nullptr) const;

 private:
  struct Entry {
    EventKey key;
    std::size_t extra;
  };
  std::vector<Entry> keys_;
  std::vector<ObservingExtra> extras_;
};

// The search, plain or with the extras (keyed by event); the run's stars
// get their positions of date.
struct SearchOutcome {
  PredictionResult prediction;
  FoundExtras extras;
};
SearchOutcome SearchMinima(const ObservingInputs& inputs, SearchInputs& search, ObservingRun& run,
                           SearchProgress* progress);

// Whether the inputs ask for anything of a listed minimum beyond the
// table: the Moon, the sky, the nights, the filters, a horizon, the trust or
// what the search found beside each event.
bool ExtrasNeeded(const ObservingInputs& inputs, const SearchOutcome& found);

// The window and the events in time order, the first in the window found.
void OrderEvents(ObservingRun& run, PredictionResult& prediction, unsigned jobs);

// The listed events' star and, where the search found them, the elements'
// time and the eclipse.
void AttachSearchExtras(ObservingRun& run, const FoundExtras& found, unsigned jobs = 1);

// The filters' counts, and the events from firstIndex on of the stars they
// drop gone with their extras.
void DropFilteredStars(ObservingRun& run);

// The Moon at each event from firstIndex on; false when `progress` said stop.
bool FindMoonAtMinima(ObservingRun& run, ExtrasProgress* progress, unsigned jobs = 1);

// The hour angle and the airmass of each event from firstIndex on.
void FindSkyAtMinima(ObservingRun& run, unsigned jobs = 1);

// The events from firstIndex on that the Moon spoils go, with their extras.
void DropMoonFlagged(ObservingRun& run);

// The local date and time of the events from firstIndex on: the dialogue's
// whole-hour rule, or the zone's offset at each event (kept in
// offsetMinutes, the report's TimeZone then the offset at the window start
// in whole hours).
void FillZoneTimes(ObservingRun& run, unsigned jobs);

// The window's nights from the start date, local noon to local noon, with
// their dark spans and twilights, and the Moon's hours above the horizon
// when `moonHours`; `progress` is told after each night and may stop them
// (false).
bool FindNights(ObservingRun& run, bool moonHours, ExtrasProgress* progress = nullptr, unsigned jobs = 1);

}  // namespace dravo
