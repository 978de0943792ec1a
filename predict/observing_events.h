#pragma once

// The events of the observers' search: each kept candidate's instant,
// star and type, its place in the sky, and its extras (the elements'
// instant, cycle, uncertainty, and the eclipse's coverage as the search
// found it or as found here from what the search knew).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "astro/sidereal_time.h"
#include "files/star_file.h"
#include "predict/candidate_coverage.h"
#include "predict/candidate_cycles.h"
#include "predict/observing_search.h"
#include "predict/search_context.h"
#include "predict/sun_grid.h"

namespace dravo {

// What MakeObservingEvents keeps from one event to the next: what it needs
// of `star` (renewed for another star: what its eclipses share, its
// candidates' rules, minima, clock and durations), and where its last
// eclipse was found in the Sun's map.
struct ObservingEventState {
  uint32_t star = UINT32_MAX;
  StarWindows windows;
  Candidates range;
  StarMinima minima = StarMinima::Both;
  bool onOtherClock = false;
  Durations durations;
  std::size_t sunCursor = 0;
  bool knownServes = false;  // KnownThroughoutServes for the star
  // Whether the star's times have an uncertainty (a sigma of its epoch or
  // period); without, the pad and the two windows are the star's own.
  bool sigmaKnown = false;
  double padWithout = 0;
  std::optional<double> primaryWithout, secondaryWithout;
};

// MakeObservingEvents: the events of `count` kept candidates seen at
// `instants` into `events`, and their extras into `extras`, as the search
// computed them (the coverage an instant holds is moved into its extra).
void MakeObservingEvents(const SearchContext& c, const StarTable& stars,
                         const KeptCandidate* candidates, KeptInstant* instants,
                         std::size_t count, sidereal::SiderealClock& clock, SunGrid& sunGrid,
                         ObservingEventState& state, MinimumEvent* events,
                         ObservingExtra* extras);

}  // namespace dravo
