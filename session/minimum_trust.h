#pragma once

// The stages of the observing calculation that tell how far each listed
// minimum can be trusted (see TrustInputs).


#include "session/observing_run.h"
#include "session/observing_stages.h"

namespace dravo {

// Whether the stars or the inputs ask for the minima's trust: errors,
// an offset or a quadratic term in a star, or any trust option.
bool TrustNeeded(const ObservingInputs& inputs);

// The search's options for it: the errors for every star, the sigma window
// and the baseline.
void ApplyTrust(const TrustInputs& trust, ObservingOptions& options);

// Each listed event's cycle, uncertainty and padding from what the search found.
void AttachTrust(ObservingRun& run, const FoundExtras& found);

// The years from the epoch and the staleness of each listed minimum; the
// stale stars among the listed minima; with dropStale their minima go.
void MarkStale(ObservingRun& run, const TrustInputs& trust);

}  // namespace dravo
