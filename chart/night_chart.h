#pragma once

// The chart of the nights: one row per night from local noon to local noon,
// the Sun's twilight bands shaded, the Moon's hours marked, and every kept
// minimum drawn as a bar over its eclipse in a colour of its star. The chart
// knows nothing of how the minima were found: it draws the plain data below.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

// A stretch of a night in hours after the local noon it begins with (0..24).
// A span must run forwards (begin <= end); parts outside 0..24 are cut off.
struct ChartSpan {
  double begin = 0;
  double end = 0;
};

// One kept minimum: mid is its time in hours after noon; with an eclipse the
// whole eclipse is drawn as a bar, without one a short tick marks mid.
struct ChartEvent {
  std::string star;  // UTF-8
  bool primary = true;
  double mid = 0;
  std::optional<ChartSpan> eclipse;
};

struct ChartNight {
  std::string label;  // UTF-8, e.g. "Tue 2026-12-22"
  // The Sun below the observer's limit: the darkest shade.
  std::vector<ChartSpan> dark;
  // The twilight bands, from where each twilight begins: the Sun below -12
  // (astronomical), -6 (nautical) and 0 degrees (civil). They nest; lighter
  // shades, each darker band drawn over the lighter ones and the dark span
  // over them all.
  std::vector<ChartSpan> astronomical;
  std::vector<ChartSpan> nautical;
  std::vector<ChartSpan> civil;
  // The Moon above the horizon: a thin pale-yellow strip along the row's top.
  std::vector<ChartSpan> moonUp;
  std::vector<ChartEvent> events;
};

struct ChartInput {
  std::string title;     // UTF-8
  std::string subtitle;  // UTF-8: the site and the limits
  std::vector<ChartNight> nights;
};

enum class ChartFormat { Svg, Pdf, Png };

// The encoded chart, or why it could not be made.
struct ChartResult {
  std::string bytes;  // the whole file: SVG text, PDF or PNG
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// RenderChart: the chart of input as a complete file in memory, ready to be
// written out in one go. PDF is A4 landscape (842 x 595 pt) with the rows
// shrunk to fit, on several pages when they would grow too thin; SVG and PNG
// are 1200 units wide and as tall as the nights need. Times that are not
// finite are skipped, spans are cut to 0..24, text that is not valid UTF-8
// is repaired; with no nights the chart still holds the title and a
// "No minima" note. Fails (error set, bytes empty) only when cairo does, for
// example for a PNG taller than cairo's 32767-pixel limit.
ChartResult RenderChart(const ChartInput& input, ChartFormat format);

// A rectangle in the chart's units (PNG pixels, SVG or PDF points), y down.
struct ChartBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Where things fall in the chart RenderChart makes for the same input and
// format. For PDF the places are on the page of the night (PageOf).
struct ChartGeometry {
  double width = 0;   // of the image, or of one PDF page
  double height = 0;
  std::size_t pages = 1;
  double plotLeft = 0;  // x of noon at the start of a night
  double plotWidth = 0;  // noon to noon
  double rowHeight = 0;
  std::vector<double> rowTops;               // per night
  std::vector<std::size_t> rowPages;         // per night, from 0
  std::vector<std::vector<std::optional<ChartBox>>> bars;  // per night, per event

  // X: the x of a time in hours after noon, clamped to 0..24 (NaN: noon).
  double X(double hoursAfterNoon) const;
  // RowTop: the top of night's row (night < rowTops.size(), else NaN).
  double RowTop(std::size_t night) const;
  // RowHeight: the height of every row, the white gap below it included.
  double RowHeight() const { return rowHeight; }
  // PageOf: the PDF page holding night (0 for the other formats).
  std::size_t PageOf(std::size_t night) const;
  // BarBox: the bar (or tick) drawn for events[event] of night; nothing
  // when the event was skipped or the indices are out of range.
  std::optional<ChartBox> BarBox(std::size_t night, std::size_t event) const;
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

inline constexpr std::size_t kChartPaletteSize = 12;

// ChartStarColour: the colour of the star that came order-th (from 0) in
// ChartStars; the palette repeats after kChartPaletteSize stars.
ChartRgb ChartStarColour(std::size_t order);

// ChartStars: the names of the stars as the chart shows them (repaired
// UTF-8, "?" for an empty name), each once, in the order of their first
// drawn event, night by night and event by event. The colour of a star is
// that of its place here; events with no usable time do not count.
std::vector<std::string> ChartStars(const ChartInput& input);

}  // namespace dravo
