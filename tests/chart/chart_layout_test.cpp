// The chart's layout: names whole and apart in crowded nights, nights the
// clocks change in, the optional marks, and charts of any length.
#include "tests/chart/chart_test_support.h"

namespace dravo {
namespace {

using namespace chart_test;

// Many stars a night, at the edges of the plot, with long names, whiskers
// and baselines: every name whole, inside the plot and its row, and no name
// on another name or on another event's bar.
TEST(ChartLayout, CrowdedNightsKeepEveryNameWholeAndApart) {
  ChartInput input;
  for (int n = 0; n < 6; ++n) {
    ChartNight night = Night("night " + std::to_string(n));
    for (int i = 0; i < 40; ++i) {
      const double begin = std::fmod(i * 0.61 + n * 0.37, 23.5);
      ChartEvent event = i % 7 == 3 ? Tick("V" + std::to_string(i) + " Her", begin)
                                    : Eclipse("V" + std::to_string(i) + " Dra", begin, begin + 0.4 + (i % 5) * 0.5,
                                              i % 3 != 0);
      if (i % 9 == 0) event.star = "NSVS 01234567 long catalogue name " + std::to_string(i);
      if (i % 4 == 1) event.sigmaHours = 0.3;
      if (i % 6 == 2) event.baseline = ChartSpan{begin - 0.5, begin + 3};
      event.altitude = 30 + i;
      night.events.push_back(event);
    }
    night.events.push_back(Eclipse("K Her at dawn", 23.2, 23.9));
    night.events.push_back(Eclipse("Dra at noon", 0, 0.3));
    night.events.push_back(Eclipse("all night long", 0.5, 23.5));
    input.nights.push_back(night);
  }
  for (ChartFormat format : {ChartFormat::Png, ChartFormat::Pdf}) {
    SCOPED_TRACE(static_cast<int>(format));
    const ChartGeometry g = GeometryOf(input, format);
    for (std::size_t n = 0; n < input.nights.size(); ++n) {
      const std::size_t count = input.nights[n].events.size();
      for (std::size_t i = 0; i < count; ++i) {
        const std::optional<ChartBox> label = g.LabelBox(n, i);
        ASSERT_TRUE(label) << n << " " << i;
        EXPECT_GE(label->x, g.plotLeft - 1e-9);
        EXPECT_LE(label->x + label->width, g.plotLeft + g.plotWidth + 1e-9);
        EXPECT_GE(label->y, g.RowTop(n));
        EXPECT_LE(label->y + label->height, g.RowTop(n) + g.RowHeight(n));
        for (std::size_t j = 0; j < count; ++j) {
          if (j == i) continue;
          EXPECT_FALSE(Intersect(*label, *g.LabelBox(n, j))) << "names " << i << " and " << j << " of night " << n;
          EXPECT_FALSE(Intersect(*label, *g.BarBox(n, j))) << "name " << i << " on bar " << j << " of night " << n;
        }
      }
    }
  }
  // Each name in full: as wide as a short one needs, not cut.
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_GT(g.LabelBox(0, 0)->width, g.LabelBox(0, 1)->width * 3);
  ASSERT_TRUE(RenderChart(input, ChartFormat::Png).ok());
}

TEST(ChartPng, OverlappingEclipsesGetLanesOfTheirOwn) {
  ChartInput input;
  ChartNight night = Night("Thu");
  night.events = {Eclipse("X", 9, 12), Eclipse("Y", 10, 13), Eclipse("Z", 11, 14), Tick("W", 11.5)};
  input.nights = {night};
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  std::vector<ChartBox> boxes;
  for (std::size_t i = 0; i < night.events.size(); ++i) boxes.push_back(*g.BarBox(0, i));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GE(boxes[i].y, g.RowTop(0));
    EXPECT_LE(boxes[i].y + boxes[i].height, g.RowTop(0) + g.RowHeight(0));
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const bool apart = boxes[i].y + boxes[i].height <= boxes[j].y || boxes[j].y + boxes[j].height <= boxes[i].y;
      EXPECT_TRUE(apart) << "events " << i << " and " << j << " share a lane";
    }
  }
}

