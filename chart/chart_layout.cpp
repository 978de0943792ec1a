// The chart's sizes, rows, pages and boxes.

#include "chart/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dravo::chart_detail {

namespace {

// Star names longer than this are cut with an ellipsis in the chart; real
// names are far shorter.
constexpr long kMaxNameChars = 60;

std::string Signed(int minutes) {
  char text[32];
  if (minutes % 60 == 0) {
    std::snprintf(text, sizeof text, "%s%d h", minutes < 0 ? "\u2212" : "+", std::abs(minutes / 60));
  } else {
    std::snprintf(text, sizeof text, "%s%d min", minutes < 0 ? "\u2212" : "+", std::abs(minutes));
  }
  return text;
}

// The label column's lines: the date, the Moon, the clock change.
std::vector<std::string> NightLines(const ChartNight& night, const NightLayout& n) {
  std::vector<std::string> lines{CleanText(night.label)};
  // The Moon gets a line only if it is up at some time in the night and its phase is known.
  if (std::isfinite(n.moonFraction) && !n.moonUp.empty()) {
    char text[64];
    double highest = -90;
    for (const ChartPoint& p : n.moonAltitude) highest = std::max(highest, p.value);
    if (highest > 0) {
      std::snprintf(text, sizeof text, "Moon %.0f%% \u2191%.0f\u00b0", n.moonFraction * 100, highest);
    } else {
      std::snprintf(text, sizeof text, "Moon %.0f%%", n.moonFraction * 100);
    }
    lines.emplace_back(text);
  }
  for (const ChartClockChange& change : n.clockChanges) lines.push_back("clocks " + Signed(change.minutes));
  return lines;
}

std::string EventLabel(const ChartEvent& event) {
  std::string name = CleanText(event.star, kMaxNameChars);
  // Guarantees a visible label even when cleaning leaves nothing of the name.
  if (name.empty()) name.push_back('?');
  std::string label = event.planned ? "\u2605 " + name : name;
  if (!event.primary) label += " II";
  if (std::isfinite(event.altitude)) {
    char text[32];
    std::snprintf(text, sizeof text, " %.0f\u00b0", std::clamp(event.altitude, -90.0, 90.0));
    label += text;
  }
  return label;
}

// Accepts 1 to 64 ASCII letters, digits, underscores and hyphens, which admits ids such as
// "min-7". An event whose id is refused is still drawn, only without that id.
bool UsableId(const std::string& id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Takes one night of input to values the later steps can use without checking again. The length
// comes first because all times are cut to it, and the text lines come after the Moon and the
// clock changes they are built from.
NightLayout NightOf(const ChartNight& night, TextSetter& text, const Style& style) {
  NightLayout n;
  // A length that is not finite becomes 24 hours, and others are held within 1 to 26. The lower
  // bound keeps the night from being empty.
  n.length = std::isfinite(night.length) ? std::clamp(night.length, 1.0, 26.0) : 24.0;
  for (const ChartClockChange& change : night.clockChanges) {
    // A change at the very start or end of the night is dropped, as it would leave no stretch on
    // one side of it.
    if (std::isfinite(change.at) && change.at > 0 && change.at < n.length && change.minutes != 0 &&
        std::abs(change.minutes) <= 180) {
      n.clockChanges.push_back(change);
    }
  }
  n.civil = CleanSpans(night.civil, n.length);
  n.nautical = CleanSpans(night.nautical, n.length);
  n.astronomical = CleanSpans(night.astronomical, n.length);
  n.dark = CleanSpans(night.dark, n.length);
  n.moonUp = CleanSpans(night.moonUp, n.length);
  if (std::isfinite(night.moonFraction)) n.moonFraction = std::clamp(night.moonFraction, 0.0, 1.0);
  for (const ChartPoint& p : night.moonAltitude) {
    if (std::isfinite(p.hours) && std::isfinite(p.value) && p.hours >= 0 && p.hours <= n.length) {
      n.moonAltitude.push_back({p.hours, std::clamp(p.value, -90.0, 90.0)});
    }
  }
  auto within = [&](const std::optional<double>& t) {
    return t && std::isfinite(*t) && *t >= 0 && *t <= n.length ? *t : kNoTime;
  };
  n.windowStart = within(night.windowStart);
  n.windowEnd = within(night.windowEnd);
  n.lines = NightLines(night, n);
  // Only nights with a clock change pay for this strip. PlaceRows and LaneTop both add it, so the
  // lanes move down by the same amount the row grows.
  if (!n.clockChanges.empty()) n.clockStrip = std::ceil(style.axisSize * 0.9);
  for (std::size_t i = 0; i < night.events.size(); ++i) {
    PlacedEvent placed;
    // Events that cannot be placed are skipped, so an event's position in n.events may differ from
    // its position in the input. The index keeps the link for the boxes and the key.
    placed.index = i;
    if (!PlaceInTime(night.events[i], n.length, placed)) continue;
    if (UsableId(night.events[i].id)) placed.id = night.events[i].id;
    placed.label = EventLabel(night.events[i]);
    placed.labelWidth = text.Width(placed.label, style.eventSize);
    n.events.push_back(std::move(placed));
  }
  return n;
}

// The rows' heights, then the pages they fill.
void PlaceRows(Layout& layout) {
  const Style& style = layout.style;
  ChartGeometry& g = layout.geometry;
  const double belowRows = style.axisBand + 8;
  // Everything on a page but its rows. The key's height is counted on each page, not just on the
  // last.
  const double fixed = layout.rowsTop + belowRows + layout.keyHeight + style.margin;
  const double limit = style.pageHeight > 0 ? style.pageHeight : style.maxImageHeight;
  const double area = limit > 0 ? limit - fixed : 0;
  const std::size_t count = layout.nights.size();
  double base = style.baseRowHeight;
  if (style.pageHeight > 0 && count > 0) {
    // Paged output shares the space evenly between the nights, within the style's limits. With an
    // area of 430, 20 nights get 21.5 - 1.5 = 20 each, while 40 nights would get 9.25 and are
    // raised to 13, spilling onto further pages.
    base = std::clamp(area / static_cast<double>(count) - style.rowGap, style.minRowHeight, style.baseRowHeight);
  }
  double y = 0;
  layout.pageFirst = {0};
  for (std::size_t i = 0; i < count; ++i) {
    const NightLayout& n = layout.nights[i];
    const double lanes = style.moonBand + 1 + n.clockStrip + static_cast<double>(n.lanes) * layout.laneHeight + 2;
    const double lines = static_cast<double>(n.lines.size()) * layout.nightLine + 4;
    // The row takes the tallest of three needs: the base height, the lanes under the Moon's band,
    // and the lines of the label column.
    double height = std::max({base, lanes, lines}) + style.rowGap;
    if (style.pageHeight == 0) height = std::ceil(height);
    // The test y > 0 lets a row taller than the whole area stand alone on its page instead of
    // leaving an empty page before it. A limit of 0 means the page never breaks.
    if (limit > 0 && y > 0 && y + height > area) {
      layout.pageFirst.push_back(i);
      y = 0;
    }
    g.rowPages.push_back(layout.pageFirst.size() - 1);
    // Tops are measured from the top of the row's own page, so they start again at rowsTop after
    // each break.
    g.rowTops.push_back(layout.rowsTop + y);
    g.rowHeights.push_back(height);
    y += height;
  }
  g.pages = layout.pageFirst.size();
  for (std::size_t page = 0; page < g.pages; ++page) {
    double height = count == 0 ? layout.rowsTop + style.noteHeight + style.margin
                               : layout.RowsBottom(page) + belowRows + layout.keyHeight + style.margin;
    // A page is never shorter than the paper, but it grows when a single row does not fit.
    if (style.pageHeight > 0) height = std::max(style.pageHeight, height);
    g.pageHeights.push_back(std::ceil(height));
  }
  g.height = *std::max_element(g.pageHeights.begin(), g.pageHeights.end());
}

void PlaceBoxes(Layout& layout, const ChartInput& input) {
  ChartGeometry& g = layout.geometry;
  const double tick = layout.style.pageHeight > 0 ? 1.0 : 2.0;
  for (std::size_t i = 0; i < layout.nights.size(); ++i) {
    const NightLayout& night = layout.nights[i];
    // Boxes are stored by the event's position in the input, and events that were not placed keep
    // an empty optional.
    std::vector<std::optional<ChartBox>> bars(input.nights[i].events.size());
    std::vector<std::optional<ChartBox>> labels(bars.size());
    for (const PlacedEvent& e : night.events) {
      const double barTop = layout.BarTop(i, e.lane);
      const double barHeight = layout.BarHeight();
      ChartBox box;
      if (e.tick) {
        // In the images a tick covers whole pixels, so its colour shows
        // unblended inside its frame.
        box.x = layout.style.pageHeight == 0 ? std::round(g.X(e.begin) - tick) : g.X(e.begin) - tick;
        box.width = 2 * tick;
        // A bar is normally 0.6 of its lane's bar part, so 5/3 of it fills that part: a bar of 7.8
        // in a lane of 13 gives a tick 13 high, starting 2.6 above the bar.
        box.y = barTop - barHeight / 3;
        box.height = barHeight * 5 / 3;
      } else {
        box.x = g.X(e.begin);
        box.width = g.X(e.end) - box.x;
        box.y = barTop;
        box.height = barHeight;
      }
      bars[e.index] = box;
      const double middle = barTop + barHeight / 2;
      labels[e.index] = ChartBox{e.labelX, middle - layout.textHeight / 2, e.labelWidth, layout.textHeight};
    }
    g.bars.push_back(std::move(bars));
    g.labels.push_back(std::move(labels));
  }
}

}  // namespace

// A pageHeight above 0 marks paged output throughout the layout, and 0 marks an image, whose rows
// are rounded to whole pixels. Of the images, only PNG has a height limit.
Style StyleOf(ChartFormat format) {
  Style s;
  if (format == ChartFormat::Pdf) {
    s.width = 842;
    s.pageHeight = 595;
    s.margin = 24;
    s.labelColumn = 78;
    s.titleSize = 13;
    s.subtitleSize = 8.5;
    s.nightSize = 7;
    s.eventSize = 6.5;
    s.axisSize = 7;
    s.keySize = 7;
    s.axisBand = 11;
    s.baseRowHeight = 28;
    s.minRowHeight = 13;
    s.laneHeight = 8;
    s.curveHeight = 7;
    s.moonBand = 4;
    s.rowGap = 1.5;
    s.keyLine = 11;
    s.noteHeight = 60;
  } else {
    s.width = 1200;
    s.maxImageHeight = format == ChartFormat::Png ? kChartMaxPngHeight : 0;
    s.margin = 16;
    s.labelColumn = 116;
    s.titleSize = 18;
    s.subtitleSize = 12;
    s.nightSize = 11;
    s.eventSize = 10;
    s.axisSize = 11;
    s.keySize = 11;
    s.axisBand = 16;
    s.baseRowHeight = 40;
    s.minRowHeight = 40;
    s.laneHeight = 13;
    s.curveHeight = 12;
    s.moonBand = 7;
    s.rowGap = 2;
    s.keyLine = 18;
    s.noteHeight = 80;
  }
  return s;
}

double Layout::LaneTop(std::size_t night, std::size_t lane) const {
  const NightLayout& n = nights[night];
  // The height left for lanes once the gap, the Moon's band, the clock strip and 3 units of
  // padding are taken off, the same amounts PlaceRows adds. In an image row of 42 this leaves 30,
  // so a single lane of 13 starts 8.5 below the band's padding.
  const double inner = geometry.RowHeight(night) - style.rowGap - style.moonBand - 3 - n.clockStrip;
  const double block = laneHeight * static_cast<double>(n.lanes);
  return geometry.RowTop(night) + style.moonBand + 1 + n.clockStrip + std::max(0.0, inner - block) / 2 +
         static_cast<double>(lane) * laneHeight;
}

double Layout::BarHeight() const {
  // With curves on, MakeLayout has made the lane taller by curveHeight. Taking that off again
  // gives the bar the same height with or without curves.
  const double barLane = laneHeight - (curves ? style.curveHeight : 0);
  return std::max(2.0, barLane * 0.6);
}

double Layout::BarTop(std::size_t night, std::size_t lane) const {
  const double barLane = laneHeight - (curves ? style.curveHeight : 0);
  return LaneTop(night, lane) + (curves ? style.curveHeight : 0) + (barLane - BarHeight()) / 2;
}

double Layout::RowsBottom(std::size_t page) const {
  const std::size_t first = pageFirst[page];
  // last is one past the page's final night, taken from the next page's first night or from the
  // end of the list.
  const std::size_t last = page + 1 < pageFirst.size() ? pageFirst[page + 1] : nights.size();
  if (last == first) return rowsTop;
  return geometry.rowTops[last - 1] + geometry.rowHeights[last - 1];
}

// The steps depend on each other in order: the nights are cleaned and measured, their events put
// in lanes, the key built, and only then the rows and boxes placed, from the lane counts and the
// key's height.
Layout MakeLayout(const ChartInput& input, ChartFormat format) {
  Layout layout;
  layout.style = StyleOf(format);
  const Style& style = layout.style;
  ChartGeometry& g = layout.geometry;
  layout.title = CleanText(input.title);
  layout.subtitle = CleanText(input.subtitle);
  layout.curves = input.altitudeCurves;
  if (std::isfinite(input.minAltitude)) layout.minAltitude = std::clamp(input.minAltitude, -90.0, 90.0);

  // Text can only be measured through a cairo context, so a surface of one pixel serves for that.
  // Nothing is drawn on it.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  {
    // The inner block ends the TextSetter's life before the context it was given is destroyed.
    TextSetter text(cr);
    g.width = style.width;
    g.plotLeft = style.margin + style.labelColumn;
    g.plotWidth = style.width - style.margin - g.plotLeft;

    double y = style.margin;
    layout.titleTop = y;
    y += text.Height(layout.title.empty() ? " " : layout.title, style.titleSize, true) + 2;
    layout.subtitleTop = y;
    if (!layout.subtitle.empty()) y += text.Height(layout.subtitle, style.subtitleSize);
    y += 6;
    layout.topAxis = y;
    layout.rowsTop = y + style.axisBand;
    // Rows on whole pixels in the images: crisp edges and grid lines.
    if (style.pageHeight == 0) layout.rowsTop = std::ceil(layout.rowsTop);
    layout.textHeight = text.Height("Ag\u00b0\u2605", style.eventSize);
    layout.nightLine = text.Height("Ag", style.nightSize);
    // A lane is at least one unit higher than its label text, so names in neighbouring lanes do
    // not touch even if the font is taller than the style expects.
    layout.laneHeight = std::max(style.laneHeight, layout.textHeight + 1) + (layout.curves ? style.curveHeight : 0);

    for (const ChartNight& night : input.nights) {
      layout.nights.push_back(NightOf(night, text, style));
      // All rows share one time axis, as long as the longest night. Events are placed in a second
      // loop, once this value is final.
      g.hours = std::max(g.hours, layout.nights.back().length);
    }
    for (NightLayout& night : layout.nights) PlaceEvents(layout, night);
    MakeKey(layout, input, text);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  PlaceRows(layout);
  PlaceBoxes(layout, input);
  return layout;
}

}  // namespace dravo::chart_detail
