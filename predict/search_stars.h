#pragma once

// One thread's part of the minimum search (see predict_minima.cpp for the
// speed-ups the loops are arranged for): the kept candidates of a run of
// stars, and the events made from them once their number is known.

#include <cstddef>
#include <vector>

#include "files/star_file.h"
#include "predict/minimum_event.h"
#include "predict/search_context.h"
#include "predict/search_progress.h"
#include "predict/sun_grid.h"

namespace dravo {

struct ObservingExtra;

// SearchStars: stars [first, last) searched in star order, their kept
// candidates appended to `kept` (and with the observers' extras their
// geocentric instants to `instants`); false, with `error` set, at the first
// star that cannot be searched (its candidates and those of later stars are
// not appended). `progress` (optional) is told after each star and now and
// then inside one, and may stop the search.
bool SearchStars(const SearchContext& c, const StarTable& stars, std::size_t first,
                 std::size_t last, SunGrid& sunGrid, std::vector<KeptCandidate>& kept,
                 std::vector<KeptInstant>& instants, SearchError& error, SearchProgress* progress);

// MakeEvents: the events of kept candidates [first, last) into `out`, and
// with the observers' extras theirs into `extras` (taking over the
// coverage `instants` hold). `stop` (optional) is
// asked every 1024 events with the observers' extras (their coverage can
// take a while); false when it said stop.
bool MakeEvents(const SearchContext& c, const StarTable& stars, const KeptCandidate* first,
                const KeptCandidate* last, KeptInstant* instants, MinimumEvent* out,
                ObservingExtra* extras, SunGrid& sunGrid, SearchProgress* stop);

// MakeEventsAppending: MakeEvents with the observers' extras appended to
// `extras` (reserve it first: it grows a run at a time).
bool MakeEventsAppending(const SearchContext& c, const StarTable& stars,
                         const KeptCandidate* first, const KeptCandidate* last,
                         KeptInstant* instants, MinimumEvent* out,
                         std::vector<ObservingExtra>& extras, SunGrid& sunGrid,
                         SearchProgress* stop);

// MakePlainEventsAppending: the plain search's events of kept candidates
// [first, last) appended to `events`, its slots made a run of a few hundred
// at a time just before they are filled, while still in the cache (reserve
// it first): zero-filling the whole table beforehand would write tens of
// megabytes once more.
void MakePlainEventsAppending(const SearchContext& c, const StarTable& stars,
                              const KeptCandidate* first, const KeptCandidate* last,
                              std::vector<MinimumEvent>& events);

}  // namespace dravo