TEST(ChartPng, ClockChangeNightIsLongerAndItsLateMinimaAreDrawn) {
  ChartInput input;
  ChartNight normal = Night("Sat");
  ChartNight change = Night("Sun");
  change.length = 25;  // the clocks go back an hour at 02:00 summer time
  change.clockChanges = {{14, -60}};
  change.events = {Eclipse("late", 24.2, 24.8), Tick("dawn", 24.9)};
  change.windowEnd = 24.95;
  input.nights = {normal, change};
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_DOUBLE_EQ(g.hours, 25);
  EXPECT_DOUBLE_EQ(g.BarBox(1, 0)->x, g.X(24.2));
  EXPECT_LT(g.X(24.8), g.plotLeft + g.plotWidth);
  EXPECT_NEAR(g.BarBox(1, 1)->x + g.BarBox(1, 1)->width / 2, g.X(24.9), 1.0);
  const Image image(RenderChart(input, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  // The change is marked; the night without one ends at its next noon.
  const double low = g.RowTop(1) + g.RowHeight(1) - 5;
  EXPECT_EQ(Hex(image.At(g.X(14), low)), Hex(ChartRgb{204, 121, 167}));
  EXPECT_EQ(Hex(image.At(g.X(24.5), g.RowTop(0) + g.RowHeight(0) - 5)), Hex(ChartRgb{255, 255, 255}));
  // Hour lines follow the clock: 03:00 summer time is at 15 h, 03:00 winter
  // time (after the change) at 16 h; nothing at 15.5.
  auto grey = [&](double hours) {
    const ChartRgb c = image.At(g.X(hours), low);
    return c.r > 40 && std::abs(c.r - c.b) < 40;
  };
  EXPECT_TRUE(grey(13));
  EXPECT_TRUE(grey(16));
  EXPECT_FALSE(grey(15.5));
}

TEST(ChartPng, OptionalMarksAreDrawnOnlyWhenGiven) {
  ChartInput input;
  ChartNight night = Night("Mon");
  ChartEvent part = Eclipse("part", 10, 14);
  part.observable = ChartSpan{12, 14};  // the first half not observable
  ChartEvent none = Eclipse("none", 15, 16);
  none.observable = ChartSpan{15, 15};
  ChartEvent sure = Eclipse("sigma", 7, 8);
  sure.sigmaHours = 1;
  sure.baseline = ChartSpan{6, 9.5};
  sure.planned = true;
  sure.id = "min-7";
  night.events = {part, none, sure};
  night.windowStart = 8.5;
  input.nights = {night};
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  const Image image(RenderChart(input, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  const ChartRgb primary = ChartMinimumColour(true);
  // Observable part solid, the rest hatched over a paler fill.
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(0, 0), 0.75)), Hex(primary));
  EXPECT_NE(Hex(InsideBar(image, *g.BarBox(0, 0), 0.3)), Hex(primary));
  EXPECT_NE(Hex(InsideBar(image, *g.BarBox(0, 1), 0.5)), Hex(primary));
  // The whiskers reach mid +- sigma and the name clears them.
  const ChartBox bar = *g.BarBox(0, 2);
  const ChartRgb cap = image.At(g.X(8.5), bar.y + bar.height / 2);
  EXPECT_LT(cap.r + cap.g + cap.b, 3 * 90) << Hex(cap);
  EXPECT_GT(g.LabelBox(0, 2)->x, g.X(9.5));
  // The start of the window greys the hours before it.
  const ChartRgb before = image.At(g.X(3.3), g.RowTop(0) + g.RowHeight(0) - 5);
  EXPECT_NE(Hex(before), Hex(ChartSkyColour(ChartSky::Civil)));
  // The SVG names the bar for links into it.
  const ChartResult svg = RenderChart(input, ChartFormat::Svg);
  EXPECT_NE(svg.bytes.find("id=\"min-7\""), std::string::npos);
}

TEST(ChartLength, AYearOfCrowdedNightsTakesPagesAndImagesNeverARefusal) {
  ChartInput input;
  for (int n = 0; n < 365; ++n) {
    ChartNight night = Night("night " + std::to_string(n));
    for (int i = 0; i < 12; ++i) night.events.push_back(Eclipse("S" + std::to_string(i), 6 + i * 0.3, 8 + i * 0.3));
    input.nights.push_back(night);
  }
  const ChartResult png = RenderChart(input, ChartFormat::Png);
  ASSERT_TRUE(png.ok()) << png.error;
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_EQ(png.morePngs.size() + 1, g.pages);
  EXPECT_GT(g.pages, 1u);
  for (const std::string& bytes : {png.bytes, png.morePngs.back()}) {
    const Image image(bytes);
    ASSERT_TRUE(image.ok());
    EXPECT_LE(image.height(), kChartMaxPngHeight);
  }
  const ChartResult svg = RenderChart(input, ChartFormat::Svg);
  EXPECT_TRUE(svg.ok()) << svg.error;
  EXPECT_EQ(GeometryOf(input, ChartFormat::Svg).pages, 1u);
  const ChartResult pdf = RenderChart(input, ChartFormat::Pdf);
  ASSERT_TRUE(pdf.ok());
  EXPECT_EQ(PdfPages(pdf.bytes), GeometryOf(input, ChartFormat::Pdf).pages);
}

}  // namespace
}  // namespace dravo
