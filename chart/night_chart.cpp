/*
 * Turns a laid-out chart of nights into finished PNG, SVG or PDF bytes held in memory. MakeLayout
 * fixes every position once, PaintPage draws a page from that layout, and cairo hands its output
 * to AppendTo, which collects it in a string. GeometryOf runs the same layout without drawing, so
 * its boxes agree with the rendered chart. Cairo keeps the first error in its context or surface,
 * so the status is read after the drawing rather than after each call.
 */
#include "chart/night_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Cairo calls this from C code, which an exception must not cross, so a failed append becomes a
// status that cairo keeps and reports later.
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

// Starts from a fresh result, so bytes and images already written are dropped and a failure
// carries only its error.
ChartResult Failed(cairo_status_t status) {
  ChartResult result;
  result.error = std::string("cairo could not draw the chart: ") + cairo_status_to_string(status);
  return result;
}

// One PNG image of a page.
cairo_status_t PngPage(const Layout& layout, std::size_t page, std::string& bytes) {
  const ChartGeometry& g = layout.geometry;
  // Sizes are rounded up so that no fraction of a unit is cut off: a page 700.2 high gets 701
  // pixel rows.
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(g.width)), static_cast<int>(std::ceil(g.pageHeights[page])));
  cairo_t* cr = cairo_create(surface);
  chart_detail::PaintPage(cr, layout, true, page);
  // Read before the context goes away. It also covers a failed surface creation: cairo then
  // returns a surface in an error state, not null, and the context made from it takes over the
  // error.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    status = cairo_surface_write_to_png_stream(surface, AppendTo, &bytes);
  }
  // The context held a reference of its own, so the surface outlived it and is released here on
  // success and failure alike.
  cairo_surface_destroy(surface);
  return status;
}

// Invisible boxes over the bars that have identifiers, for links into the
// SVG; put before its closing tag.
void AddBarAnchors(const Layout& layout, std::string& svg) {
  std::string anchors;
  for (std::size_t i = 0; i < layout.nights.size(); ++i) {
    for (const chart_detail::PlacedEvent& e : layout.nights[i].events) {
      // The box is looked up by the event's own index, not by its place in this list. Events
      // without a box or an id get no anchor.
      const std::optional<ChartBox> box = layout.geometry.BarBox(i, e.index);
      if (e.id.empty() || !box) continue;
      char text[256];
      std::snprintf(text, sizeof text,
                    "<rect id=\"%s\" class=\"bar\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
                    "fill=\"none\" stroke=\"none\"/>\n",
                    e.id.c_str(), box->x, box->y, box->width, box->height);
      anchors += text;
    }
  }
  // The last closing tag is the chart's own, so the group ends up on top of everything drawn.
  // Without anchors the SVG stays as cairo wrote it.
  const auto end = svg.rfind("</svg>");
  if (end != std::string::npos && !anchors.empty()) svg.insert(end, "<g class=\"bars\">\n" + anchors + "</g>\n");
}

}  // namespace

// With plotLeft 100, plotWidth 1200 and hours 24, a time of 6 gives 100 + 6 / 24 * 1200 = 400. NaN
// is caught first because std::clamp would pass it through, and the fallback span of 24 avoids a
// division by zero.
double ChartGeometry::X(double hoursAfterNoon) const {
  const double span = hours > 0 ? hours : 24.0;
  const double h = std::isnan(hoursAfterNoon) ? 0.0 : std::clamp(hoursAfterNoon, 0.0, span);
  return plotLeft + h / span * plotWidth;
}

double ChartGeometry::RowTop(std::size_t night) const {
  return night < rowTops.size() ? rowTops[night] : std::numeric_limits<double>::quiet_NaN();
}

double ChartGeometry::RowHeight(std::size_t night) const {
  return night < rowHeights.size() ? rowHeights[night] : std::numeric_limits<double>::quiet_NaN();
}

// An index out of range gives 0, the same as a night on the first page; RowTop's NaN is what tells
// the two apart.
std::size_t ChartGeometry::PageOf(std::size_t night) const {
  return night < rowPages.size() ? rowPages[night] : 0;
}

std::optional<ChartBox> ChartGeometry::BarBox(std::size_t night, std::size_t event) const {
  if (night >= bars.size() || event >= bars[night].size()) return std::nullopt;
  return bars[night][event];
}

std::optional<ChartBox> ChartGeometry::LabelBox(std::size_t night, std::size_t event) const {
  if (night >= labels.size() || event >= labels[night].size()) return std::nullopt;
  return labels[night][event];
}

// Does the whole layout on each call, so keep the result when asking for many boxes.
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
  // Reached only by a value outside the enum, which is shown as day.
  return {246, 248, 251};
}

// Orange and sky blue of the Okabe-Ito set: apart in hue and in lightness
// for every common colour vision, and both bright on the night's dark blue.
ChartRgb ChartMinimumColour(bool primary) { return primary ? ChartRgb{230, 159, 0} : ChartRgb{86, 180, 233}; }

ChartResult RenderChart(const ChartInput& input, ChartFormat format) {
  const Layout layout = chart_detail::MakeLayout(input, format);
  const ChartGeometry& g = layout.geometry;
  ChartResult result;
  if (format == ChartFormat::Png) {
    for (std::size_t page = 0; page < g.pages; ++page) {
      // The reference is used only within this pass, before the next emplace_back can move the
      // strings.
      std::string& bytes = page == 0 ? result.bytes : result.morePngs.emplace_back();
      const cairo_status_t status = PngPage(layout, page, bytes);
      if (status != CAIRO_STATUS_SUCCESS) return Failed(status);
    }
    return result;
  }
  cairo_surface_t* surface = nullptr;
  if (format == ChartFormat::Svg) {
    surface = cairo_svg_surface_create_for_stream(AppendTo, &result.bytes, g.width, g.height);
  } else {
    // From here cairo holds the address of result.bytes, so result must stay in place until the
    // surface is finished.
    surface = cairo_pdf_surface_create_for_stream(AppendTo, &result.bytes, g.width, g.pageHeights[0]);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, layout.title.c_str());
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Dravonelle");
    }
  }
  cairo_t* cr = cairo_create(surface);
  for (std::size_t page = 0; page < g.pages; ++page) {
    // The new size must come after the finished page is shown and before anything is drawn on the
    // next. The SVG is a single page and never gets here with a PDF-only call.
    if (page > 0) {
      cairo_show_page(cr);
      cairo_pdf_surface_set_size(surface, g.width, g.pageHeights[page]);
    }
    chart_detail::PaintPage(cr, layout, false, page);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    // Finishing writes the rest of the document through AppendTo, so a failed write may show up
    // only in the surface's status afterwards.
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return Failed(status);
  // Has to wait for the finish above, since the closing tag it looks for is written only then.
  if (format == ChartFormat::Svg) AddBarAnchors(layout, result.bytes);
  return result;
}

}  // namespace dravo
