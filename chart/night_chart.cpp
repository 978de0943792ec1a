#include "chart/night_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "chart/chart_layout.h"

namespace dravo {

namespace {

using chart_detail::Layout;
using chart_detail::NightLayout;
using chart_detail::PlacedEvent;
using chart_detail::TextSetter;

// Bright enough to stand out on the night's dark blue, saturated enough to
// show on daylight, and far enough apart to tell a dozen stars apart.
constexpr ChartRgb kPalette[kChartPaletteSize] = {
    {247, 88, 88},   {255, 154, 31},  {255, 225, 53},  {155, 227, 58},
    {43, 196, 107},  {51, 214, 208},  {79, 180, 255},  {169, 139, 255},
    {255, 90, 217},  {255, 168, 197}, {201, 154, 107}, {216, 216, 216},
};

constexpr ChartRgb kInk{26, 31, 43};
constexpr ChartRgb kGreyInk{84, 92, 106};
constexpr ChartRgb kLightInk{242, 244, 248};
constexpr ChartRgb kMoon{236, 214, 96};
// cairo refuses image surfaces larger than this.
constexpr double kMaxImageSide = 32767;

void Source(cairo_t* cr, ChartRgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

ChartRgb Mix(ChartRgb a, ChartRgb b, double t) {
  auto channel = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

class Painter {
 public:
  Painter(cairo_t* cr, const Layout& layout, bool pixels)
      : cr_(cr), layout_(layout), style_(layout.style), g_(layout.geometry), text_(cr), pixels_(pixels) {}

  void Page(std::size_t page) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    Header(page);
    if (layout_.nights.empty()) {
      NoNights();
      return;
    }
    const std::size_t first = page * layout_.rowsPerPage;
    const std::size_t last = std::min(layout_.nights.size(), first + layout_.rowsPerPage);
    const double rowsBottom = layout_.rowsTop + static_cast<double>(last - first) * g_.rowHeight;
    HourLabels(layout_.topAxis + 1);
    for (std::size_t i = first; i < last; ++i) Row(i);
    HourLabels(rowsBottom + 2);
    Legend(rowsBottom + style_.axisBand + 8);
  }

 private:
  // Lines of one pixel fall on pixel centres in the PNG.
  double Crisp(double x) const { return pixels_ ? std::floor(x) + 0.5 : x; }
  double Hairline() const { return pixels_ ? 1.0 : 0.5; }

  void Header(std::size_t page) {
    const double right = style_.width - style_.margin;
    double pageNoteWidth = 0;
    if (g_.pages > 1) {
      const std::string note = "page " + std::to_string(page + 1) + " of " + std::to_string(g_.pages);
      pageNoteWidth = text_.Width(note, style_.subtitleSize) + style_.margin;
      Source(cr_, kGreyInk);
      text_.Draw(note, style_.subtitleSize, right, layout_.titleTop + 2, false, 0, 2);
    }
    Source(cr_, kInk);
    text_.Draw(layout_.title, style_.titleSize, style_.margin, layout_.titleTop, true,
               right - style_.margin - pageNoteWidth);
    if (!layout_.subtitle.empty()) {
      Source(cr_, kGreyInk);
      text_.Draw(layout_.subtitle, style_.subtitleSize, style_.margin, layout_.subtitleTop, false,
                 right - style_.margin);
    }
  }

  void NoNights() {
    const double width = style_.width - 2 * style_.margin;
    const double height = style_.noteHeight - style_.margin;
    cairo_rectangle(cr_, style_.margin, layout_.rowsTop, width, height);
    Source(cr_, ChartSkyColour(ChartSky::Day));
    cairo_fill_preserve(cr_);
    Source(cr_, kGreyInk, 0.4);
    cairo_set_line_width(cr_, Hairline());
    cairo_stroke(cr_);
    const double size = style_.titleSize * 0.8;
    Source(cr_, kGreyInk);
    text_.Draw("No minima", size, style_.margin + width / 2,
               layout_.rowsTop + (height - text_.Height("No minima", size)) / 2, false, 0, 1);
  }

  // The clock hours, 12 14 ... 10 12, centred over their grid lines.
  void HourLabels(double top) {
    Source(cr_, kGreyInk);
    for (int h = 0; h <= 24; h += 2) {
      const std::string label = std::to_string((12 + h) % 24);
      text_.Draw(label, style_.axisSize, g_.X(h), top, h == 12, 0, 1);
    }
  }

  void Band(const std::vector<ChartSpan>& spans, double top, double height, ChartRgb colour) {
    for (const ChartSpan& s : spans) {
      cairo_rectangle(cr_, g_.X(s.begin), top, g_.X(s.end) - g_.X(s.begin), height);
    }
    Source(cr_, colour);
    cairo_fill(cr_);
  }

  void Row(std::size_t index) {
    const NightLayout& night = layout_.nights[index];
    const double top = g_.rowTops[index];
    const double height = g_.rowHeight - style_.rowGap;

    Source(cr_, kInk);
    const double labelHeight = text_.Height(night.label.empty() ? " " : night.label, style_.nightSize);
    text_.Draw(night.label, style_.nightSize, style_.margin, top + (height - labelHeight) / 2, false,
               style_.labelColumn - style_.margin / 2);

    cairo_save(cr_);
    cairo_rectangle(cr_, g_.plotLeft, top, g_.plotWidth, height);
    cairo_clip(cr_);
    Source(cr_, ChartSkyColour(ChartSky::Day));
    cairo_paint(cr_);
    Band(night.civil, top, height, ChartSkyColour(ChartSky::Civil));
    Band(night.nautical, top, height, ChartSkyColour(ChartSky::Nautical));
    Band(night.astronomical, top, height, ChartSkyColour(ChartSky::Astronomical));
    Band(night.dark, top, height, ChartSkyColour(ChartSky::Dark));
    Grid(top, height);
    Band(night.moonUp, top, style_.moonStrip, kMoon);
    for (const PlacedEvent& e : night.events) Event(index, night, e);
    cairo_restore(cr_);

    cairo_rectangle(cr_, Crisp(g_.plotLeft), Crisp(top), std::round(g_.plotWidth) - (pixels_ ? 1 : 0),
                    pixels_ ? std::round(height) - 1 : height);
    Source(cr_, kInk, 0.35);
    cairo_set_line_width(cr_, Hairline());
    cairo_stroke(cr_);
  }

  // A thin line each hour, midnight stronger; grey shows on day and night.
  void Grid(double top, double height) {
    for (int h = 1; h < 24; ++h) {
      const bool midnight = h == 12;
      const double x = Crisp(g_.X(h));
      cairo_move_to(cr_, x, top);
      cairo_line_to(cr_, x, top + height);
      cairo_set_line_width(cr_, midnight ? 2 * Hairline() : Hairline());
      cairo_set_source_rgba(cr_, 0.55, 0.58, 0.64, midnight ? 0.95 : 0.45);
      cairo_stroke(cr_);
    }
  }

  void Event(std::size_t index, const NightLayout& night, const PlacedEvent& e) {
    const std::optional<ChartBox> found = g_.bars[index][e.index];
    if (!found) return;
    const ChartBox& box = *found;
    const ChartRgb colour = ChartStarColour(e.colour);
    const double line = Hairline();
    cairo_set_line_width(cr_, line);
    cairo_rectangle(cr_, box.x + line / 2, box.y + line / 2, std::max(0.0, box.width - line),
                    std::max(0.0, box.height - line));
    if (e.primary || e.tick) {
      Source(cr_, colour);
      cairo_fill_preserve(cr_);
      cairo_set_source_rgba(cr_, 0, 0, 0, 0.55);
    } else {
      // A secondary minimum: the star's colour, paler, in its full colour frame.
      Source(cr_, Mix(colour, ChartRgb{255, 255, 255}, 0.55));
      cairo_fill_preserve(cr_);
      Source(cr_, colour);
      cairo_set_line_width(cr_, 1.5 * line);
    }
    cairo_stroke(cr_);
    if (!e.tick && std::isfinite(e.mid) && e.mid > e.begin && e.mid < e.end) {
      const double x = Crisp(g_.X(e.mid));
      cairo_move_to(cr_, x, box.y);
      cairo_line_to(cr_, x, box.y + box.height);
      cairo_set_source_rgba(cr_, 0, 0, 0, 0.75);
      cairo_set_line_width(cr_, line);
      cairo_stroke(cr_);
    }

    if (!e.showLabel) return;
    const double laneHeight = layout_.LaneHeight(night);
    const double laneTop = layout_.LaneTop(night, g_.rowTops[index], e.lane);
    const double x = layout_.LabelX(e);
    const double hoursAtLabel = (x + e.labelWidth / 2 - g_.plotLeft) / g_.plotWidth * 24;
    const ChartSky sky = chart_detail::SkyAt(night, hoursAtLabel);
    Source(cr_, sky == ChartSky::Dark || sky == ChartSky::Astronomical ? kLightInk : kInk);
    const double textHeight = text_.Height(e.label, style_.eventSize);
    text_.Draw(e.label, style_.eventSize, x, laneTop + (laneHeight - textHeight) / 2);
  }

  void Swatch(double x, double y, double width, double height, ChartRgb colour, bool primary) {
    const double line = Hairline();
    cairo_rectangle(cr_, x + line / 2, y + line / 2, width - line, height - line);
    if (primary) {
      Source(cr_, colour);
      cairo_fill_preserve(cr_);
      cairo_set_source_rgba(cr_, 0, 0, 0, 0.55);
      cairo_set_line_width(cr_, line);
    } else {
      Source(cr_, Mix(colour, ChartRgb{255, 255, 255}, 0.55));
      cairo_fill_preserve(cr_);
      Source(cr_, colour);
      cairo_set_line_width(cr_, 1.5 * line);
    }
    cairo_stroke(cr_);
  }

  void Legend(double top) {
    const double size = style_.legendSize;
    const double textHeight = text_.Height("Ag", size);
    const double swatchWidth = size * 1.8;
    const double swatchHeight = size * 0.8;
    std::size_t slot = 0;
    auto place = [&](double& x, double& y) {
      x = style_.margin + static_cast<double>(slot % layout_.legendPerLine) * style_.legendColumn;
      y = top + static_cast<double>(slot / layout_.legendPerLine) * style_.legendLine;
      ++slot;
    };
    const double nameWidth = style_.legendColumn - swatchWidth - size;
    const double nameOffset = swatchWidth + size * 0.5;
    double x = 0;
    double y = 0;
    if (layout_.stars.empty()) {
      Source(cr_, kGreyInk);
      text_.Draw("No minima", size, style_.margin, top);
      return;
    }
    for (std::size_t i = 0; i < layout_.legendShown; ++i) {
      place(x, y);
      Swatch(x, y + (textHeight - swatchHeight) / 2, swatchWidth, swatchHeight, ChartStarColour(i), true);
      Source(cr_, kInk);
      text_.Draw(layout_.stars[i], size, x + nameOffset, y, false, nameWidth);
    }
    if (layout_.legendShown < layout_.stars.size()) {
      place(x, y);
      Source(cr_, kGreyInk);
      // Appended rather than "+" + text: gcc 12 at -O3 warns wrongly of an
      // overlapping copy for the latter.
      std::string more = "+";
      more += std::to_string(layout_.stars.size() - layout_.legendShown);
      more += " more";
      text_.Draw(more, size, x, y, false, style_.legendColumn);
    }
    if (layout_.anySecondary) {
      place(x, y);
      Swatch(x, y + (textHeight - swatchHeight) / 2, swatchWidth, swatchHeight, ChartRgb{150, 150, 150}, false);
      Source(cr_, kGreyInk);
      text_.Draw("II: secondary", size, x + nameOffset, y, false, nameWidth);
    }
  }

  cairo_t* cr_;
  const Layout& layout_;
  const chart_detail::Style& style_;
  const ChartGeometry& g_;
  TextSetter text_;
  bool pixels_;
};

ChartResult Failed(const std::string& why) {
  ChartResult result;
  result.error = why;
  return result;
}

}  // namespace

double ChartGeometry::X(double hoursAfterNoon) const {
  const double hours = std::isnan(hoursAfterNoon) ? 0.0 : std::clamp(hoursAfterNoon, 0.0, 24.0);
  return plotLeft + hours / 24.0 * plotWidth;
}

double ChartGeometry::RowTop(std::size_t night) const {
  return night < rowTops.size() ? rowTops[night] : std::numeric_limits<double>::quiet_NaN();
}

std::size_t ChartGeometry::PageOf(std::size_t night) const {
  return night < rowPages.size() ? rowPages[night] : 0;
}

std::optional<ChartBox> ChartGeometry::BarBox(std::size_t night, std::size_t event) const {
  if (night >= bars.size() || event >= bars[night].size()) return std::nullopt;
  return bars[night][event];
}

ChartGeometry GeometryOf(const ChartInput& input, ChartFormat format) {
  return chart_detail::MakeLayout(input, format).geometry;
}

ChartRgb ChartSkyColour(ChartSky sky) {
  switch (sky) {
    case ChartSky::Day: return {246, 248, 251};
    case ChartSky::Civil: return {201, 219, 240};
    case ChartSky::Nautical: return {140, 172, 214};
    case ChartSky::Astronomical: return {70, 104, 160};
    case ChartSky::Dark: return {22, 33, 62};
  }
  return {246, 248, 251};
}

ChartRgb ChartStarColour(std::size_t order) { return kPalette[order % kChartPaletteSize]; }

std::vector<std::string> ChartStars(const ChartInput& input) {
  return chart_detail::MakeLayout(input, ChartFormat::Svg).stars;
}

ChartResult RenderChart(const ChartInput& input, ChartFormat format) {
  const Layout layout = chart_detail::MakeLayout(input, format);
  const ChartGeometry& g = layout.geometry;
  ChartResult result;
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case ChartFormat::Png:
      if (g.width > kMaxImageSide || g.height > kMaxImageSide) {
        return Failed("the chart of " + std::to_string(input.nights.size()) +
                      " nights is too tall for a PNG image (at most 32767 pixels)");
      }
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(g.width)),
                                           static_cast<int>(std::ceil(g.height)));
      break;
    case ChartFormat::Svg:
      surface = cairo_svg_surface_create_for_stream(AppendTo, &result.bytes, g.width, g.height);
      break;
    case ChartFormat::Pdf:
      surface = cairo_pdf_surface_create_for_stream(AppendTo, &result.bytes, g.width, g.height);
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, layout.title.c_str());
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Dravonelle");
      }
      break;
  }
  cairo_t* cr = cairo_create(surface);
  {
    Painter painter(cr, layout, format == ChartFormat::Png);
    for (std::size_t page = 0; page < g.pages; ++page) {
      if (page > 0) cairo_show_page(cr);
      painter.Page(page);
    }
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    if (format == ChartFormat::Png) {
      cairo_surface_flush(surface);
      status = cairo_surface_write_to_png_stream(surface, AppendTo, &result.bytes);
    } else {
      cairo_surface_finish(surface);
      status = cairo_surface_status(surface);
    }
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    return Failed(std::string("cairo could not draw the chart: ") + cairo_status_to_string(status));
  }
  return result;
}

}  // namespace dravo
