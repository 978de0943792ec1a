/*
 * Draws timings against cycle number, one panel per star, with an optional fitted curve, as PNG,
 * SVG or PDF bytes in memory. RenderOcDiagram makes the cairo surface and decides where each panel
 * goes: stacked in one image, or one to a page in a PDF. OcPainter then paints each panel, first
 * storing its plot rectangle and value ranges, which the axes, curve and points all read through X
 * and Y. Those two must therefore be set before anything is placed in the plot.
 */
#include "chart/oc_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "chart/chart_layout.h"

namespace dravo {
namespace {

using chart_detail::CleanText;
using chart_detail::TextSetter;

// Sizes in the format's units.
struct OcStyle {
  // The defaults serve SVG and PNG; StyleFor replaces them for PDF.
  double width = 1200;
  double panelHeight = 440;  // a panel with its title lines
  double headerHeight = 56;  // the diagram's title
  double left = 96;          // the plot's left edge (room for the O - C labels)
  double right = 32;
  double titleSize = 22;
  double starSize = 17;
  double textSize = 13;
  double pointRadius = 4;
};

OcStyle StyleFor(ChartFormat format) {
  OcStyle s;
  if (format == ChartFormat::Pdf) {  // A4 landscape, points
    s.width = 842;
    // Header and panel together fill the page exactly: 48 + 547 = 595.
    s.panelHeight = 595 - 48;
    s.headerHeight = 48;
    s.left = 72;
    s.right = 28;
    s.titleSize = 16;
    s.starSize = 13;
    s.textSize = 9.5;
    s.pointRadius = 3;
  }
  return s;
}

constexpr double kMaxImageSide = 32767;  // cairo's limit for image surfaces

// Collects cairo's output in the string behind closure. Exceptions end here as status codes
// because the caller is C code.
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

// The polynomial runs in cycles from the panel's origin: with origin 1000, c0 = 2, c1 = 0.01 and
// c2 = 0, cycle 1100 gives 2 + 0.01 * 100 = 3.
double CurveAt(const OcPanel& p, double cycle) {
  const double x = cycle - p.origin;
  return p.c0 + p.c1 * x + p.c2 * x * x;
}

// The ranges a panel shows: every finite point with its bar, zero and the curve.
struct Ranges {
  // These defaults are what a panel without a finite point gets; they keep both spans above zero,
  // as X and Y divide by them.
  double x0 = -1, x1 = 1, y0 = -1, y1 = 1;
};

// The outliers count only when nothing else is there: one far-off timing
// must not squash the others into a line (it is drawn at the edge).
Ranges RangesOf(const OcPanel& p) {
  bool anyKept = false;
  for (const OcPoint& q : p.points) anyKept = anyKept || (!q.outlier && std::isfinite(q.cycle) && std::isfinite(q.minutes));
  // x starts inside out so that the check below can tell when no point was found; y starts at zero
  // so that the zero line is always in view.
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = 0, y1 = 0;
  for (const OcPoint& q : p.points) {
    if (!std::isfinite(q.cycle) || !std::isfinite(q.minutes)) continue;
    x0 = std::min(x0, q.cycle);
    x1 = std::max(x1, q.cycle);
    // Placed after the x range is updated: a left-out timing still widens the cycles shown, but
    // not the minutes.
    if (q.outlier && anyKept) continue;
    const double bar = std::isfinite(q.sigmaMinutes) ? std::fabs(q.sigmaMinutes) : 0.0;
    y0 = std::min(y0, q.minutes - bar);
    y1 = std::max(y1, q.minutes + bar);
  }
  if (!(x0 <= x1)) return {};
  // A single cycle would give a span of zero: a lone point at 500 is shown from 499 to 501.
  if (x1 - x0 < 1) x0 -= 1, x1 += 1;
  if (p.curve) {
    // Nine samples, both ends included, are enough to make room for a smooth curve; Curve clips
    // whatever still passes the edge.
    for (int k = 0; k <= 8; ++k) {
      const double y = CurveAt(p, x0 + (x1 - x0) * k / 8.0);
      if (std::isfinite(y)) y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (y1 - y0 < 1e-3) y0 -= 0.5, y1 += 0.5;
  // The margins keep marks off the frame: cycles 0 to 1000 become -40 to 1040.
  const double padX = (x1 - x0) * 0.04, padY = (y1 - y0) * 0.1;
  return {x0 - padX, x1 + padX, y0 - padY, y1 + padY};
}

// Writes just the decimals the step needs: a step of 0.5 gives one, 0.01 gives two, 20 gives none.
// The small 1e-9 keeps a logarithm that lands slightly above a whole number from adding a digit.
std::string TickText(double value, double step) {
  const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[48];
  // A tick at zero can arrive as negative zero or a tiny remainder; both are written as plain
  // zero, without a minus sign.
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < step * 1e-6 ? 0.0 : value);
  return text;
}

class OcPainter {
 public:
  // The context and the style are borrowed, not copied, so both must outlive the painter.
  OcPainter(cairo_t* cr, const OcStyle& style) : cr_(cr), s_(style), text_(cr) {}

  void Header(const std::string& title, double top) {
    cairo_set_source_rgb(cr_, 0.1, 0.12, 0.17);
    text_.Draw(CleanText(title), s_.titleSize, s_.left / 3, top + 14, true, s_.width - s_.left);
  }

  void Note(const std::string& note, double top) {
    cairo_set_source_rgb(cr_, 0.33, 0.36, 0.42);
    text_.Draw(note, s_.starSize, s_.width / 2, top + 40, false, 0, 1);
  }

  void Panel(const OcPanel& p, double top) {
    cairo_set_source_rgb(cr_, 0.1, 0.12, 0.17);
    text_.Draw(CleanText(p.star.empty() ? "?" : p.star), s_.starSize, s_.left, top + 6, true,
               s_.width - s_.left - s_.right);
    cairo_set_source_rgb(cr_, 0.33, 0.36, 0.42);
    text_.Draw(CleanText(p.caption), s_.textSize, s_.left, top + 8 + s_.starSize * 1.4, false,
               s_.width - s_.left - s_.right);
    // In the default style the box starts 16 + 23.8 + 20.8 = 60.6 below top, under the star's name
    // and the caption. It is 1200 - 96 - 32 = 1072 wide.
    box_ = {s_.left, top + 16 + s_.starSize * 1.4 + s_.textSize * 1.6, s_.width - s_.left - s_.right, 0};
    // What is left of the panel, less room below for the tick labels and the axis title: 440 -
    // 60.6 - 54.6 = 324.8 in the default style.
    box_.height = top + s_.panelHeight - box_.y - s_.textSize * 4.2;
    r_ = RangesOf(p);
    // The order is the stacking: Axes fills the background, so it comes first, and the points come
    // last to lie over the curve.
    Axes();
    Legend(top + 6);
    if (p.curve) Curve(p);
    for (const OcPoint& q : p.points) Point(q);
  }

 private:
  // The marks' meanings, right-aligned on the star's line.
  void Legend(double top) {
    const double size = s_.textSize, r = s_.pointRadius;
    // x walks leftwards from the right margin, so the items are given in reverse: on the page they
    // read I, II, outlier, fitted elements.
    double x = s_.width - s_.right;
    const double y = top + size * 0.7;
    auto item = [&](const char* words, int mark) {
      x -= text_.Width(words, size);
      cairo_set_source_rgb(cr_, 0.33, 0.36, 0.42);
      text_.Draw(words, size, x, y - size * 0.65);
      x -= r * 3;
      Mark(mark, x, y + size * 0.05);
      x -= r * 4;
    };
    item("fitted elements", 3);
    item("outlier, left out", 2);
    item("II", 1);
    item("I", 0);
  }

  // 0 a primary, 1 a secondary, 2 an outlier, 3 a stroke of the curve.
  void Mark(int kind, double x, double y) {
    const double r = s_.pointRadius;
    // The stroke reaches 2r to the left of x, and Legend moves 4r left after each mark, so it
    // stays clear of the next words.
    if (kind == 3) {
      cairo_move_to(cr_, x - r * 2, y);
      cairo_line_to(cr_, x + r, y);
      cairo_set_source_rgb(cr_, 0.17, 0.45, 0.85);
      cairo_set_line_width(cr_, 2);
      cairo_stroke(cr_);
      return;
    }
    if (kind == 2) {
      cairo_set_source_rgb(cr_, 0.85, 0.15, 0.15);
      cairo_set_line_width(cr_, 2);
      cairo_move_to(cr_, x - r * 1.3, y - r * 1.3);
      cairo_line_to(cr_, x + r * 1.3, y + r * 1.3);
      cairo_move_to(cr_, x - r * 1.3, y + r * 1.3);
      cairo_line_to(cr_, x + r * 1.3, y - r * 1.3);
      cairo_stroke(cr_);
      return;
    }
    cairo_set_line_width(cr_, 1.2);
    // Without a new sub-path cairo would join a leftover current point to the circle with a
    // straight line.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * std::numbers::pi);
    // A primary is filled dark and a secondary white; both get the same dark outline, for which
    // the fill keeps the path.
    const double fill = kind == 1 ? 1.0 : 0.1;
    cairo_set_source_rgb(cr_, fill, kind == 1 ? 1.0 : 0.12, kind == 1 ? 1.0 : 0.17);
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 0.1, 0.12, 0.17);
    cairo_stroke(cr_);
  }

  // Depends on RangesOf never returning an empty span.
  double X(double cycle) const { return box_.x + (cycle - r_.x0) / (r_.x1 - r_.x0) * box_.width; }
  // Counts down from the upper limit, because cairo's y grows downwards: with a range of -5 to 5
  // in a box at 60.6, 324.8 high, zero falls at 60.6 + 162.4 = 223.
  double Y(double minutes) const { return box_.y + (r_.y1 - minutes) / (r_.y1 - r_.y0) * box_.height; }

  void Axes() {
    cairo_rectangle(cr_, box_.x, box_.y, box_.width, box_.height);
    cairo_set_source_rgb(cr_, 0.97, 0.975, 0.985);
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 0.45, 0.48, 0.54);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
    const std::vector<double> xs = NiceTicks(r_.x0, r_.x1, 8), ys = NiceTicks(r_.y0, r_.y1, 6);
    cairo_set_line_width(cr_, 0.5);
    for (double x : xs) Line(X(x), box_.y, X(x), box_.y + box_.height, 0.82);
    for (double y : ys) Line(box_.x, Y(y), box_.x + box_.width, Y(y), 0.82);
    const double dash = 4;
    cairo_set_dash(cr_, &dash, 1, 0);
    cairo_set_line_width(cr_, 1);
    Line(box_.x, Y(0), box_.x + box_.width, Y(0), 0.5);
    // The dash stays in the context until it is cleared, and would otherwise break up the strokes
    // drawn later.
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_set_source_rgb(cr_, 0.33, 0.36, 0.42);
    // TickText needs the spacing to choose its decimals; with fewer than two ticks there is none,
    // and 1 stands in.
    const double step = xs.size() > 1 ? xs[1] - xs[0] : 1, ystep = ys.size() > 1 ? ys[1] - ys[0] : 1;
    for (double x : xs) text_.Draw(TickText(x, step), s_.textSize, X(x), box_.y + box_.height + 4, false, 0, 1);
    for (double y : ys) {
      text_.Draw(TickText(y, ystep), s_.textSize, box_.x - 6, Y(y) - s_.textSize * 0.65, false, 0, 2);
    }
    text_.Draw("cycle E of the current elements", s_.textSize, box_.x + box_.width / 2,
               box_.y + box_.height + s_.textSize * 1.8, false, 0, 1);
    // The rotation turns the axis title to read upwards. Save and restore confine it, or
    // everything drawn afterwards would be turned too.
    cairo_save(cr_);
    cairo_translate(cr_, s_.left / 3 - s_.textSize, box_.y + box_.height / 2);
    cairo_rotate(cr_, -std::numbers::pi / 2);
    text_.Draw("O \xE2\x88\x92 C (minutes)", s_.textSize, 0, 0, false, 0, 1);
    cairo_restore(cr_);
  }

