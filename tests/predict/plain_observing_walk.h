#pragma once

// The plain walk of the observers' extras, kept as an independent check of
// the search: every candidate computed by the astro routines themselves,
// the elements' clock by ERFA's full computation for each one, the
// coverage by CoverEclipse for each one. Slow and single-threaded; the
// search must keep the same events with the same extras.

#include "astro/light_time.h"
#include "predict/observing_search.h"

namespace dravo {

// PlainObservingWalk: what PredictObservable keeps, `options.clock`
// ignored and `scale` the elements' clock.
ObservingResult PlainObservingWalk(SearchInputs& inputs, StarTable& stars,
                                   const ObservingOptions& options, ElementsScale scale);

}  // namespace dravo
