#pragma once

// The chart of the nights: one row per night from local noon to local noon,
// the Sun's twilight bands shaded, the Moon's hours as a band, and every
// kept minimum drawn as a bar over its eclipse with the star's whole name.
// The chart knows nothing of how the minima were found: it draws the plain
// data below.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

// A stretch of a night in hours after the local noon it begins with. A span
// must run forwards (begin <= end); parts outside the night are cut off.
struct ChartSpan {
  double begin = 0;
  double end = 0;
};

// A sampled value (degrees) at a time of the night (hours after noon).
struct ChartPoint {
  double hours = 0;
  double value = 0;
};

// One kept minimum: mid is its time in hours after noon; with an eclipse the
// whole eclipse is drawn as a bar, without one a short tick marks mid.
struct ChartEvent {
  std::string star;  // UTF-8
  bool primary = true;
  double mid = 0;
  std::optional<ChartSpan> eclipse;
  // The part of the eclipse that can be observed; the rest of the bar is
  // drawn hollow. Absent: the whole bar is observable.
  std::optional<ChartSpan> observable;
  // The star's altitude at mid (degrees), written after its name; NaN: none.
  double altitude = std::numeric_limits<double>::quiet_NaN();
  // The star's altitude over the bar (degrees), drawn as a small curve above
  // it when the chart asks for curves.
  std::vector<ChartPoint> altitudeCurve;
  // The uncertainty of mid (hours, one sigma): whiskers at mid +- sigma.
  std::optional<double> sigmaHours;
  // The out-of-eclipse stretch to observe around it: a thin line.
  std::optional<ChartSpan> baseline;
  bool planned = false;  // one of the plan's picks: marked
  // An identifier for the bar in SVG output ("[A-Za-z0-9_-]", else ignored).
  std::string id;
};

// Where the local clock moves during a night: at `at` hours after noon it is
// set forward by `minutes` (negative: back).
struct ChartClockChange {
  double at = 0;
  int minutes = 0;
};

struct ChartNight {
  std::string label;  // UTF-8, e.g. "Tue 2026-12-22"
  // Hours from this noon to the next: 24, or 23 and 25 when the clocks
  // change. Times and spans count real hours after the first noon.
  double length = 24;
  std::vector<ChartClockChange> clockChanges;
  // The Sun below the observer's limit: the darkest shade.
  std::vector<ChartSpan> dark;
  // The twilight bands, from where each twilight begins: the Sun below -12
  // (astronomical), -6 (nautical) and 0 degrees (civil). They nest; lighter
  // shades, each darker band drawn over the lighter ones and the dark span
  // over them all.
  std::vector<ChartSpan> astronomical;
  std::vector<ChartSpan> nautical;
  std::vector<ChartSpan> civil;
  // The Moon above the horizon: a band along the row's top whose shade
  // shows the illuminated fraction (0..1, NaN: unknown) and whose height
  // follows the Moon's altitude (degrees, sampled).
  std::vector<ChartSpan> moonUp;
  double moonFraction = std::numeric_limits<double>::quiet_NaN();
  std::vector<ChartPoint> moonAltitude;
  // The search window's start and end where they fall in this night.
  std::optional<double> windowStart;
  std::optional<double> windowEnd;
  std::vector<ChartEvent> events;
};

struct ChartInput {
  std::string title;     // UTF-8
  std::string subtitle;  // UTF-8: the site and the limits
  std::string darkKey = "Dark";  // the key's words for the dark span
  bool altitudeCurves = false;   // draw each event's altitude curve
  double minAltitude = std::numeric_limits<double>::quiet_NaN();  // marked on the curves
  std::vector<ChartNight> nights;
};

enum class ChartFormat { Svg, Pdf, Png };

// The tallest PNG image made (pixels); longer charts take more images.
inline constexpr double kChartMaxPngHeight = 16000;

// The encoded chart, or why it could not be made.
struct ChartResult {
  std::string bytes;  // the whole file: SVG text, PDF, or the first PNG
  std::vector<std::string> morePngs;  // the PNG images after the first
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// RenderChart: the chart of input as complete files in memory, ready to be
// written out in one go. PDF is A4 landscape (842 x 595 pt) with the rows
// shrunk to fit, on several pages when they would grow too thin; SVG is one
// image 1200 units wide and as tall as the nights need; PNG the same, cut
// into several images of at most kChartMaxPngHeight pixels. Times that are
// not finite are skipped, spans are cut to the night, text that is not
// valid UTF-8 is repaired; with no nights the chart still holds the title
// and a "No minima" note. Fails (error set, bytes empty) only when cairo
// does.
ChartResult RenderChart(const ChartInput& input, ChartFormat format);

// A rectangle in the chart's units (PNG pixels, SVG or PDF points), y down.
struct ChartBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Where things fall in the chart RenderChart makes for the same input and
// format. For PDF and paged PNG the places are on the page of the night.
struct ChartGeometry {
  double width = 0;   // of the image, or of one page
  double height = 0;  // of the tallest page
  std::size_t pages = 1;
  std::vector<double> pageHeights;  // per page
  double plotLeft = 0;   // x of noon at the start of a night
  double plotWidth = 0;  // noon to noon, hours hours long
  double hours = 24;     // the longest night
  std::vector<double> rowTops;               // per night
  std::vector<double> rowHeights;            // per night, the gap below included
  std::vector<std::size_t> rowPages;         // per night, from 0
  std::vector<std::vector<std::optional<ChartBox>>> bars;    // per night, per event
  std::vector<std::vector<std::optional<ChartBox>>> labels;  // per night, per event

  // X: the x of a time in hours after noon, clamped to the plot (NaN: noon).
  double X(double hoursAfterNoon) const;
  // RowTop: the top of night's row (night < rowTops.size(), else NaN).
  double RowTop(std::size_t night) const;
  // RowHeight: the height of night's row, the white gap below it included.
  double RowHeight(std::size_t night) const;
  // PageOf: the page holding night (0 for SVG).
  std::size_t PageOf(std::size_t night) const;
  // BarBox: the bar (or tick) drawn for events[event] of night; nothing
  // when the event was skipped or the indices are out of range.
  std::optional<ChartBox> BarBox(std::size_t night, std::size_t event) const;
  // LabelBox: the box of the event's name, as BarBox.
  std::optional<ChartBox> LabelBox(std::size_t night, std::size_t event) const;
};

// GeometryOf: the geometry of RenderChart(input, format).
ChartGeometry GeometryOf(const ChartInput& input, ChartFormat format);

// An sRGB colour, 8 bits a channel.
struct ChartRgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const ChartRgb&, const ChartRgb&) = default;
};

enum class ChartSky { Day, Civil, Nautical, Astronomical, Dark };

// ChartSkyColour: the shade the chart paints for that state of the sky.
ChartRgb ChartSkyColour(ChartSky sky);

// ChartMinimumColour: the fill of a primary or a secondary minimum's bar;
// a pair told apart with every common kind of colour blindness.
ChartRgb ChartMinimumColour(bool primary);

}  // namespace dravo
