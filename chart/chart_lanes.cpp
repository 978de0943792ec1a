// The events of a night in time and in lanes: every bar with its whole
// name beside it, no two in a lane meeting, none outside the plot.

#include <algorithm>
#include <cmath>

#include "chart/chart_layout.h"

namespace dravo::chart_detail {

namespace {

// Turns a night's raw times into marks that fit the night, then into horizontal extents and lanes
// that keep bars and names apart. CleanSpans and PlaceInTime cut or refuse input in hours, while
// PlaceEvents works in drawing units through the geometry's X. PlaceEvents therefore needs the
// plot's position and the label widths to be set beforehand, and it leaves the lane count from
// which the row's height is computed. SkyAt and ClockHours answer questions about a finished
// night: how dark it is at an hour, and where the whole clock hours fall.
bool Covers(const std::vector<ChartSpan>& spans, double hours) {
  return std::any_of(spans.begin(), spans.end(),
                     [hours](const ChartSpan& s) { return s.begin <= hours && hours <= s.end; });
}

double TickHalfWidth(const Style& style) { return style.pageHeight > 0 ? 1.0 : 2.0; }

// A span usable within the night, cut to it; false when there is none.
bool CutSpan(const ChartSpan& span, double length, double& begin, double& end) {
  if (!std::isfinite(span.begin) || !std::isfinite(span.end) || span.begin > span.end) return false;
  begin = std::clamp(span.begin, 0.0, length);
  end = std::clamp(span.end, 0.0, length);
  // A span wholly outside the night collapses onto one end: 25..27 in a night of 24 hours becomes
  // 24..24 and is refused.
  return end > begin;
}

}  // namespace

std::vector<ChartSpan> CleanSpans(const std::vector<ChartSpan>& spans, double length) {
  std::vector<ChartSpan> clean;
  for (const ChartSpan& span : spans) {
    ChartSpan cut;
    if (CutSpan(span, length, cut.begin, cut.end)) clean.push_back(cut);
  }
  return clean;
}

// Returns false only when there is neither a usable eclipse nor a mid within the night. An eclipse
// whose mid falls outside is still placed, with mid as kNoTime.
bool PlaceInTime(const ChartEvent& event, double length, PlacedEvent& placed) {
  const bool midUsable = std::isfinite(event.mid) && event.mid >= 0 && event.mid <= length;
  placed.mid = midUsable ? event.mid : kNoTime;
  placed.primary = event.primary;
  placed.planned = event.planned;
  // Sigma is drawn around mid, so it is kept only when mid is usable.
  if (event.sigmaHours && std::isfinite(*event.sigmaHours) && *event.sigmaHours > 0 && midUsable) {
    placed.sigma = std::min(*event.sigmaHours, length);
  }
  if (event.baseline) CutSpan(*event.baseline, length, placed.baselineBegin, placed.baselineEnd);
  for (const ChartPoint& p : event.altitudeCurve) {
    if (std::isfinite(p.hours) && std::isfinite(p.value) && p.hours >= 0 && p.hours <= length) {
      placed.curve.push_back({p.hours, std::clamp(p.value, -90.0, 90.0)});
    }
  }
  if (event.eclipse && CutSpan(*event.eclipse, length, placed.begin, placed.end)) {
    placed.tick = false;
    const std::optional<ChartSpan>& seen = event.observable;
    if (seen && std::isfinite(seen->begin) && std::isfinite(seen->end)) {
      // An empty or backward span: none of the eclipse is observable.
      placed.observableBegin = std::clamp(seen->begin, placed.begin, placed.end);
      // Using observableBegin as the lower bound makes a backward span empty: for an eclipse at
      // 10..14, 12..11 becomes 12..12. A span of 8..9 before the eclipse becomes 10..10.
      placed.observableEnd = std::clamp(seen->end, placed.observableBegin, placed.end);
    }
    return true;
  }
  if (!midUsable) return false;
  placed.tick = true;
  placed.begin = placed.end = event.mid;
  return true;
}

// The spans can overlap, so the darkest is tested first and wins. Their ends are inclusive, so a
// shared boundary hour also counts as the darker sky.
ChartSky SkyAt(const NightLayout& night, double hours) {
  if (Covers(night.dark, hours)) return ChartSky::Dark;
  if (Covers(night.astronomical, hours)) return ChartSky::Astronomical;
  if (Covers(night.nautical, hours)) return ChartSky::Nautical;
  if (Covers(night.civil, hours)) return ChartSky::Civil;
  return ChartSky::Day;
}

std::vector<ChartPoint> ClockHours(const NightLayout& night) {
  std::vector<ChartClockChange> changes = night.clockChanges;
  std::sort(changes.begin(), changes.end(),
            [](const ChartClockChange& a, const ChartClockChange& b) { return a.at < b.at; });
  std::vector<ChartPoint> hours;
  // Between changes the clock reads noon + elapsed + shift; its whole hours
  // there are the grid.
  double from = 0;
  double shift = 0;
  // Runs once more than there are changes, for the stretch from the last change to the end of the
  // night.
  for (std::size_t k = 0; k <= changes.size(); ++k) {
    const double to = k < changes.size() ? std::clamp(changes[k].at, from, night.length) : night.length;
    for (double clock = std::ceil(from + shift - 1e-9); clock - shift <= to + 1e-9; clock += 1) {
      // An hour falling on a change is left to the next stretch, which reads it with the new
      // shift. With +60 minutes at 14, the line at 14 is labelled 3 and no 2 appears; with -60 at
      // 15, the line at 15 repeats 2.
      if (clock - shift >= to - 1e-9 && k < changes.size()) break;
      // The second fmod keeps the hour within 0 to 24 even if the sum is negative.
      const double hour = std::fmod(std::fmod(12 + clock, 24) + 24, 24);
      hours.push_back({clock - shift, hour});
    }
    if (k < changes.size()) shift += changes[k].minutes / 60.0;
    from = to;
  }
  return hours;
}

std::size_t PlaceEvents(const Layout& layout, NightLayout& night) {
  const ChartGeometry& g = layout.geometry;
  const double plotLeft = g.plotLeft;
  const double plotRight = g.plotLeft + g.plotWidth;
  const double tick = TickHalfWidth(layout.style);
  const double gap = layout.style.eventSize * 0.35;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < night.events.size(); ++i) {
    PlacedEvent& e = night.events[i];
    double x0 = g.X(e.begin) - (e.tick ? tick : 0);
    double x1 = g.X(e.end) + (e.tick ? tick : 0);
    const double barLeft = x0;
    const double barRight = x1;
    if (std::isfinite(e.sigma)) {
      x0 = std::min(x0, g.X(e.mid - e.sigma) - 1);
      x1 = std::max(x1, g.X(e.mid + e.sigma) + 1);
    }
    if (std::isfinite(e.baselineBegin)) {
      x0 = std::min(x0, g.X(e.baselineBegin));
      x1 = std::max(x1, g.X(e.baselineEnd));
    }
    // No label may be wider than the plot, or the clamps below would get an upper bound under
    // their lower one.
    const double w = std::min(e.labelWidth, g.plotWidth);
    e.labelWidth = w;
    // The right side is preferred. With the plot ending at 1184, a bar ending at 1150 and a name
    // 60 wide would reach 1213.5 with a gap of 3.5, so the left side is tried next.
    if (x1 + gap + w <= plotRight) {
      e.labelX = x1 + gap;
      e.left = x0;
      e.right = e.labelX + w;
    } else if (x0 - gap - w >= plotLeft) {
      e.labelX = x0 - gap - w;
      e.left = e.labelX;
      e.right = x1;
    } else {
      // No room beside it: the name over its own bar, kept in the plot.
      e.labelX = std::clamp(barLeft + gap, plotLeft, plotRight - w);
      if (barRight - barLeft < w) e.labelX = std::clamp((barLeft + barRight - w) / 2, plotLeft, plotRight - w);
      e.left = std::min(x0, e.labelX);
      e.right = std::max(x1, e.labelX + w);
    }
    order.push_back(i);
  }
  // First fit relies on this order, and the stable sort keeps events with equal left edges in
  // input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return night.events[a].left < night.events[b].left;
  });
  // First fit in the order of the left edges: as few lanes as the
  // overlaps need.
  std::vector<double> laneEnds;
  // left and right span the bar, its error and baseline marks and its name. With extents 100..200,
  // 150..260 and 205..300 and a gap of 3.5, the lanes are 0, 1 and 0.
  for (std::size_t i : order) {
    PlacedEvent& e = night.events[i];
    std::size_t lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] + gap > e.left) ++lane;
    if (lane == laneEnds.size()) laneEnds.push_back(e.right);
    laneEnds[lane] = e.right;
    e.lane = lane;
  }
  // A night without events still counts one lane, so its row keeps a lane's height.
  night.lanes = std::max<std::size_t>(1, laneEnds.size());
  return night.lanes;
}

}  // namespace dravo::chart_detail
