// Painting one page of the chart: the header, the rows with their sky, the
// Moon, the clock's hours and the minima, and the key.

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/chart_draw.h"
#include "chart/chart_layout.h"

namespace dravo::chart_detail {

// Paints one page of a finished layout on a cairo context, from back to front. PaintPage makes a
// Painter for the call; its Page method whitens the surface, draws the header and then either the
// empty-chart box or that page's rows between two lines of hour labels, with the key last. A row
// lays down its sky, grid, window shading, Moon and clock changes before its events, so the later
// layers cover the earlier ones. Places come ready from the layout and its geometry. The steps
// share the cairo context, so clips and dashes are undone before the next step draws.
void DrawBar(cairo_t* cr, double x0, double y, double x1, double height, ChartRgb colour, double ox0,
             double ox1, double line) {
  const double width = std::max(0.0, x1 - x0);
  // ox0 alone decides: when it is NaN the whole bar is solid and ox1 is not looked at.
  const bool all = !std::isfinite(ox0);
  // The hollow part: a frame in the colour, hatched.
  cairo_save(cr);
  cairo_rectangle(cr, x0, y, width, height);
  cairo_clip(cr);
  Source(cr, colour, 0.22);
  cairo_paint(cr);
  Source(cr, colour, 0.9);
  cairo_set_line_width(cr, line);
  // Each stripe climbs to the right by the bar's height, so the first starts one height before x0
  // to cover the left corner; the clip cuts what sticks out. At height 10 the stripes are 6 apart,
  // and the floor of 2 keeps the loop moving on very flat bars.
  for (double x = x0 - height; x < x1; x += std::max(2.0, height * 0.6)) {
    cairo_move_to(cr, x, y + height);
    cairo_line_to(cr, x + height, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  // The observable part: solid.
  const double s0 = all ? x0 : std::clamp(ox0, x0, x1);
  // Cuts the observable span to the bar: a bar from 100 to 140 with a span from 90 to 120 is solid
  // from 100 to 120. A span wholly outside collapses onto one edge and is skipped by the test
  // below.
  const double s1 = all ? x1 : std::clamp(ox1, x0, x1);
  if (s1 > s0) {
    cairo_rectangle(cr, s0, y, s1 - s0, height);
    Source(cr, colour);
    cairo_fill(cr);
  }
  // Inset by half the line, so that the stroke's outer edge lies on the bar's edge and the frame
  // does not make the bar larger.
  cairo_rectangle(cr, x0 + line / 2, y + line / 2, std::max(0.0, width - line), std::max(0.0, height - line));
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

// Strokes one path twice, wide in light ink and then narrow in dark, so the line shows on day and
// night sky alike. A dash set by the caller applies to both strokes, and the caller must clear it.
void HaloLine(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  Source(cr, kLightInk);
  cairo_set_line_width(cr, width * 2.6);
  cairo_stroke_preserve(cr);
  Source(cr, kInk);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// An empty or reversed span draws nothing, which covers a window edge at or beyond the row's own
// edge. The grey is translucent, so the sky stays readable below it, and the hatch falls to the
// right where a bar's hatch rises.
void OutsideWindow(cairo_t* cr, double x0, double top, double x1, double height, double step) {
  if (x1 <= x0) return;
  cairo_save(cr);
  cairo_rectangle(cr, x0, top, x1 - x0, height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.35);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_set_line_width(cr, step / 4);
  for (double x = x0 - height; x < x1; x += step) {
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x + height, top + height);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// Keeps references into the layout and borrows the context, so neither may go away before the
// painter does.
class Painter {
 public:
  Painter(cairo_t* cr, const Layout& layout, bool pixels)
      : cr_(cr), layout_(layout), style_(layout.style), g_(layout.geometry), text_(cr), pixels_(pixels) {}

  void Page(std::size_t page) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    Header(page);
    // Must return before pageFirst is read, since there are no rows to look up. The hour labels
    // and the key are left out too.
    if (layout_.nights.empty()) {
      NoNights();
      return;
    }
    const std::size_t first = layout_.pageFirst[page];
    // A page ends where the next begins, and the last one at the final night: with pageFirst {0,
    // 12} and 20 nights, page 0 has rows 0 to 11 and page 1 has rows 12 to 19.
    const std::size_t last = page + 1 < layout_.pageFirst.size() ? layout_.pageFirst[page + 1] : layout_.nights.size();
    const double rowsBottom = layout_.RowsBottom(page);
    HourLabels(layout_.topAxis + 1);
    for (std::size_t i = first; i < last; ++i) Row(i);
    HourLabels(rowsBottom + 2);
    PaintKey(cr_, layout_, text_, pixels_, rowsBottom + style_.axisBand + 8);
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
      // Measured before the title is drawn, because the title gives up this width. With width 600,
      // margin 30 and a note 50 wide, the title may take 570 - 30 - 80 = 460 and ends at 490, 30
      // short of the note.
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
    // Draw centres across only, so the vertical centring is worked out here from the text's
    // height.
    text_.Draw("No minima", size, style_.margin + width / 2,
               layout_.rowsTop + (height - text_.Height("No minima", size)) / 2, false, 0, 1);
  }

  // The clock hours of a night without a change, 12 14 ... 10 12.
  void HourLabels(double top) {
    Source(cr_, kGreyInk);
    for (int h = 0; h <= 24; h += 2) {
      // The axis runs from noon to noon: h = 0 and h = 24 both read 12, and h = 12 reads 0 and is
      // the bold one.
      const std::string label = std::to_string((12 + h) % 24);
      text_.Draw(label, style_.axisSize, g_.X(h), top, h == 12, 0, 1);
    }
  }

  // Collects the spans in one path and fills it once; without spans the path is empty and nothing
  // is painted.
  void Band(const std::vector<ChartSpan>& spans, double top, double height, ChartRgb colour) {
    for (const ChartSpan& s : spans) {
      cairo_rectangle(cr_, g_.X(s.begin), top, g_.X(s.end) - g_.X(s.begin), height);
    }
    Source(cr_, colour);
    cairo_fill(cr_);
  }

  // The Moon: its band as high as the Moon is, in the shade of its phase.
  void Moon(const NightLayout& night, double top) {
    const ChartRgb colour = MoonColour(night.moonFraction);
    // One point gives no outline, so without a usable curve the Moon gets a plain band of full
    // height.
    if (night.moonAltitude.size() < 2) {
      Band(night.moonUp, top, style_.moonBand, colour);
      return;
    }
    // The least thickness, so that a Moon on the horizon still shows.
    const double low = pixels_ ? 1.5 : 1.0;
    for (const ChartSpan& span : night.moonUp) {
      cairo_move_to(cr_, g_.X(span.begin), top);
      for (const ChartPoint& p : night.moonAltitude) {
        if (p.hours < span.begin || p.hours > span.end) continue;
        // Grows evenly up to 60 degrees and stays full above: with a band of 10 and low = 1, 30
        // degrees gives 1 + 9 * 0.5 = 5.5. The min below matters when the band itself is thinner
        // than low.
        const double h = low + (style_.moonBand - low) * std::clamp(p.value, 0.0, 60.0) / 60.0;
        cairo_line_to(cr_, g_.X(p.hours), top + std::min(style_.moonBand, h));
      }
      cairo_line_to(cr_, g_.X(span.end), top + low);
      cairo_line_to(cr_, g_.X(span.end), top);
      cairo_close_path(cr_);
    }
    Source(cr_, colour);
    cairo_fill(cr_);
  }

  void Labels(const NightLayout& night, double top, double height) {
    const double block = static_cast<double>(night.lines.size()) * layout_.nightLine;
    // Centres the block in the row. A block taller than the row starts at the row's top and runs
    // on below it.
    double y = top + std::max(0.0, height - block) / 2;
    for (std::size_t k = 0; k < night.lines.size(); ++k) {
      Source(cr_, k == 0 ? kInk : kGreyInk);
      text_.Draw(night.lines[k], k == 0 ? style_.nightSize : style_.nightSize * 0.9, style_.margin, y, false,
                 style_.labelColumn - style_.margin / 2);
      y += layout_.nightLine;
    }
  }

  void Row(std::size_t index) {
    const NightLayout& night = layout_.nights[index];
    const double top = g_.rowTops[index];
    const double height = g_.rowHeights[index] - style_.rowGap;
    // Drawn before the clip is set, because the label column lies outside the plot.
    Labels(night, top, height);
    const double right = g_.X(night.length);
    cairo_save(cr_);
    cairo_rectangle(cr_, g_.plotLeft, top, right - g_.plotLeft, height);
    cairo_clip(cr_);
    Source(cr_, ChartSkyColour(ChartSky::Day));
    cairo_paint(cr_);
    // From the lightest band to the darkest, so where bands overlap the darkest is seen, which is
    // also what SkyAt reports for the label colours.
    Band(night.civil, top, height, ChartSkyColour(ChartSky::Civil));
    Band(night.nautical, top, height, ChartSkyColour(ChartSky::Nautical));
    Band(night.astronomical, top, height, ChartSkyColour(ChartSky::Astronomical));
    Band(night.dark, top, height, ChartSkyColour(ChartSky::Dark));
    Grid(night, top, height);
    const double step = pixels_ ? 8 : 5;
    if (std::isfinite(night.windowStart)) OutsideWindow(cr_, g_.plotLeft, top, g_.X(night.windowStart), height, step);
    if (std::isfinite(night.windowEnd)) OutsideWindow(cr_, g_.X(night.windowEnd), top, right, height, step);
    // After the window shading, so the Moon is not greyed outside the window.
    Moon(night, top);
    for (const ChartClockChange& change : night.clockChanges) {
      cairo_move_to(cr_, Crisp(g_.X(change.at)), top);
      cairo_line_to(cr_, Crisp(g_.X(change.at)), top + height);
      Source(cr_, kClockInk);
      cairo_set_line_width(cr_, 2.5 * Hairline());
      cairo_stroke(cr_);
    }
    for (const PlacedEvent& e : night.events) Event(index, night, e);
    // Lifts the clip before the frame is drawn; its stroke straddles the row's edge and would lose
    // its outer half.
    cairo_restore(cr_);

    // In pixels the frame is one short each way, so both borders stay inside the row: from 100
    // with width 240 it runs from 100.5 to 339.5, filling pixel columns 100 and 339.
    cairo_rectangle(cr_, Crisp(g_.plotLeft), Crisp(top), std::round(right - g_.plotLeft) - (pixels_ ? 1 : 0),
                    pixels_ ? std::round(height) - 1 : height);
    Source(cr_, kInk, 0.35);
    cairo_set_line_width(cr_, Hairline());
    cairo_stroke(cr_);
  }

  // A thin line each clock hour, midnight stronger; grey shows on day and
  // night. On the night the clocks change the lines follow the clock.
  void Grid(const NightLayout& night, double top, double height) {
    for (const ChartPoint& hour : ClockHours(night)) {
      // The row's frame already marks both ends.
      if (hour.hours <= 0 || hour.hours >= night.length) continue;
      // Goes by the clock's value, not by the place at 12 hours, so the strong line moves with a
      // clock change.
      const bool midnight = hour.value == 0;
      const double x = Crisp(g_.X(hour.hours));
      cairo_move_to(cr_, x, top);
      cairo_line_to(cr_, x, top + height);
      cairo_set_line_width(cr_, midnight ? 2 * Hairline() : Hairline());
      cairo_set_source_rgba(cr_, 0.55, 0.58, 0.64, midnight ? 0.95 : 0.45);
      cairo_stroke(cr_);
      if (!night.clockChanges.empty() && static_cast<int>(hour.value) % 2 == 0) {
        // The clock's own hours inside the row, under the Moon's band.
        cairo_set_source_rgba(cr_, 0.55, 0.58, 0.64, 1);
        text_.Draw(std::to_string(static_cast<int>(hour.value)), style_.axisSize * 0.75, x + 1,
                   top + style_.moonBand, false, 0, 0);
      }
    }
  }

  void Curve(std::size_t index, const PlacedEvent& e, double barX0, double barX1) {
    if (!layout_.curves || e.curve.size() < 2) return;
    const double top = layout_.LaneTop(index, e.lane) + 1;
    const double height = style_.curveHeight - 2;
    // 90 degrees is at the top and 0 at the bottom, with anything beyond held at the edge: for top
    // 100 and height 18, 45 degrees falls at 109.
    auto y = [&](double degrees) { return top + height * (1 - std::clamp(degrees, 0.0, 90.0) / 90.0); };
    if (std::isfinite(layout_.minAltitude)) {
      const double dash[] = {1.5, 1.5};
      cairo_set_dash(cr_, dash, 2, 0);
      HaloLine(cr_, barX0, y(layout_.minAltitude), barX1, y(layout_.minAltitude), 0.6 * Hairline());
      // The dash stays on the context until cleared, and would break up the curve below.
      cairo_set_dash(cr_, nullptr, 0, 0);
    }
    for (std::size_t k = 0; k < e.curve.size(); ++k) {
      const double x = g_.X(e.curve[k].hours);
      if (k == 0) cairo_move_to(cr_, x, y(e.curve[k].value));
      else cairo_line_to(cr_, x, y(e.curve[k].value));
    }
    Source(cr_, kLightInk);
    cairo_set_line_width(cr_, 3 * Hairline());
    cairo_stroke_preserve(cr_);
    Source(cr_, ChartMinimumColour(e.primary));
    cairo_set_line_width(cr_, 1.5 * Hairline());
    cairo_stroke(cr_);
  }

  void Event(std::size_t index, const NightLayout& night, const PlacedEvent& e) {
    // Events are found by their index in the input, not by their place in night.events; one
    // without a box is not drawn.
    const std::optional<ChartBox> found = g_.BarBox(index, e.index);
    if (!found) return;
    const ChartBox& box = *found;
    const ChartRgb colour = ChartMinimumColour(e.primary);
    const double line = Hairline();
    const double middle = box.y + box.height / 2;
    // Drawn before the bar, which then covers its middle. A finite begin is taken to mean that the
    // end is finite too.
    if (std::isfinite(e.baselineBegin)) {
      const double dash[] = {3 * line, 2 * line};
      cairo_set_dash(cr_, dash, 2, 0);
      HaloLine(cr_, g_.X(e.baselineBegin), middle, g_.X(e.baselineEnd), middle, line);
      cairo_set_dash(cr_, nullptr, 0, 0);
    }
    if (e.planned) {
      // A light plate two lines larger on each side: it leaves a rim around the bar and shows
      // through its translucent hollow part.
      cairo_rectangle(cr_, box.x - 2 * line, box.y - 2 * line, box.width + 4 * line, box.height + 4 * line);
      Source(cr_, kLightInk);
      cairo_fill(cr_);
    }
    // A tick passes NaN, so it is drawn solid whatever its observable times say.
    DrawBar(cr_, box.x, box.y, box.x + box.width, box.height, colour,
            e.tick ? kNoTime : (std::isfinite(e.observableBegin) ? g_.X(e.observableBegin) : kNoTime),
            e.tick ? kNoTime : (std::isfinite(e.observableEnd) ? g_.X(e.observableEnd) : kNoTime), line);
    // Strictly inside, since a mark on either end would merge with the bar's frame.
    if (!e.tick && std::isfinite(e.mid) && e.mid > e.begin && e.mid < e.end) {
      const double x = Crisp(g_.X(e.mid));
      cairo_move_to(cr_, x, box.y);
      cairo_line_to(cr_, x, box.y + box.height);
      cairo_set_source_rgba(cr_, 0, 0, 0, 0.8);
      cairo_set_line_width(cr_, line);
      cairo_stroke(cr_);
    }
    if (std::isfinite(e.sigma)) {
      const double x0 = g_.X(e.mid - e.sigma);
      const double x1 = g_.X(e.mid + e.sigma);
      // Caps reach 0.8 of the bar's height from its middle, 0.3 past its edges, so they stay
      // visible where the whisker ends within the bar.
      const double cap = box.height * 0.8;
      HaloLine(cr_, x0, middle, x1, middle, line);
      HaloLine(cr_, x0, middle - cap, x0, middle + cap, line);
      HaloLine(cr_, x1, middle - cap, x1, middle + cap, line);
    }
    Curve(index, e, box.x, box.x + box.width);
    // Dereferenced without a test: the geometry must hold a label box for each event that has a
    // bar box.
    const ChartBox label = *g_.LabelBox(index, e.index);
    const bool overBar = label.x < box.x + box.width && label.x + label.width > box.x;
    auto dark = [&](double x) {
      // Turns x back into hours: with plotLeft 100, plotWidth 480 and 24 hours, x = 340 is 12.
      const ChartSky sky = SkyAt(night, (x - g_.plotLeft) / g_.plotWidth * g_.hours);
      return sky == ChartSky::Dark || sky == ChartSky::Astronomical;
    };
    const bool left = dark(label.x);
    const bool right = dark(label.x + label.width);
    // Only the label's two ends are sampled. If they differ, neither ink would read along the
    // whole label.
    if (overBar || left != right) {
      // Over its own bar, or across the edge of the dark: on a plate.
      cairo_rectangle(cr_, label.x - 1, label.y, label.width + 2, label.height);
      Source(cr_, ChartSkyColour(ChartSky::Day), 0.85);
      cairo_fill(cr_);
    }
    Source(cr_, !overBar && left && right ? kLightInk : kInk);
    // The spare unit keeps a label that just fits from being ellipsized when Set truncates the
    // width to whole pango units.
    text_.Draw(e.label, style_.eventSize, label.x, label.y, false, label.width + 1);
  }

  cairo_t* cr_;
  const Layout& layout_;
  const Style& style_;
  const ChartGeometry& g_;
  TextSetter text_;
  bool pixels_;
};

}  // namespace

void PaintPage(cairo_t* cr, const Layout& layout, bool pixels, std::size_t page) {
  Painter painter(cr, layout, pixels);
  painter.Page(page);
}

}  // namespace dravo::chart_detail
