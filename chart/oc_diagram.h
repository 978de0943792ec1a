#pragma once

// The O - C diagram of a fit: for each star, its timings' observed minus
// computed times against the current elements, by cycle, with their error
// bars, the outliers marked, and the fitted elements drawn through them.
// Plain data in, a file's bytes out, as for the chart of the nights.

#include <string>
#include <vector>

#include "chart/night_chart.h"

namespace dravo {

struct OcPoint {
  double cycle = 0;         // E of the current elements
  double minutes = 0;       // O - C, minutes
  double sigmaMinutes = 0;  // the error bar's half length; 0: none
  bool secondary = false;   // drawn open
  bool outlier = false;     // drawn as a red cross
};

struct OcPanel {
  std::string star;     // UTF-8
  std::string caption;  // UTF-8: the fitted elements in a line
  std::vector<OcPoint> points;
  // The fitted elements' O - C in minutes at current cycle E:
  // c0 + c1 (E - origin) + c2 (E - origin)^2; not drawn when !curve.
  bool curve = false;
  double origin = 0;
  double c0 = 0;
  double c1 = 0;
  double c2 = 0;
};

struct OcDiagramInput {
  std::string title;  // UTF-8
  std::vector<OcPanel> panels;
};

// RenderOcDiagram: one panel per star, stacked (SVG and PNG 1200 units wide,
// 440 a panel), or one A4 landscape page per star (PDF). Points or curves
// that are not finite are left out; with no panels the diagram holds the
// title and a "No timings" note. Fails only as RenderChart does.
ChartResult RenderOcDiagram(const OcDiagramInput& input, ChartFormat format);

// NiceTicks: the round values (1, 2 or 5 times a power of ten apart, about
// `count` of them) from `low` to `high` inclusive.
std::vector<double> NiceTicks(double low, double high, int count);

}  // namespace dravo