  // Sets only the colour; width and dash are whatever the caller left in the context.
  void Line(double x0, double y0, double x1, double y1, double grey) {
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_set_source_rgb(cr_, grey, grey, grey + 0.03);
    cairo_stroke(cr_);
  }

  void Curve(const OcPanel& p) {
    // The clip keeps the curve inside the plot and is undone by the restore below, so that labels
    // outside the box can still be drawn.
    cairo_save(cr_);
    cairo_rectangle(cr_, box_.x, box_.y, box_.width, box_.height);
    cairo_clip(cr_);
    bool started = false;
    for (int k = 0; k <= 200; ++k) {
      const double cycle = r_.x0 + (r_.x1 - r_.x0) * k / 200.0;
      const double y = CurveAt(p, cycle);
      // A value that is not finite is skipped, and the line runs straight on to the next good one.
      if (!std::isfinite(y)) continue;
      if (started) {
        cairo_line_to(cr_, X(cycle), Y(y));
      } else {
        cairo_move_to(cr_, X(cycle), Y(y));
        started = true;
      }
    }
    cairo_set_source_rgb(cr_, 0.17, 0.45, 0.85);
    cairo_set_line_width(cr_, 2);
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  void Point(const OcPoint& q) {
    if (!std::isfinite(q.cycle) || !std::isfinite(q.minutes)) return;
    const double x = X(q.cycle), r = s_.pointRadius;
    // Outliers may lie outside the range, so they are held 2r inside the edges. Kept points need
    // no clamp, since RangesOf made room for them and their bars.
    const double y = q.outlier ? std::clamp(Y(q.minutes), box_.y + 2 * r, box_.y + box_.height - 2 * r) : Y(q.minutes);
    cairo_set_line_width(cr_, 1.2);
    if (q.sigmaMinutes > 0 && std::isfinite(q.sigmaMinutes) && !q.outlier) {
      cairo_set_source_rgb(cr_, 0.35, 0.38, 0.44);
      cairo_move_to(cr_, x, Y(q.minutes - q.sigmaMinutes));
      cairo_line_to(cr_, x, Y(q.minutes + q.sigmaMinutes));
      cairo_stroke(cr_);
    }
    Mark(q.outlier ? 2 : q.secondary ? 1 : 0, x, y);
    // The exact comparison works because std::clamp returns a value within its limits unchanged.
    // In a plot from -5 to 5, an outlier of 40 sits near the top edge with "40 min" beside it.
    if (q.outlier && y != Y(q.minutes)) {  // beyond the plot: its value beside it
      cairo_set_source_rgb(cr_, 0.85, 0.15, 0.15);
      text_.Draw(TickText(q.minutes, 1) + " min", s_.textSize, x + r * 2, y - s_.textSize * 0.65);
    }
  }

  cairo_t* cr_;
  const OcStyle& s_;
  TextSetter text_;
  // Both are set anew by Panel for each star and mean nothing before its first call.
  ChartBox box_;
  Ranges r_;
};

ChartResult Failed(const std::string& why) {
  ChartResult result;
  result.error = why;
  return result;
}

}  // namespace

// Returns multiples of 1, 2 or 5 times a power of ten, with a step no smaller than the range
// divided by count, so about count ticks at most. For -40 to 1040 and count 8 the rough step is
// 135, the power 100 and the step 200, giving 0, 200 and so on to 1000. A range that is empty,
// reversed or not finite gives no ticks.
std::vector<double> NiceTicks(double low, double high, int count) {
  std::vector<double> ticks;
  if (!(high > low) || !std::isfinite(high - low) || count < 1) return ticks;
  const double rough = (high - low) / count;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= rough) break;
  }
  // Each tick is a multiple rather than a running sum, so rounding errors do not add up, and the
  // small slack keeps a last tick that falls on the limit. The cap of 100 also ends the loop where
  // k is so large that adding 1 no longer changes it.
  for (double k = std::ceil(low / step); k * step <= high + step * 1e-9 && ticks.size() < 100; k += 1) {
    ticks.push_back(k * step);
  }
  return ticks;
}

