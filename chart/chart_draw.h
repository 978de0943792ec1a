#pragma once

// The chart's inks and the marks drawn both in the rows and in the key, so
// that the key shows exactly what the rows show. Internal to dravo_chart.

#include <cmath>
#include <cstdint>

#include <cairo.h>

#include "chart/night_chart.h"

namespace dravo::chart_detail {

inline constexpr ChartRgb kInk{26, 31, 43};
inline constexpr ChartRgb kGreyInk{84, 92, 106};
inline constexpr ChartRgb kLightInk{242, 244, 248};
// The clock-change line: the reddish purple of the colour-blind-safe set
// the minima's colours come from.
inline constexpr ChartRgb kClockInk{204, 121, 167};

inline void Source(cairo_t* cr, ChartRgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

inline ChartRgb Mix(ChartRgb a, ChartRgb b, double t) {
  auto channel = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// The Moon's band: dim for a new Moon, bright for a full one.
inline ChartRgb MoonColour(double fraction) {
  const double t = std::isfinite(fraction) ? fraction : 0.5;
  return Mix(ChartRgb{112, 106, 78}, ChartRgb{255, 238, 140}, t);
}

// A bar from x0 to x1 (its observable part ox0..ox1, the rest hollow and
// hatched; ox0 == ox1 none of it observable, NaN all of it).
void DrawBar(cairo_t* cr, double x0, double y, double x1, double height, ChartRgb colour, double ox0,
             double ox1, double line);
// A line in dark ink with a light edge: shows on day and night.
void HaloLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width);
// The part of a row outside the search window: grey hatching.
void OutsideWindow(cairo_t* cr, double x0, double top, double x1, double height, double step);

}  // namespace dravo::chart_detail
