#include "chart/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include <glib.h>

namespace dravo::chart_detail {

namespace {

constexpr double kHours = 24.0;
// Labels longer than this many characters are cut: pango would ellipsize
// them anyway, but only after laying out the whole text.
constexpr long kMaxTextChars = 160;
// Bars that overlap go into lanes one above the other; past this many the
// least crowded lane takes the next bar, overlapping.
constexpr std::size_t kMaxImageLanes = 8;

double Clamp24(double hours) { return std::clamp(hours, 0.0, kHours); }

// The usable part of spans: finite, forwards, cut to 0..24, not empty.
std::vector<ChartSpan> CleanSpans(const std::vector<ChartSpan>& spans) {
  std::vector<ChartSpan> clean;
  for (const ChartSpan& span : spans) {
    if (!std::isfinite(span.begin) || !std::isfinite(span.end) || span.begin > span.end) continue;
    const ChartSpan cut{Clamp24(span.begin), Clamp24(span.end)};
    if (cut.end > cut.begin) clean.push_back(cut);
  }
  return clean;
}

bool Covers(const std::vector<ChartSpan>& spans, double hours) {
  return std::any_of(spans.begin(), spans.end(),
                     [hours](const ChartSpan& s) { return s.begin <= hours && hours <= s.end; });
}

// Where the event is drawn, or false when it has no usable time.
bool PlaceInTime(const ChartEvent& event, PlacedEvent& placed) {
  const bool midUsable = std::isfinite(event.mid) && event.mid >= 0 && event.mid <= kHours;
  placed.mid = midUsable ? event.mid : std::numeric_limits<double>::quiet_NaN();
  if (event.eclipse && std::isfinite(event.eclipse->begin) && std::isfinite(event.eclipse->end) &&
      event.eclipse->begin <= event.eclipse->end) {
    const double begin = Clamp24(event.eclipse->begin);
    const double end = Clamp24(event.eclipse->end);
    if (end > begin) {
      placed.tick = false;
      placed.begin = begin;
      placed.end = end;
      return true;
    }
  }
  if (!midUsable) return false;
  placed.tick = true;
  placed.begin = placed.end = event.mid;
  return true;
}

double TickHalfWidth(const Style& style) { return style.pageHeight > 0 ? 1.0 : 2.0; }
double LabelGap(const Style& style) { return style.eventSize * 0.35; }

struct Extent {
  double left = 0;
  double right = 0;
  std::size_t event = 0;
};

// Puts every event of night in a lane so that no two bars with their labels
// overlap, as long as maxLanes allows; returns the lanes used.
std::size_t AssignLanes(const Layout& layout, NightLayout& night, std::size_t maxLanes) {
  const ChartGeometry& g = layout.geometry;
  const double plotRight = g.plotLeft + g.plotWidth;
  const double tick = TickHalfWidth(layout.style);
  const double gap = LabelGap(layout.style);
  std::vector<Extent> extents;
  for (std::size_t i = 0; i < night.events.size(); ++i) {
    PlacedEvent& e = night.events[i];
    e.showLabel = true;
    const double x0 = g.X(e.begin) - (e.tick ? tick : 0);
    const double x1 = g.X(e.end) + (e.tick ? tick : 0);
    e.labelLeft = x1 + gap + e.labelWidth > plotRight && x0 - gap - e.labelWidth >= g.plotLeft;
    if (e.labelLeft) {
      extents.push_back({x0 - gap - e.labelWidth, x1, i});
    } else {
      extents.push_back({x0, std::min(plotRight, x1 + gap + e.labelWidth), i});
    }
  }
  std::stable_sort(extents.begin(), extents.end(),
                   [](const Extent& a, const Extent& b) { return a.left < b.left; });
  std::vector<double> laneEnds;
  const double spacing = gap;
  for (const Extent& extent : extents) {
    std::size_t lane = laneEnds.size();
    for (std::size_t l = 0; l < laneEnds.size(); ++l) {
      if (laneEnds[l] + spacing <= extent.left) {
        lane = l;
        break;
      }
    }
    if (lane == laneEnds.size()) {
      if (laneEnds.size() < maxLanes) {
        laneEnds.push_back(extent.right);
      } else {
        // No free lane: the bar overlaps another, its label would be unreadable.
        lane = static_cast<std::size_t>(
            std::min_element(laneEnds.begin(), laneEnds.end()) - laneEnds.begin());
        night.events[extent.event].showLabel = false;
      }
    }
    laneEnds[lane] = std::max(laneEnds[lane], extent.right);
    night.events[extent.event].lane = lane;
  }
  night.lanes = std::max<std::size_t>(1, laneEnds.size());
  return night.lanes;
}

// The row height at which every lane of every night gets its full height.
double NominalRowHeight(const Style& style, std::size_t lanes) {
  const double needed = style.moonStrip + 2 + style.rowGap + static_cast<double>(lanes) * style.laneHeight + 2;
  return std::max(style.baseRowHeight, needed);
}

std::size_t MaxLanesFor(const Style& style, double rowHeight) {
  const double inner = rowHeight - style.rowGap - style.moonStrip - 2;
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(inner / style.minLaneHeight)));
}

}  // namespace