ChartResult RenderOcDiagram(const OcDiagramInput& input, ChartFormat format) {
  const OcStyle style = StyleFor(format);
  // At least one panel, so that an empty input still gets its title and the note.
  const std::size_t panels = std::max<std::size_t>(1, input.panels.size());
  const bool pdf = format == ChartFormat::Pdf;
  const double height = pdf ? 595 : style.headerHeight + static_cast<double>(panels) * style.panelHeight;
  // Checked before any surface is made. With a header of 56 and panels of 440, 74 stars give 32616
  // pixels and fit; 75 give 33056 and do not.
  if (format == ChartFormat::Png && height > kMaxImageSide) {
    return Failed("the diagram of " + std::to_string(input.panels.size()) +
                  " stars is too tall for a PNG image (at most 32767 pixels)");
  }
  ChartResult result;
  cairo_surface_t* surface =
      format == ChartFormat::Png ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(style.width),
                                                              static_cast<int>(std::ceil(height)))
      : format == ChartFormat::Svg ? cairo_svg_surface_create_for_stream(AppendTo, &result.bytes, style.width, height)
                                   : cairo_pdf_surface_create_for_stream(AppendTo, &result.bytes, style.width, height);
  cairo_t* cr = cairo_create(surface);
  {
    // The block ends the painter, which uses cr, before cr is destroyed.
    OcPainter painter(cr, style);
    for (std::size_t k = 0; k < panels; ++k) {
      // Every PDF page starts blank and needs its own white ground and title; a stacked image is
      // painted once, since doing it again would wipe out the panels above.
      if (k == 0 || pdf) {
        if (k > 0) cairo_show_page(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        painter.Header(input.title, 0);
      }
      // Stacked panels move down by one height each, so the third starts at 56 + 2 * 440 = 936; on
      // PDF pages each starts right below the header.
      const double top = style.headerHeight + (pdf ? 0.0 : static_cast<double>(k) * style.panelHeight);
      if (input.panels.empty()) {
        painter.Note("No timings", top);
      } else {
        painter.Panel(input.panels[k], top);
      }
    }
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    if (format == ChartFormat::Png) {
      cairo_surface_flush(surface);
      status = cairo_surface_write_to_png_stream(surface, AppendTo, &result.bytes);
    } else {
      // Only finishing completes the SVG or PDF stream, so write errors are looked for after it.
      cairo_surface_finish(surface);
      status = cairo_surface_status(surface);
    }
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // Partly written bytes stay behind in result and are not returned.
    return Failed(std::string("cairo could not draw the diagram: ") + cairo_status_to_string(status));
  }
  return result;
}

}  // namespace dravo
