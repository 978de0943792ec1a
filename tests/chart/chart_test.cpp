// The chart of the nights: the PNG is decoded and its pixels read back at
// the places the geometry names, so what is drawn is checked, not how.
#include "tests/chart/chart_test_support.h"

namespace dravo {
namespace {

using namespace chart_test;

// Pixel positions come from GeometryOf, called with the same input and format as RenderChart, so a
// disagreement between layout and drawing shows up as a wrong colour at a named place.
TEST(ChartPng, PixelsShowTheSkyTheBarsAndTheMoonWhereTheGeometrySays) {
  const ChartInput input = TwoNights();
  const ChartResult png = RenderChart(input, ChartFormat::Png);
  ASSERT_TRUE(png.ok()) << png.error;
  const Image image(png.bytes);
  ASSERT_TRUE(image.ok());
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_EQ(image.width(), 1200);
  EXPECT_EQ(image.height(), static_cast<int>(g.height));
  // Fatal on purpose: the checks below read rows 0 and 1.
  ASSERT_EQ(g.rowTops.size(), 2u);
  EXPECT_GE(g.RowTop(1), g.RowTop(0) + g.RowHeight(0));

  // The sky of the first night, sampled near the bottom of its row, off the
  // grid lines and clear of the bars and their labels.
  const struct {
    // Hours count from noon, so 13.5 is 01:30. The spans from Night() nest (civil 3 to 21, down to
    // dark 6 to 18), and the half hours fall between their edges: 3.5 is past 3 but before 4,
    // hence civil.
    double hours;
    ChartSky sky;
  } skies[] = {
      {1.5, ChartSky::Day},          {3.5, ChartSky::Civil},    {4.5, ChartSky::Nautical},
      {5.5, ChartSky::Astronomical}, {13.5, ChartSky::Dark},    {18.5, ChartSky::Astronomical},
      {19.5, ChartSky::Nautical},    {20.5, ChartSky::Civil},   {22.5, ChartSky::Day},
  };
  const double low = g.RowTop(0) + g.RowHeight(0) - 5;
  for (const auto& s : skies) {
    // Compared as Hex text so that a failure prints both colours readably.
    EXPECT_EQ(Hex(image.At(g.X(s.hours), low)), Hex(ChartSkyColour(s.sky))) << "at " << s.hours << " h";
  }

  // Bars and the tick in the colour of their kind of minimum.
  const ChartRgb primary = ChartMinimumColour(true);
  const ChartRgb secondary = ChartMinimumColour(false);
  // InsideBar reads a quarter of the way along: for the eclipse from 8 to 10 h that is 8.5 h, away
  // from the mid-time line at 9 h.
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(0, 0))), Hex(primary));
  const ChartBox tick = *g.BarBox(0, 1);
  // A tick has no eclipse span, so its box is centred on the mid-time, here to within a pixel.
  EXPECT_NEAR(tick.x + tick.width / 2, g.X(15), 1.0);
  EXPECT_EQ(Hex(image.At(tick.x + tick.width / 2, tick.y + tick.height / 2)), Hex(primary));
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(1, 0))), Hex(primary));
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(0, 2))), Hex(secondary));

  // The bar spans its eclipse; its name follows it in the same lane.
  const ChartBox bar = *g.BarBox(0, 0);
  EXPECT_DOUBLE_EQ(bar.x, g.X(8));
  EXPECT_DOUBLE_EQ(bar.x + bar.width, g.X(10));
  const ChartBox name = *g.LabelBox(0, 0);
  EXPECT_GT(name.x, bar.x + bar.width);
  EXPECT_NEAR(name.y + name.height / 2, bar.y + bar.height / 2, 0.5);

  // The full Moon's band at the top of the second row only.
  const ChartRgb moon = image.At(g.X(13.5), g.RowTop(1) + 1);
  // A range rather than an exact colour: strong red and green with weaker blue means yellowish.
  EXPECT_TRUE(moon.r > 200 && moon.g > 180 && moon.b < 160) << Hex(moon);
  // The same spot in the first row stays plain dark sky, because Night() sets no moonUp span.
  EXPECT_EQ(Hex(image.At(g.X(13.5), g.RowTop(0) + 1)), Hex(ChartSkyColour(ChartSky::Dark)));
}