Style StyleOf(ChartFormat format) {
  Style s;
  if (format == ChartFormat::Pdf) {
    s.width = 842;
    s.pageHeight = 595;
    s.margin = 24;
    s.labelColumn = 78;
    s.titleSize = 13;
    s.subtitleSize = 8.5;
    s.nightSize = 8;
    s.eventSize = 6.5;
    s.axisSize = 7;
    s.legendSize = 7.5;
    s.axisBand = 11;
    s.baseRowHeight = 28;
    s.minRowHeight = 13;
    s.laneHeight = 9;
    s.maxLaneHeight = 11;
    s.minLaneHeight = 7.5;
    s.moonStrip = 2;
    s.rowGap = 1.5;
    s.legendColumn = 112;
    s.legendLine = 11;
    s.noteHeight = 60;
  } else {
    s.width = 1200;
    s.margin = 16;
    s.labelColumn = 116;
    s.titleSize = 18;
    s.subtitleSize = 12;
    s.nightSize = 12;
    s.eventSize = 10;
    s.axisSize = 11;
    s.legendSize = 11;
    s.axisBand = 16;
    s.baseRowHeight = 40;
    s.minRowHeight = 40;
    s.laneHeight = 12.5;
    s.maxLaneHeight = 15;
    s.minLaneHeight = 11;
    s.moonStrip = 3;
    s.rowGap = 2;
    s.legendColumn = 146;
    s.legendLine = 17;
    s.noteHeight = 80;
  }
  return s;
}

