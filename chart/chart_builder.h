#pragma once

#include <string>
#include <vector>

#include "chart/night_chart.h"
#include "session/observing_run.h"

namespace dravo {

// BuildChartInput: the nights of a calculation as the chart draws them:
// each night's dark span (the program's Sun below MaxSun) and twilights
// (below 0, -6 and -12 degrees), the Moon's hours above the horizon, and
// every listed minimum as a bar over its eclipse (a tick without one), in
// hours after the night's local noon, with its observable part, the star's
// altitude at mid (and over the eclipse with altitudeCurves), and an id
// "min-K" for the listing's slot K. The window's start and end, the clock
// changes and the Moon's phase and altitude come with the nights; the night
// in which the window ends is added when a listed minimum falls in it.
ChartInput BuildChartInput(const ObservingRun& run, bool altitudeCurves = false);

// ListedBarIds: the id of the bar of every listed minimum, in the order of
// the export rows.
std::vector<std::string> ListedBarIds(const ObservingRun& run);

}  // namespace dravo
