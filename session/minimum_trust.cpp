/*
 * Turns the elements' errors into options of the search, copies the cycle, sigma and padding the
 * search found into the run's extras, and derives from them the years from the epoch and the
 * staleness. TrustNeeded decides whether trust is wanted, ApplyTrust goes before the search, and
 * AttachTrust before MarkStale, which reads what it left and skips minima without trust. Slots
 * count from 1 with the extras of slot k at k - 1, so table and extras are rebuilt together.
 */
#include "session/minimum_trust.h"

#include <algorithm>
#include <set>
#include <utility>

namespace dravo {
namespace {

constexpr double kDaysPerJulianYear = 365.25;

}  // namespace

bool TrustNeeded(const ObservingInputs& in) {
  return in.trust.asked || std::any_of(in.observing.begin(), in.observing.end(), [](const ObservingStar& s) {
           return s.offsetDays != 0 || s.quadratic != 0 || s.sigmaEpochDays || s.sigmaPeriodDays;
         });
}

void ApplyTrust(const TrustInputs& trust, ObservingOptions& options) {
  options.sigmaEpochDays = trust.sigmaEpochDays;
  options.sigmaPeriodDays = trust.sigmaPeriodDays;
  options.sigmaWindow = trust.sigmaWindow;
  options.baselineDays = trust.baselineDays;
}

void AttachTrust(ObservingRun& run, const FoundExtras& found) {
  std::size_t hint = 0;
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    const ObservingExtra* extra = found.Find(KeyOf(run.table.Slot(k)), &hint);
    if (extra == nullptr) continue;
    MinimumTrust t;
    t.cycle = extra->cycle;
    t.sigmaDays = extra->sigmaDays;
    t.padDays = extra->padDays;
    run.extras[k - 1].trust = t;
  }
}

void MarkStale(ObservingRun& run, const TrustInputs& trust) {
  run.staleLimits = trust.stale;
  run.droppedStale = trust.dropStale;
  std::set<std::size_t> seen;
  for (std::size_t k = run.firstIndex; k <= run.table.EventCount(); ++k) {
    EventExtras& x = run.extras[k - 1];
    if (!x.trust || x.starIndex >= run.stars.StarCount()) continue;
    MinimumTrust& t = *x.trust;
    // A cycle of 1461 at a period of 2.5 days is 3652.5 days, so 10 years; a negative cycle gives
    // negative years.
    t.years = t.cycle * run.stars.stars[x.starIndex].Period / kDaysPerJulianYear;
    t.stale = IsStale(t.sigmaDays, t.years, trust.stale);
    // Only listed minima name a star (secondaries are kept unlisted without SecMin).
    const MinimumEvent& e = run.table.Slot(k);
    const bool listed = e.Type == MinimumType::Primary || run.parameters.SecMin;
    // The insert comes last in the test: an unlisted minimum must not use up its star's single
    // entry.
    if (t.stale && listed && seen.insert(x.starIndex).second) {
      run.staleStars.push_back({e.Star, t.sigmaDays, t.years});
    }
  }
  if (!trust.dropStale) return;
  EventTable kept;
  kept.names = run.table.names;
  std::vector<EventExtras> keptExtras;
  for (std::size_t k = 1; k <= run.table.EventCount(); ++k) {
    const EventExtras& x = run.extras[k - 1];
    // Slots before firstIndex stay whatever their extras say, so firstIndex remains valid for the
    // rebuilt table.
    if (k >= run.firstIndex && x.trust && x.trust->stale) continue;
    kept.events.push_back(run.table.Slot(k));
    keptExtras.push_back(x);
  }
  run.table = std::move(kept);
  run.extras = std::move(keptExtras);
}

}  // namespace dravo