std::string CleanText(const std::string& text) {
  std::string oneLine = text;
  // Control bytes never occur inside a multi-byte UTF-8 sequence, so they
  // can be replaced before the text is repaired.
  for (char& c : oneLine) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  gchar* valid = g_utf8_make_valid(oneLine.data(), static_cast<gssize>(oneLine.size()));
  std::string clean(valid);
  g_free(valid);
  if (g_utf8_strlen(clean.c_str(), -1) > kMaxTextChars) {
    const char* cut = g_utf8_offset_to_pointer(clean.c_str(), kMaxTextChars);
    clean.resize(static_cast<std::size_t>(cut - clean.c_str()));
    clean += "\u2026";
  }
  const auto first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

ChartSky SkyAt(const NightLayout& night, double hours) {
  if (Covers(night.dark, hours)) return ChartSky::Dark;
  if (Covers(night.astronomical, hours)) return ChartSky::Astronomical;
  if (Covers(night.nautical, hours)) return ChartSky::Nautical;
  if (Covers(night.civil, hours)) return ChartSky::Civil;
  return ChartSky::Day;
}

double Layout::LaneHeight(const NightLayout& night) const {
  const double inner = geometry.rowHeight - style.rowGap - style.moonStrip - 2;
  return std::min(style.maxLaneHeight, inner / static_cast<double>(night.lanes));
}

double Layout::LaneTop(const NightLayout& night, double rowTop, std::size_t lane) const {
  const double inner = geometry.rowHeight - style.rowGap - style.moonStrip - 2;
  const double laneHeight = LaneHeight(night);
  const double block = laneHeight * static_cast<double>(night.lanes);
  return rowTop + style.moonStrip + 1 + (inner - block) / 2 + static_cast<double>(lane) * laneHeight;
}

double Layout::LabelX(const PlacedEvent& event) const {
  const double tick = event.tick ? TickHalfWidth(style) : 0;
  const double gap = LabelGap(style);
  if (event.labelLeft) return geometry.X(event.begin) - tick - gap - event.labelWidth;
  return geometry.X(event.end) + tick + gap;
}

Layout MakeLayout(const ChartInput& input, ChartFormat format) {
  Layout layout;
  layout.style = StyleOf(format);
  const Style& style = layout.style;
  ChartGeometry& g = layout.geometry;
  layout.title = CleanText(input.title);
  layout.subtitle = CleanText(input.subtitle);

  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  {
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

    // Nights and their events, the stars numbered as they come.
    std::map<std::string, std::size_t> starIndex;
    for (const ChartNight& night : input.nights) {
      NightLayout n;
      n.label = CleanText(night.label);
      n.civil = CleanSpans(night.civil);
      n.nautical = CleanSpans(night.nautical);
      n.astronomical = CleanSpans(night.astronomical);
      n.dark = CleanSpans(night.dark);
      n.moonUp = CleanSpans(night.moonUp);
      for (std::size_t i = 0; i < night.events.size(); ++i) {
        const ChartEvent& event = night.events[i];
        PlacedEvent placed;
        placed.index = i;
        if (!PlaceInTime(event, placed)) continue;
        std::string name = CleanText(event.star);
        if (name.empty()) name.push_back('?');
        const auto [it, added] = starIndex.emplace(name, layout.stars.size());
        if (added) layout.stars.push_back(name);
        placed.colour = it->second;
        placed.primary = event.primary;
        layout.anySecondary = layout.anySecondary || !event.primary;
        placed.label = event.primary ? name : name + " II";
        placed.labelWidth = text.Width(placed.label, style.eventSize);
        n.events.push_back(std::move(placed));
      }
      layout.nights.push_back(std::move(n));
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  // The legend: the stars, a key to the secondary minima, or a note.
  const double legendWidth = style.width - 2 * style.margin;
  layout.legendPerLine =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(legendWidth / style.legendColumn)));
  const std::size_t entries = layout.stars.size() + (layout.anySecondary ? 1 : 0);
  std::size_t legendLines = std::max<std::size_t>(1, (entries + layout.legendPerLine - 1) / layout.legendPerLine);
  layout.legendShown = layout.stars.size();
  const double belowRows = style.axisBand + 8;
  if (style.pageHeight > 0) {
    // Keep room for a few rows whatever the number of stars.
    const double room = style.pageHeight - style.margin - layout.rowsTop - belowRows - 4 * style.minRowHeight;
    const auto maxLines = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(room / style.legendLine)));
    if (legendLines > maxLines) {
      legendLines = maxLines;
      const std::size_t slots = legendLines * layout.legendPerLine;
      // One slot says how many more there are, one keys the secondaries.
      const std::size_t reserved = 1 + (layout.anySecondary ? 1 : 0);
      layout.legendShown = slots > reserved ? slots - reserved : 0;
    }
  }
  const double legendHeight = static_cast<double>(legendLines) * style.legendLine;

  // Rows: tall enough for every lane, shrunk (and paged) to fit a PDF page.
  const std::size_t count = layout.nights.size();
  std::size_t lanes = 1;
  for (NightLayout& night : layout.nights) lanes = std::max(lanes, AssignLanes(layout, night, kMaxImageLanes));
  double rowHeight = NominalRowHeight(style, lanes);
  if (style.pageHeight == 0) rowHeight = std::ceil(rowHeight);
  layout.rowsPerPage = std::max<std::size_t>(1, count);
  if (style.pageHeight > 0 && count > 0) {
    const double area = style.pageHeight - style.margin - legendHeight - belowRows - layout.rowsTop;
    if (static_cast<double>(count) * rowHeight > area) {
      // Thinner rows, but never so thin that a lane gets too low for its text.
      const double minRowHeight =
          std::max(style.minRowHeight, style.moonStrip + 2 + style.rowGap +
                                           static_cast<double>(lanes) * style.minLaneHeight + 2);
      rowHeight = std::max(area / static_cast<double>(count), minRowHeight);
      layout.rowsPerPage = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(area / rowHeight + 1e-9)));
      const std::size_t maxLanes = MaxLanesFor(style, rowHeight);
      for (NightLayout& night : layout.nights) AssignLanes(layout, night, maxLanes);
    }
  }
  g.rowHeight = count > 0 ? rowHeight : 0;
  g.pages = count > 0 ? (count + layout.rowsPerPage - 1) / layout.rowsPerPage : 1;
  for (std::size_t i = 0; i < count; ++i) {
    g.rowPages.push_back(i / layout.rowsPerPage);
    g.rowTops.push_back(layout.rowsTop + static_cast<double>(i % layout.rowsPerPage) * rowHeight);
  }
  if (style.pageHeight > 0) {
    g.height = style.pageHeight;
  } else if (count == 0) {
    g.height = std::ceil(layout.rowsTop + style.noteHeight + style.margin);
  } else {
    g.height = std::ceil(layout.rowsTop + static_cast<double>(count) * rowHeight + belowRows + legendHeight +
                         style.margin);
  }

  // The bars, from the lanes.
  const double tick = TickHalfWidth(style);
  for (std::size_t i = 0; i < count; ++i) {
    const NightLayout& night = layout.nights[i];
    std::vector<std::optional<ChartBox>> boxes(input.nights[i].events.size());
    const double laneHeight = layout.LaneHeight(night);
    for (const PlacedEvent& e : night.events) {
      const double laneTop = layout.LaneTop(night, g.rowTops[i], e.lane);
      ChartBox box;
      if (e.tick) {
        // In the images a tick covers whole pixels, so its colour shows
        // unblended inside its frame.
        box.x = style.pageHeight == 0 ? std::round(g.X(e.begin) - tick) : g.X(e.begin) - tick;
        box.width = 2 * tick;
        box.y = laneTop + laneHeight * 0.1;
        box.height = laneHeight * 0.8;
      } else {
        box.x = g.X(e.begin);
        box.width = g.X(e.end) - box.x;
        box.height = std::max(2.0, laneHeight * 0.6);
        box.y = laneTop + (laneHeight - box.height) / 2;
      }
      boxes[e.index] = box;
    }
    g.bars.push_back(std::move(boxes));
  }
  return layout;
}

