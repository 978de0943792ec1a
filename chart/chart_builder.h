#pragma once

#include "chart/night_chart.h"
#include "session/observing_run.h"

namespace dravo {

// BuildChartInput: the nights of a calculation as the chart draws them:
// each night's dark span (the program's Sun below MaxSun) and twilights
// (below 0, -6 and -12 degrees), the Moon's hours above the horizon, and
// every listed minimum as a bar over its eclipse (a tick without one), in
// hours after the night's local noon.
ChartInput BuildChartInput(const ObservingRun& run);

}  // namespace dravo