TEST(ChartFormats, EveryFormatIsAWholeFileEvenWithoutNights) {
  ChartInput empty;
  empty.title = "Nothing to see";
  for (const ChartInput& input : {TwoNights(), empty}) {
    SCOPED_TRACE(input.nights.size());
    const ChartResult svg = RenderChart(input, ChartFormat::Svg);
    ASSERT_TRUE(svg.ok()) << svg.error;
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    EXPECT_EQ(svg.bytes.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.bytes.find("<svg"), std::string::npos);
    EXPECT_NE(svg.bytes.find("</svg>"), std::string::npos);

    const ChartResult pdf = RenderChart(input, ChartFormat::Pdf);
    ASSERT_TRUE(pdf.ok()) << pdf.error;
    EXPECT_EQ(pdf.bytes.rfind("%PDF-", 0), 0u);
    // The end marker must lie in the last 16 bytes. For a shorter file the unsigned subtraction
    // wraps, find returns npos and the check fails as it should.
    EXPECT_NE(pdf.bytes.find("%%EOF", pdf.bytes.size() - 16), std::string::npos);

    const ChartResult png = RenderChart(input, ChartFormat::Png);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_TRUE(Image(png.bytes).ok());
  }

  // Without nights: no rows, the title and a note in the image.
  const ChartGeometry g = GeometryOf(empty, ChartFormat::Png);
  EXPECT_TRUE(g.rowTops.empty());
  const Image image(RenderChart(empty, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  // Counts dark pixels in the middle third of the lower half; a blank background would leave the
  // count at zero.
  int inked = 0;
  for (int y = image.height() / 2; y < image.height(); ++y) {
    for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
      const ChartRgb c = image.At(x, y);
      if (c.r < 160 && c.g < 160) ++inked;
    }
  }
  EXPECT_GT(inked, 20) << "no note in the middle of the empty chart";
}

TEST(ChartPdf, RowsShrinkToFitTheA4PageThenGoOnFurtherPages) {
  const struct {
    std::size_t nights;
    bool onePage;
  } cases[] = {{3, true}, {20, true}, {200, false}};
  // Keeps the geometry of the 3-night case for the 20-night case to compare with, so the 3-night
  // case has to come first.
  ChartGeometry few;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nights);
    ChartInput input;
    for (std::size_t i = 0; i < c.nights; ++i) {
      ChartNight night = Night("night " + std::to_string(i));
      night.events = {Eclipse("S" + std::to_string(i % 30), 8, 9.5)};
      input.nights.push_back(night);
    }
    const ChartGeometry g = GeometryOf(input, ChartFormat::Pdf);
    // A4 landscape in points, 72 to the inch.
    EXPECT_EQ(g.width, 842);
    EXPECT_EQ(g.height, 595);
    EXPECT_EQ(g.pages == 1, c.onePage);
    for (std::size_t i = 0; i < c.nights; ++i) {
      // Row tops are measured on the row's own page: all 200 rows must fit within one page height
      // although they spread over several pages.
      EXPECT_GE(g.RowTop(i), 0);
      EXPECT_LE(g.RowTop(i) + g.RowHeight(i), g.height);
      if (i > 0) {
        EXPECT_GE(g.PageOf(i), g.PageOf(i - 1));
      }
    }
    // Pages count from 0, so the last row's page plus one equals the page count and no empty page
    // trails.
    EXPECT_EQ(g.PageOf(c.nights - 1) + 1, g.pages);
    const ChartResult pdf = RenderChart(input, ChartFormat::Pdf);
    ASSERT_TRUE(pdf.ok()) << pdf.error;
    EXPECT_EQ(PdfPages(pdf.bytes), g.pages);
    if (c.nights == 3) few = g;
    if (c.nights == 20) {
      EXPECT_LT(g.RowHeight(0), few.RowHeight(0));
    }
  }
}

