// The chart's key: one entry for every kind of mark the rows show.

#include <algorithm>
#include <cmath>

#include "chart/chart_draw.h"
#include "chart/chart_layout.h"

namespace dravo::chart_detail {

namespace {

// Decides which explanations the chart needs, lays them out in lines below the rows, and later
// paints them with small samples. WhatIsDrawn folds the placed nights into these flags, and
// MakeKey turns the flags into entries with positions and a total height. PaintKey then walks the
// same entries, sending each to SkySample, which passes the bar and line marks on to MarkSample.
// MakeKey must run after the events are placed and before the rows are, since the row heights and
// page breaks depend on layout.keyHeight. The two halves share the swatch proportions, so a change
// in one must be made in the other.
struct Seen {
  bool primary = false, secondary = false, hollow = false, mid = false, tick = false, sigma = false;
  bool baseline = false, planned = false, window = false, clock = false, moon = false, altitude = false;
};

Seen WhatIsDrawn(const Layout& layout, const ChartInput& input) {
  Seen s;
  for (std::size_t i = 0; i < layout.nights.size(); ++i) {
    const NightLayout& n = layout.nights[i];
    s.window = s.window || std::isfinite(n.windowStart) || std::isfinite(n.windowEnd);
    s.clock = s.clock || !n.clockChanges.empty();
    s.moon = s.moon || !n.moonUp.empty();
    for (const PlacedEvent& e : n.events) {
      s.primary = s.primary || e.primary;
      s.secondary = s.secondary || !e.primary;
      s.tick = s.tick || e.tick;
      s.mid = s.mid || (!e.tick && std::isfinite(e.mid));
      // A NaN observableBegin means the whole eclipse is observable, so it raises no flag. An
      // eclipse at 10..14 with an observable part of 12..14 does, and so does an empty part at
      // 10..10, because its end lies before 14.
      s.hollow = s.hollow || (!e.tick && std::isfinite(e.observableBegin) &&
                              (e.observableBegin > e.begin || e.observableEnd < e.end));
      s.sigma = s.sigma || std::isfinite(e.sigma);
      s.baseline = s.baseline || std::isfinite(e.baselineBegin);
      s.planned = s.planned || e.planned;
      // The altitude is not copied into PlacedEvent, so it is read from the input through e.index.
      // This works only while layout.nights runs parallel to input.nights. The test is the one
      // EventLabel uses, so the entry appears exactly when some label carries a degree figure.
      s.altitude = s.altitude || std::isfinite(input.nights[i].events[e.index].altitude);
    }
  }
  return s;
}

}  // namespace

void MakeKey(Layout& layout, const ChartInput& input, TextSetter& text) {
  layout.key.clear();
  layout.keyHeight = 0;
  // Without nights the key stays empty and its height 0; PlaceRows then reserves room for a note
  // instead.
  if (layout.nights.empty()) return;
  const Seen s = WhatIsDrawn(layout, input);
  auto add = [&](KeyKind kind, std::string words, ChartSky sky = ChartSky::Day) {
    layout.key.push_back({kind, sky, std::move(words), 0, 0});
  };
  add(KeyKind::Sky, "Day", ChartSky::Day);
  add(KeyKind::Sky, "Civil twilight (Sun below 0\u00b0)", ChartSky::Civil);
  add(KeyKind::Sky, "Nautical (below \u22126\u00b0)", ChartSky::Nautical);
  add(KeyKind::Sky, "Astronomical (below \u221212\u00b0)", ChartSky::Astronomical);
  // The name is tested after cleaning, so one that CleanText reduces to nothing also falls back to
  // "Dark".
  add(KeyKind::Sky, CleanText(input.darkKey).empty() ? "Dark" : CleanText(input.darkKey), ChartSky::Dark);
  if (s.moon) add(KeyKind::Moon, "Moon up: brighter is fuller, taller is higher");
  if (s.primary) add(KeyKind::Primary, "Primary minimum");
  if (s.secondary) add(KeyKind::Secondary, "Secondary minimum (II)");
  if (s.hollow) add(KeyKind::Hollow, "Eclipse part not observable");
  if (s.mid) add(KeyKind::Mid, "Mid-eclipse");
  if (s.tick) add(KeyKind::Tick, "Minimum without a duration");
  if (s.sigma) add(KeyKind::Sigma, "\u00b11\u03c3 of the minimum's time");
  if (s.baseline) add(KeyKind::Baseline, "Baseline to observe");
  if (s.planned) add(KeyKind::Planned, "\u2605 picked in the plan");
  if (s.window) add(KeyKind::Window, "Outside the search window");
  if (s.clock) add(KeyKind::Clock, "Clocks change (hours follow the clock)");
  if (layout.curves) add(KeyKind::Curve, "Star's altitude 0\u201390\u00b0 (dotted: the lowest allowed)");
  if (s.altitude) add(KeyKind::Text, "62\u00b0 after a name: the star's altitude at mid");

  const Style& style = layout.style;
  // PaintKey repeats this 2.4 and the 0.5 gap below. If they differ, texts run into the next entry
  // or past the margin.
  const double swatch = style.keySize * 2.4;
  const double spacing = style.keySize * 1.6;
  const double width = style.width - 2 * style.margin;
  double x = 0;
  double y = 0;
  for (KeyEntry& entry : layout.key) {
    const bool textOnly = entry.kind == KeyKind::Text;
    const double needed = (textOnly ? 0 : swatch + style.keySize * 0.5) + text.Width(entry.text, style.keySize);
    // Testing x > 0 keeps an entry wider than the whole line on the line it starts, rather than
    // leaving a blank line before it. The spacing after an entry is not counted, so the last one
    // may end right at the margin.
    if (x > 0 && x + needed > width) {
      x = 0;
      y += style.keyLine;
    }
    entry.x = x;
    entry.y = y;
    x += needed + spacing;
  }
  // y is the top of the last line, so one more line height closes the block.
  layout.keyHeight = y + style.keyLine;
}

}  // namespace dravo::chart_detail

