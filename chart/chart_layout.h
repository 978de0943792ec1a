#pragma once

// The chart's layout, shared by the renderer and GeometryOf: every size,
// every place and every label, decided once so that what the geometry says
// is where the renderer draws. Internal to dravo_chart.

#include <cstddef>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "chart/night_chart.h"

namespace dravo::chart_detail {

// The sizes of one output format, in its units.
struct Style {
  double width = 0;
  double pageHeight = 0;  // 0: the image is as tall as its content
  double margin = 0;
  double labelColumn = 0;  // the nights' labels, left of the plot
  double titleSize = 0;
  double subtitleSize = 0;
  double nightSize = 0;
  double eventSize = 0;
  double axisSize = 0;
  double legendSize = 0;
  double axisBand = 0;  // the hour labels above and below the rows
  double baseRowHeight = 0;
  double minRowHeight = 0;  // thinner than this, the PDF takes another page
  double laneHeight = 0;    // one bar with its label
  double maxLaneHeight = 0;
  double minLaneHeight = 0;
  double moonStrip = 0;
  double rowGap = 0;
  double legendColumn = 0;
  double legendLine = 0;
  double noteHeight = 0;  // the "No minima" box of a chart without nights
};

Style StyleOf(ChartFormat format);

// Text as the chart shows it: valid UTF-8, one line, not absurdly long.
std::string CleanText(const std::string& text);

// One event as drawn.
struct PlacedEvent {
  std::size_t index = 0;   // into ChartNight::events
  std::size_t colour = 0;  // place of its star in Layout::stars
  bool primary = true;
  bool tick = false;       // no eclipse: a tick at mid
  double begin = 0;        // hours, within 0..24 (begin == end for a tick)
  double end = 0;
  double mid = 0;          // NaN when the event gave none usable
  std::string label;
  double labelWidth = 0;
  bool labelLeft = false;  // the label goes left of the bar (no room right)
  bool showLabel = true;   // false when the bar had to overlap another
  std::size_t lane = 0;
};

struct NightLayout {
  std::string label;
  std::vector<ChartSpan> civil, nautical, astronomical, dark, moonUp;  // clean
  std::vector<PlacedEvent> events;
  std::size_t lanes = 1;
};

struct Layout {
  Style style;
  ChartGeometry geometry;
  std::string title;
  std::string subtitle;
  std::vector<std::string> stars;
  std::vector<NightLayout> nights;
  bool anySecondary = false;
  double titleTop = 0;
  double subtitleTop = 0;
  double topAxis = 0;     // top of the upper hour labels
  double rowsTop = 0;     // top of the first row on every page
  double legendTop = 0;
  std::size_t legendPerLine = 1;
  std::size_t legendShown = 0;  // stars listed; the rest summed up as "+N more"
  std::size_t rowsPerPage = 0;

  // The bar's place inside its row, and the label's left edge and middle.
  double LaneTop(const NightLayout& night, double rowTop, std::size_t lane) const;
  double LaneHeight(const NightLayout& night) const;
  double LabelX(const PlacedEvent& event) const;
};

// MakeLayout: the layout of input in format; measures text with pango.
Layout MakeLayout(const ChartInput& input, ChartFormat format);

// The sky at a time of a night: the darkest band covering it.
ChartSky SkyAt(const NightLayout& night, double hours);

// Text measuring and drawing with one pango layout on a cairo context.
class TextSetter {
 public:
  // cr is borrowed and must outlive the setter.
  explicit TextSetter(cairo_t* cr);
  ~TextSetter();
  TextSetter(const TextSetter&) = delete;
  TextSetter& operator=(const TextSetter&) = delete;

  // Width and height of text at size; bold for titles.
  double Width(const std::string& text, double size, bool bold = false);
  double Height(const std::string& text, double size, bool bold = false);
  // Draws text with its top-left at (x, y) in the current source colour;
  // maxWidth > 0 ends it with an ellipsis past that width. align: 0 left,
  // 1 centred on x, 2 right-aligned at x.
  void Draw(const std::string& text, double size, double x, double y, bool bold = false,
            double maxWidth = 0, int align = 0);

 private:
  void Set(const std::string& text, double size, bool bold, double maxWidth);
  cairo_t* cr_;
  PangoLayout* layout_;
  PangoFontDescription* font_;
};

}  // namespace dravo::chart_detail
