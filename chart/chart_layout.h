#pragma once

// The chart's layout, shared by the renderer and GeometryOf: every size,
// every place and every label, decided once so that what the geometry says
// is where the renderer draws. Internal to dravo_chart.

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "chart/night_chart.h"

namespace dravo::chart_detail {

inline constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

// The sizes of one output format, in its units.
struct Style {
  double width = 0;
  double pageHeight = 0;  // PDF: the A4 page; images: 0
  double maxImageHeight = 0;  // images: where another image begins (0: never)
  double margin = 0;
  double labelColumn = 0;  // the nights' labels, left of the plot
  double titleSize = 0;
  double subtitleSize = 0;
  double nightSize = 0;
  double eventSize = 0;
  double axisSize = 0;
  double keySize = 0;
  double axisBand = 0;  // the hour labels above and below the rows
  double baseRowHeight = 0;
  double minRowHeight = 0;  // PDF rows shrink to this before taking pages
  double laneHeight = 0;    // one bar with its label
  double curveHeight = 0;   // the altitude curve above a bar
  double moonBand = 0;
  double rowGap = 0;
  double keyLine = 0;
  double noteHeight = 0;  // the "No minima" box of a chart without nights
};

Style StyleOf(ChartFormat format);

// Text as the chart shows it: valid UTF-8, one line, at most maxChars.
std::string CleanText(const std::string& text, long maxChars = 160);

// One event as drawn; x values in the chart's units, times in hours.
struct PlacedEvent {
  std::size_t index = 0;  // into ChartNight::events
  bool primary = true;
  bool tick = false;      // no eclipse: a tick at mid
  double begin = 0;       // within the night (begin == end for a tick)
  double end = 0;
  double mid = kNoTime;
  double observableBegin = kNoTime;  // NaN: all of it observable
  double observableEnd = kNoTime;
  double sigma = kNoTime;
  double baselineBegin = kNoTime;
  double baselineEnd = kNoTime;
  bool planned = false;
  std::string id;
  std::vector<ChartPoint> curve;
  std::string label;
  double labelWidth = 0;
  double labelX = 0;
  double left = 0;   // the extent of bar, whiskers, baseline and label
  double right = 0;
  std::size_t lane = 0;
};

struct NightLayout {
  std::vector<std::string> lines;  // the label column: date, Moon, clock
  double length = 24;
  std::vector<ChartClockChange> clockChanges;
  std::vector<ChartSpan> civil, nautical, astronomical, dark, moonUp;  // clean
  double moonFraction = kNoTime;
  std::vector<ChartPoint> moonAltitude;
  double windowStart = kNoTime;
  double windowEnd = kNoTime;
  std::vector<PlacedEvent> events;
  std::size_t lanes = 1;
  double clockStrip = 0;  // room for the clock's own hours on a night they change
};

// One entry of the key: a sample of what is drawn and its words.
enum class KeyKind {
  Sky, Moon, Primary, Secondary, Hollow, Mid, Tick, Sigma, Baseline, Planned, Window, Clock, Curve, Text
};
struct KeyEntry {
  KeyKind kind = KeyKind::Sky;
  ChartSky sky = ChartSky::Day;
  std::string text;
  double x = 0;  // from the margin
  double y = 0;  // from the key's top
};

struct Layout {
  Style style;
  ChartGeometry geometry;
  std::string title;
  std::string subtitle;
  std::vector<NightLayout> nights;
  std::vector<KeyEntry> key;
  bool curves = false;
  double minAltitude = kNoTime;
  double titleTop = 0;
  double subtitleTop = 0;
  double topAxis = 0;   // top of the upper hour labels
  double rowsTop = 0;   // top of the first row on every page
  double keyHeight = 0;
  double laneHeight = 0;
  double textHeight = 0;  // of an event's label
  double nightLine = 0;   // one line of the label column
  std::vector<std::size_t> pageFirst;  // the first night of each page

  double LaneTop(std::size_t night, std::size_t lane) const;
  // The bar's vertical band inside its lane.
  double BarTop(std::size_t night, std::size_t lane) const;
  double BarHeight() const;
  double RowsBottom(std::size_t page) const;
};

// MakeLayout: the layout of input in format; measures text with pango.
Layout MakeLayout(const ChartInput& input, ChartFormat format);

// Puts the night's events in lanes: each label beside its bar (right, else
// left, else over the bar), no two extents in a lane meeting. Returns the
// lanes used.
std::size_t PlaceEvents(const Layout& layout, NightLayout& night);

// The event of a night as drawn, or false when it has no usable time.
bool PlaceInTime(const ChartEvent& event, double length, PlacedEvent& placed);

// The usable part of spans: finite, forwards, cut to 0..length, not empty.
std::vector<ChartSpan> CleanSpans(const std::vector<ChartSpan>& spans, double length);

// The key's entries for what the layout draws, placed in lines.
void MakeKey(Layout& layout, const ChartInput& input, class TextSetter& text);

// The sky at a time of a night: the darkest band covering it.
ChartSky SkyAt(const NightLayout& night, double hours);

// The local clock hours of a night as times after its noon, every hour
// from noon to noon with the clock changes applied (the first is 0).
std::vector<ChartPoint> ClockHours(const NightLayout& night);  // value: the clock hour 0..23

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

// PaintKey: the key with its top at top.
void PaintKey(cairo_t* cr, const Layout& layout, TextSetter& text, bool pixels, double top);

// PaintPage: one page (or image) of the chart on cr, white first.
void PaintPage(cairo_t* cr, const Layout& layout, bool pixels, std::size_t page);

}  // namespace dravo::chart_detail