namespace dravo::chart_detail {

namespace {

// The key's samples of the bars and lines.
void MarkSample(cairo_t* cr, const KeyEntry& entry, double x, double y, double w, double h, double line) {
  const double middle = y + h / 2;
  const ChartRgb primary = ChartMinimumColour(true);
  switch (entry.kind) {
    case KeyKind::Primary:
    case KeyKind::Secondary:
      DrawBar(cr, x, y, x + w, h, ChartMinimumColour(entry.kind == KeyKind::Primary), kNoTime, kNoTime, line);
      break;
    case KeyKind::Hollow:
      // The observable part starts at 45% of the width, so the left 45% shows hollow and the rest
      // filled.
      DrawBar(cr, x, y, x + w, h, primary, x + w * 0.45, x + w, line);
      break;
    case KeyKind::Mid:
      DrawBar(cr, x, y, x + w, h, primary, kNoTime, kNoTime, line);
      cairo_move_to(cr, x + w / 2, y);
      cairo_line_to(cr, x + w / 2, y + h);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
      cairo_set_line_width(cr, 2 * line);
      cairo_stroke(cr);
      break;
    case KeyKind::Tick:
      // These are the proportions PlaceBoxes gives a tick in the rows: 5/3 of the bar's height,
      // starting a third above it. With line at 1 or 0.5 the half width is 2 or 1, as it is there.
      DrawBar(cr, x + w / 2 - 2 * line, y - h / 3, x + w / 2 + 2 * line, h * 5 / 3, primary, kNoTime, kNoTime,
              line);
      break;
    case KeyKind::Sigma:
      HaloLine(cr, x + 2, middle, x + w - 2, middle, line);
      HaloLine(cr, x + 2, y, x + 2, y + h, line);
      HaloLine(cr, x + w - 2, y, x + w - 2, y + h, line);
      break;
    case KeyKind::Baseline: {
      const double dash[] = {3 * line, 2 * line};
      cairo_set_dash(cr, dash, 2, 0);
      HaloLine(cr, x, middle, x + w, middle, line);
      // The dash pattern belongs to the cairo context and would otherwise carry over to the
      // strokes of later entries.
      cairo_set_dash(cr, nullptr, 0, 0);
      break;
    }
    case KeyKind::Planned:
      // The frame is made of two filled rectangles, each one line wider on every side than what
      // covers it, so the painting order matters: dark, light, then the bar.
      cairo_rectangle(cr, x - 2 * line, y - 2 * line, w + 4 * line, h + 4 * line);
      Source(cr, kInk);
      cairo_fill(cr);
      cairo_rectangle(cr, x - line, y - line, w + 2 * line, h + 2 * line);
      Source(cr, kLightInk);
      cairo_fill(cr);
      DrawBar(cr, x, y, x + w, h, primary, kNoTime, kNoTime, line);
      break;
    case KeyKind::Curve:
      cairo_move_to(cr, x, y + h);
      // Both control points lie on the top edge, but the curve stays below it: halfway along it is
      // about 0.21 h from the top.
      cairo_curve_to(cr, x + w * 0.3, y, x + w * 0.7, y, x + w, y + h * 0.7);
      Source(cr, primary);
      cairo_set_line_width(cr, 1.5 * line);
      cairo_stroke(cr);
      break;
    default:
      break;
  }
}

// The key's samples of the sky, the Moon, the window and the clock; the
// rest by MarkSample.
void SkySample(cairo_t* cr, const KeyEntry& entry, double x, double y, double w, double h, double line,
               bool pixels) {
  switch (entry.kind) {
    case KeyKind::Sky:
      cairo_rectangle(cr, x, y, w, h);
      Source(cr, ChartSkyColour(entry.sky));
      // Filling with preserve keeps the rectangle as the current path, so the stroke below can
      // outline it.
      cairo_fill_preserve(cr);
      Source(cr, kInk, 0.35);
      cairo_set_line_width(cr, line);
      cairo_stroke(cr);
      break;
    case KeyKind::Moon:
      cairo_rectangle(cr, x, y, w, h);
      Source(cr, ChartSkyColour(ChartSky::Dark));
      cairo_fill(cr);
      // The shape hangs from the top edge, 15% deep at the left and 60% at the right, while the
      // gradient runs from dim to bright. One sample thus shows both brightness and height.
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + w, y);
      cairo_line_to(cr, x + w, y + h * 0.6);
      cairo_line_to(cr, x, y + h * 0.15);
      cairo_close_path(cr);
      {
        cairo_pattern_t* shade = cairo_pattern_create_linear(x, 0, x + w, 0);
        const ChartRgb dim = MoonColour(0);
        const ChartRgb bright = MoonColour(1);
        cairo_pattern_add_color_stop_rgb(shade, 0, dim.r / 255.0, dim.g / 255.0, dim.b / 255.0);
        cairo_pattern_add_color_stop_rgb(shade, 1, bright.r / 255.0, bright.g / 255.0, bright.b / 255.0);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this gives up only the one from
        // its creation.
        cairo_pattern_destroy(shade);
      }
      break;
    case KeyKind::Window:
      cairo_rectangle(cr, x, y, w, h);
      Source(cr, ChartSkyColour(ChartSky::Dark));
      cairo_fill(cr);
      OutsideWindow(cr, x, y, x + w, h, pixels ? 8 : 5);
      break;
    case KeyKind::Clock:
      cairo_move_to(cr, x + w / 2, y - 2);
      cairo_line_to(cr, x + w / 2, y + h + 2);
      Source(cr, kClockInk);
      cairo_set_line_width(cr, 2.5 * line);
      cairo_stroke(cr);
      break;
    case KeyKind::Text:
      break;
    default:
      MarkSample(cr, entry, x, y, w, h, line);
      break;
  }
}

}  // namespace

void PaintKey(cairo_t* cr, const Layout& layout, TextSetter& text, bool pixels, double top) {
  const Style& style = layout.style;
  const double size = style.keySize;
  // Line widths are in the target's units, and the samples scale their frames, dashes and ticks
  // from this value.
  const double line = pixels ? 1.0 : 0.5;
  const double textHeight = text.Height("Ag", size);
  const double w = size * 2.4;
  const double h = size * 0.9;
  for (const KeyEntry& entry : layout.key) {
    const double x = style.margin + entry.x;
    // The swatch is lower than a line of text, so it is centred on the text's height, measured
    // once for all entries.
    const double y = top + entry.y + (textHeight - h) / 2;
    SkySample(cr, entry, x, y, w, h, line, pixels);
    const double textX = entry.kind == KeyKind::Text ? x : x + w + size * 0.5;
    Source(cr, kInk);
    text.Draw(entry.text, size, textX, top + entry.y);
  }
}

}  // namespace dravo::chart_detail
