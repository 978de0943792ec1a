/*
 * Builds the warning about stale elements in two parts, the list of stars first and then the
 * limits that go before it.
 */
#include "messages/trust_messages.h"

#include <cmath>
#include <cstdio>

#include "text/cp437.h"

namespace dravo {
namespace {

constexpr double kMinutesPerDay = 1440;
constexpr std::size_t kStaleNamesShown = 12;

}  // namespace

std::string DescribeStaleStars(const ObservingRun& run) {
  if (run.staleStars.empty()) return "";
  std::string names;
  std::size_t shown = 0;
  for (const StaleStar& s : run.staleStars) {
    // The count is compared before it is raised, so twelve stars are added and the thirteenth ends
    // the loop; with 15 stale stars the text ends in "and 3 more".
    if (shown++ == kStaleNamesShown) break;
    char why[64];
    // A known sigma is the reason shown, e.g. 0.03125 d * 1440 = 45 min; the age serves only
    // without one.
    if (s.sigmaDays) {
      std::snprintf(why, sizeof why, " (sigma %.0f min)", *s.sigmaDays * kMinutesPerDay);
    } else {
      std::snprintf(why, sizeof why, " (%.1f years from the epoch)", std::fabs(s.years));
    }
    const std::string name = s.star < run.table.names.size() ? Cp437ToUtf8(run.table.names[s.star]) : "?";
    names += (names.empty() ? "" : ", ") + name + why;
  }
  if (run.staleStars.size() > kStaleNamesShown) {
    names += " and " + std::to_string(run.staleStars.size() - kStaleNamesShown) + " more";
  }
  char limits[160];
  std::snprintf(limits, sizeof limits, "stale elements (sigma above %g min, or without errors %g years from the epoch)%s: ",
                run.staleLimits.sigmaMinutes, run.staleLimits.years, run.droppedStale ? ", their minima left out" : "");
  return limits + names;
}

}  // namespace dravo