TEST(ChartInput, BadTimesAndTextAreSkippedOrRepairedNotFatal) {
  ChartInput input;
  // The NUL is added as a one-character string because a literal converted to std::string would
  // end at it.
  input.title = std::string("bad \xff\xfe title\n") + std::string(1, '\0') + "end";
  input.subtitle = std::string(20000, 'x');
  ChartNight night;
  night.label = "\xc3";  // a cut sequence
  // In order: a NaN start, an end before its start, a span before noon, one past the next noon,
  // and an infinite one.
  night.dark = {{kNaN, 5}, {10, 8}, {-5, -1}, {25, 30}, {kInf, kInf}};
  night.civil = {{-10, 2}};  // cut to 0..2
  night.moonUp = {{kNaN, kNaN}};
  // Takes mid and eclipse separately, unlike Eclipse(), which derives mid from the span, so either
  // can be unusable alone.
  auto Ev = [](std::string star, bool primary, double mid, std::optional<ChartSpan> eclipse) {
    ChartEvent event;
    event.star = std::move(star);
    event.primary = primary;
    event.mid = mid;
    event.eclipse = eclipse;
    return event;
  };
  night.events = {
      Ev("nan", true, kNaN, std::nullopt),                 // 0: no time at all
      Ev("", true, 12.5, ChartSpan{kNaN, 13}),             // 1: a tick at mid, the name "?"
      Ev("early", true, kNaN, ChartSpan{-3, 2}),           // 2: cut at noon
      Ev("late", false, 22, ChartSpan{20, 30}),            // 3: cut at the next noon
      Ev("backwards", true, kNaN, ChartSpan{5, 4}),        // 4: skipped
      Ev("outside", true, 30, ChartSpan{30, 31}),          // 5: skipped
      Ev("\xe2\x82", true, kInf, std::nullopt),            // 6: skipped
      Ev(std::string(5000, 'n') + "\xf0", true, 7, std::nullopt),  // 7: a tick
  };
  // The optional inputs, every one unusable.
  ChartNight odd = Night("odd");
  odd.length = kNaN;
  odd.clockChanges = {{kNaN, 60}, {5, 100000}, {30, 60}};
  odd.moonFraction = kInf;
  odd.moonUp = {{0, 24}};
  odd.moonAltitude = {{kNaN, 3}, {4, kInf}, {5, 1e300}};
  odd.windowStart = kNaN;
  odd.windowEnd = -3;
  ChartEvent strange = Ev("strange", true, 9, ChartSpan{8, 10});
  strange.sigmaHours = -1;
  strange.baseline = ChartSpan{kNaN, 3};
  strange.observable = ChartSpan{kInf, kNaN};
  strange.altitude = kInf;
  strange.altitudeCurve = {{kNaN, 1}, {9, kNaN}, {9.5, 1e9}};
  // The quote and angle brackets would end an attribute if written raw; the format loop below
  // checks that no opening script tag reaches the output.
  strange.id = "x\"><script>alert(1)</script>";
  odd.events = {strange};
  input.nights.push_back(odd);
  input.altitudeCurves = true;
  input.minAltitude = kInf;
  // Inserted in front of the night already pushed, so this night is row 0 and "odd" is row 1 in
  // the checks below.
  input.nights.insert(input.nights.begin(), night);

  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  // Skipped events give an empty box but keep their index: event 7 is still found at 7 after 4, 5
  // and 6 are dropped.
  EXPECT_FALSE(g.BarBox(0, 0));
  EXPECT_NEAR(g.BarBox(0, 1)->x + g.BarBox(0, 1)->width / 2, g.X(12.5), 1.0);
  EXPECT_DOUBLE_EQ(g.BarBox(0, 2)->x, g.plotLeft);
  EXPECT_DOUBLE_EQ(g.BarBox(0, 3)->x + g.BarBox(0, 3)->width, g.plotLeft + g.plotWidth);
  EXPECT_FALSE(g.BarBox(0, 4));
  EXPECT_FALSE(g.BarBox(0, 5));
  EXPECT_FALSE(g.BarBox(0, 6));
  EXPECT_TRUE(g.BarBox(0, 7));
  // Index 8 is one past the eight events, and night 2 below is one past the two nights: both give
  // an empty box rather than a failure.
  EXPECT_FALSE(g.BarBox(0, 8));
  EXPECT_TRUE(g.BarBox(1, 0));
  EXPECT_FALSE(g.BarBox(2, 0));
  EXPECT_TRUE(std::isnan(g.RowTop(2)));
  // The NaN length of the second night leaves the axis at 24 hours.
  EXPECT_DOUBLE_EQ(g.hours, 24);
  // X clamps to the plot: NaN and minus infinity land on the left edge, 99 h on the right.
  EXPECT_DOUBLE_EQ(g.X(kNaN), g.plotLeft);
  EXPECT_DOUBLE_EQ(g.X(-kInf), g.plotLeft);
  EXPECT_DOUBLE_EQ(g.X(99), g.plotLeft + g.plotWidth);

  // Every drawn event has its name inside the plot, the long one cut to fit.
  for (std::size_t i : {1u, 2u, 3u, 7u}) {
    const ChartBox label = *g.LabelBox(0, i);
    EXPECT_GE(label.x, g.plotLeft) << i;
    EXPECT_LE(label.x + label.width, g.plotLeft + g.plotWidth + 1e-9) << i;
  }
  EXPECT_LT(g.LabelBox(0, 7)->width, g.plotWidth / 2) << "the long name is cut";

  for (ChartFormat format : {ChartFormat::Svg, ChartFormat::Pdf, ChartFormat::Png}) {
    const ChartResult result = RenderChart(input, format);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.bytes.empty());
    EXPECT_EQ(result.bytes.find("<script"), std::string::npos);
  }
  // The unusable dark spans paint nothing; the civil one stops at 2 h.
  const Image image(RenderChart(input, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  const double y = g.RowTop(0) + g.RowHeight(0) - 4;
  EXPECT_EQ(Hex(image.At(g.X(1.5), y)), Hex(ChartSkyColour(ChartSky::Civil)));
  // 2.5 and 4.5 would turn dark if the NaN start were read as noon, 9.5 if the reversed span were
  // swapped to 8 to 10.
  for (double hours : {2.5, 4.5, 9.5, 14.5}) {
    EXPECT_EQ(Hex(image.At(g.X(hours), y)), Hex(ChartSkyColour(ChartSky::Day))) << hours;
  }
}

TEST(ChartColours, MinimaAndSkyShadesAreApartForEveryReader) {
  const ChartRgb primary = ChartMinimumColour(true);
  const ChartRgb secondary = ChartMinimumColour(false);
  // Apart on the yellow-blue axis, which red-green colour blindness keeps.
  auto yellowness = [](ChartRgb c) { return (c.r + c.g) / 2.0 - c.b; };
  // The scale runs from -255 (pure blue) to 255 (pure yellow), so two colours can differ by at
  // most 510.
  EXPECT_GT(std::abs(yellowness(primary) - yellowness(secondary)), 200);
  // 4.5 is the WCAG minimum contrast for normal text.
  for (ChartRgb c : {primary, secondary}) EXPECT_GE(Contrast(c, ChartSkyColour(ChartSky::Dark)), 4.5);
  const ChartSky skies[] = {ChartSky::Day, ChartSky::Civil, ChartSky::Nautical, ChartSky::Astronomical,
                            ChartSky::Dark};
  // Starts at 1 to compare each shade with its neighbour, from day to dark, since those two meet
  // along the row.
  for (std::size_t i = 1; i < std::size(skies); ++i) {
    EXPECT_GT(Contrast(ChartSkyColour(skies[i - 1]), ChartSkyColour(skies[i])), 1.25) << i;
  }
}

}  // namespace
}  // namespace dravo