TextSetter::TextSetter(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
  // Unhinted metrics: text measures the same on every kind of surface, so
  // the layout made on a scratch surface holds for the real one.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout_);
  pango_layout_set_single_paragraph_mode(layout_, TRUE);
  font_ = pango_font_description_from_string("Sans");
}

TextSetter::~TextSetter() {
  pango_font_description_free(font_);
  g_object_unref(layout_);
}

void TextSetter::Set(const std::string& text, double size, bool bold, double maxWidth) {
  pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
  pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, font_);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  if (maxWidth > 0) {
    pango_layout_set_width(layout_, static_cast<int>(maxWidth * PANGO_SCALE));
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END);
  } else {
    pango_layout_set_width(layout_, -1);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
  }
}

double TextSetter::Width(const std::string& text, double size, bool bold) {
  Set(text, size, bold, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical.width / static_cast<double>(PANGO_SCALE);
}

double TextSetter::Height(const std::string& text, double size, bool bold) {
  Set(text, size, bold, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return logical.height / static_cast<double>(PANGO_SCALE);
}

void TextSetter::Draw(const std::string& text, double size, double x, double y, bool bold, double maxWidth,
                      int align) {
  Set(text, size, bold, maxWidth);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  const double width = logical.width / static_cast<double>(PANGO_SCALE);
  if (align == 1) x -= width / 2;
  if (align == 2) x -= width;
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout_);
}

}  // namespace dravo::chart_detail
