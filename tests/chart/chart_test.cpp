// The chart of the nights: the PNG is decoded and its pixels read back at
// the places the geometry names, so what is drawn is checked, not how.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chart/night_chart.h"

namespace dravo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A decoded PNG, pixels as 0xAARRGGBB.
class Image {
 public:
  explicit Image(const std::string& png) {
    Reader reader{png, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(Read, &reader);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(surface);
      width_ = cairo_image_surface_get_width(surface);
      height_ = cairo_image_surface_get_height(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
      for (int y = 0; y < height_; ++y) {
        std::memcpy(&pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)],
                    data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width_) * 4);
      }
    }
    cairo_surface_destroy(surface);
  }

  bool ok() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The colour of the pixel that holds the point (x, y).
  ChartRgb At(double x, double y) const {
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= width_ || py >= height_) {
      ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the image";
      return {};
    }
    const std::uint32_t p =
        pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(px)];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
  }

 private:
  struct Reader {
    const std::string& bytes;
    std::size_t at;
  };
  static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

std::string Hex(ChartRgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

ChartNight Night(std::string label) {
  ChartNight night;
  night.label = std::move(label);
  night.civil = {{3, 21}};
  night.nautical = {{4, 20}};
  night.astronomical = {{5, 19}};
  night.dark = {{6, 18}};
  return night;
}

ChartEvent Eclipse(std::string star, double begin, double end, bool primary = true) {
  return {std::move(star), primary, (begin + end) / 2, ChartSpan{begin, end}};
}

ChartEvent Tick(std::string star, double mid) { return {std::move(star), true, mid, std::nullopt}; }

// Two nights: B comes first, so it takes the first colour and A the second,
// in both nights. The second night has the Moon up all night.
ChartInput TwoNights() {
  ChartInput input;
  input.title = "Minima";
  input.subtitle = "53.75 N, 122.84 W";
  ChartNight first = Night("Tue 2026-12-22");
  first.events = {Eclipse("B", 8, 10), Tick("A", 15), Eclipse("A", 16, 17, false)};
  ChartNight second = Night("Wed 2026-12-23");
  second.moonUp = {{0, 24}};
  second.events = {Eclipse("A", 7.5, 8.5)};
  input.nights = {first, second};
  return input;
}

// Inside a bar: halfway down, a quarter of the way along (clear of the
// frame and of the line at mid-time).
ChartRgb InsideBar(const Image& image, const ChartBox& box) {
  return image.At(box.x + box.width * 0.25, box.y + box.height / 2);
}

TEST(ChartPng, PixelsShowTheSkyTheBarsAndTheMoonWhereTheGeometrySays) {
  const ChartInput input = TwoNights();
  const ChartResult png = RenderChart(input, ChartFormat::Png);
  ASSERT_TRUE(png.ok()) << png.error;
  const Image image(png.bytes);
  ASSERT_TRUE(image.ok());
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_EQ(image.width(), 1200);
  EXPECT_EQ(image.height(), static_cast<int>(g.height));
  ASSERT_EQ(g.rowTops.size(), 2u);
  EXPECT_GE(g.RowTop(1), g.RowTop(0) + g.RowHeight());

  // The sky of the first night, sampled halfway down its row, off the grid
  // lines and clear of the bars and their labels.
  const struct {
    double hours;
    ChartSky sky;
  } skies[] = {
      {1.5, ChartSky::Day},          {3.5, ChartSky::Civil},    {4.5, ChartSky::Nautical},
      {5.5, ChartSky::Astronomical}, {13.5, ChartSky::Dark},    {18.5, ChartSky::Astronomical},
      {19.5, ChartSky::Nautical},    {20.5, ChartSky::Civil},   {22.5, ChartSky::Day},
  };
  const double middle = g.RowTop(0) + g.RowHeight() / 2;
  for (const auto& s : skies) {
    EXPECT_EQ(Hex(image.At(g.X(s.hours), middle)), Hex(ChartSkyColour(s.sky))) << "at " << s.hours << " h";
  }

  // Bars and the tick in the colour of their star, by first appearance.
  EXPECT_EQ(ChartStars(input), (std::vector<std::string>{"B", "A"}));
  const ChartRgb b = ChartStarColour(0);
  const ChartRgb a = ChartStarColour(1);
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(0, 0))), Hex(b));
  const ChartBox tick = *g.BarBox(0, 1);
  EXPECT_NEAR(tick.x + tick.width / 2, g.X(15), 1.0);
  EXPECT_EQ(Hex(image.At(tick.x + tick.width / 2, tick.y + tick.height / 2)), Hex(a));
  EXPECT_EQ(Hex(InsideBar(image, *g.BarBox(1, 0))), Hex(a));
  // A secondary minimum: the star's colour, paler.
  const ChartRgb secondary = InsideBar(image, *g.BarBox(0, 2));
  EXPECT_NE(Hex(secondary), Hex(a));
  EXPECT_GE(secondary.r, a.r);
  EXPECT_GE(secondary.g, a.g);
  EXPECT_GE(secondary.b, a.b);

  // The bar spans its eclipse.
  const ChartBox bar = *g.BarBox(0, 0);
  EXPECT_DOUBLE_EQ(bar.x, g.X(8));
  EXPECT_DOUBLE_EQ(bar.x + bar.width, g.X(10));

  // The Moon's strip at the top of the second row only.
  const ChartRgb moon = image.At(g.X(13.5), g.RowTop(1) + 1);
  EXPECT_TRUE(moon.r > 200 && moon.g > 180 && moon.b < 150) << Hex(moon);
  EXPECT_EQ(Hex(image.At(g.X(13.5), g.RowTop(0) + 1)), Hex(ChartSkyColour(ChartSky::Dark)));
}

TEST(ChartPng, OverlappingEclipsesGetLanesOfTheirOwn) {
  ChartInput input;
  ChartNight night = Night("Thu");
  night.events = {Eclipse("X", 9, 12), Eclipse("Y", 10, 13), Eclipse("Z", 11, 14), Tick("W", 11.5)};
  input.nights = {night};
  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  const Image image(RenderChart(input, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  std::vector<ChartBox> boxes;
  for (std::size_t i = 0; i < night.events.size(); ++i) boxes.push_back(*g.BarBox(0, i));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GE(boxes[i].y, g.RowTop(0));
    EXPECT_LE(boxes[i].y + boxes[i].height, g.RowTop(0) + g.RowHeight());
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const bool apart = boxes[i].y + boxes[i].height <= boxes[j].y || boxes[j].y + boxes[j].height <= boxes[i].y;
      EXPECT_TRUE(apart) << "events " << i << " and " << j << " share a lane";
    }
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Hex(InsideBar(image, boxes[i])), Hex(ChartStarColour(i)));
}

TEST(ChartFormats, EveryFormatIsAWholeFileEvenWithoutNights) {
  ChartInput empty;
  empty.title = "Nothing to see";
  for (const ChartInput& input : {TwoNights(), empty}) {
    SCOPED_TRACE(input.nights.size());
    const ChartResult svg = RenderChart(input, ChartFormat::Svg);
    ASSERT_TRUE(svg.ok()) << svg.error;
    EXPECT_EQ(svg.bytes.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.bytes.find("<svg"), std::string::npos);
    EXPECT_NE(svg.bytes.find("</svg>"), std::string::npos);

    const ChartResult pdf = RenderChart(input, ChartFormat::Pdf);
    ASSERT_TRUE(pdf.ok()) << pdf.error;
    EXPECT_EQ(pdf.bytes.rfind("%PDF-", 0), 0u);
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
  int inked = 0;
  for (int y = image.height() / 2; y < image.height(); ++y) {
    for (int x = image.width() / 3; x < image.width() * 2 / 3; ++x) {
      const ChartRgb c = image.At(x, y);
      if (c.r < 160 && c.g < 160) ++inked;
    }
  }
  EXPECT_GT(inked, 20) << "no note in the middle of the empty chart";
}

// How many pages a PDF made by cairo has (its page objects are never
// compressed).
std::size_t PdfPages(const std::string& pdf) {
  std::size_t pages = 0;
  const std::string key = "/Type /Page";
  for (auto at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
    if (pdf.compare(at, key.size() + 1, key + "s") != 0) ++pages;
  }
  return pages;
}

TEST(ChartPdf, RowsShrinkToFitTheA4PageThenGoOnFurtherPages) {
  const struct {
    std::size_t nights;
    bool onePage;
  } cases[] = {{3, true}, {20, true}, {200, false}};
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
    EXPECT_EQ(g.width, 842);
    EXPECT_EQ(g.height, 595);
    EXPECT_EQ(g.pages == 1, c.onePage);
    for (std::size_t i = 0; i < c.nights; ++i) {
      EXPECT_GE(g.RowTop(i), 0);
      EXPECT_LE(g.RowTop(i) + g.RowHeight(), g.height);
      if (i > 0) {
        EXPECT_GE(g.PageOf(i), g.PageOf(i - 1));
      }
    }
    EXPECT_EQ(g.PageOf(c.nights - 1) + 1, g.pages);
    const ChartResult pdf = RenderChart(input, ChartFormat::Pdf);
    ASSERT_TRUE(pdf.ok()) << pdf.error;
    EXPECT_EQ(PdfPages(pdf.bytes), g.pages);
    if (c.nights == 3) few = g;
    if (c.nights == 20) {
      EXPECT_LT(g.RowHeight(), few.RowHeight());
    }
  }
}

TEST(ChartInput, BadTimesAndTextAreSkippedOrRepairedNotFatal) {
  ChartInput input;
  input.title = std::string("bad \xff\xfe title\n") + std::string(1, '\0') + "end";
  input.subtitle = std::string(20000, 'x');
  ChartNight night;
  night.label = "\xc3";  // a cut sequence
  night.dark = {{kNaN, 5}, {10, 8}, {-5, -1}, {25, 30}, {kInf, kInf}};
  night.civil = {{-10, 2}};  // cut to 0..2
  night.moonUp = {{kNaN, kNaN}};
  night.events = {
      {"nan", true, kNaN, std::nullopt},                 // 0: no time at all
      {"", true, 12.5, ChartSpan{kNaN, 13}},             // 1: a tick at mid, the name "?"
      {"early", true, kNaN, ChartSpan{-3, 2}},           // 2: cut at noon
      {"late", false, 22, ChartSpan{20, 30}},            // 3: cut at the next noon
      {"backwards", true, kNaN, ChartSpan{5, 4}},        // 4: skipped
      {"outside", true, 30, ChartSpan{30, 31}},          // 5: skipped
      {"\xe2\x82", true, kInf, std::nullopt},            // 6: skipped
      {std::string(5000, 'n') + "\xf0", true, 7, std::nullopt},  // 7: a tick
  };
  input.nights = {night};

  const ChartGeometry g = GeometryOf(input, ChartFormat::Png);
  EXPECT_FALSE(g.BarBox(0, 0));
  EXPECT_NEAR(g.BarBox(0, 1)->x + g.BarBox(0, 1)->width / 2, g.X(12.5), 1.0);
  EXPECT_DOUBLE_EQ(g.BarBox(0, 2)->x, g.plotLeft);
  EXPECT_DOUBLE_EQ(g.BarBox(0, 3)->x + g.BarBox(0, 3)->width, g.plotLeft + g.plotWidth);
  EXPECT_FALSE(g.BarBox(0, 4));
  EXPECT_FALSE(g.BarBox(0, 5));
  EXPECT_FALSE(g.BarBox(0, 6));
  EXPECT_TRUE(g.BarBox(0, 7));
  EXPECT_FALSE(g.BarBox(0, 8));
  EXPECT_FALSE(g.BarBox(1, 0));
  EXPECT_TRUE(std::isnan(g.RowTop(1)));
  EXPECT_DOUBLE_EQ(g.X(kNaN), g.plotLeft);
  EXPECT_DOUBLE_EQ(g.X(-kInf), g.plotLeft);
  EXPECT_DOUBLE_EQ(g.X(99), g.plotLeft + g.plotWidth);

  const std::vector<std::string> stars = ChartStars(input);
  ASSERT_EQ(stars.size(), 4u);
  EXPECT_EQ(stars[0], "?");
  EXPECT_EQ(stars[1], "early");
  EXPECT_EQ(stars[2], "late");
  EXPECT_LT(stars[3].size(), 1000u) << "the long name is cut";

  for (ChartFormat format : {ChartFormat::Svg, ChartFormat::Pdf, ChartFormat::Png}) {
    const ChartResult result = RenderChart(input, format);
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.bytes.empty());
  }
  // The unusable dark spans paint nothing; the civil one stops at 2 h.
  const Image image(RenderChart(input, ChartFormat::Png).bytes);
  ASSERT_TRUE(image.ok());
  const double y = g.RowTop(0) + g.RowHeight() - 4;
  EXPECT_EQ(Hex(image.At(g.X(1.5), y)), Hex(ChartSkyColour(ChartSky::Civil)));
  for (double hours : {2.5, 4.5, 9.5, 14.5}) {
    EXPECT_EQ(Hex(image.At(g.X(hours), y)), Hex(ChartSkyColour(ChartSky::Day))) << hours;
  }
}

TEST(ChartPng, TooTallAnImageIsRefusedWithAReason) {
  ChartInput input;
  input.nights.assign(1000, Night("n"));
  const ChartResult png = RenderChart(input, ChartFormat::Png);
  EXPECT_FALSE(png.ok());
  EXPECT_TRUE(png.bytes.empty());
  EXPECT_NE(png.error.find("PNG"), std::string::npos) << png.error;
  EXPECT_TRUE(RenderChart(input, ChartFormat::Pdf).ok());
}

// The contrast ratio of two colours, from 1 to 21, as for text on screens.
double Contrast(ChartRgb p, ChartRgb q) {
  auto luminance = [](ChartRgb c) {
    auto linear = [](std::uint8_t v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double a = luminance(p) + 0.05;
  const double b = luminance(q) + 0.05;
  return a > b ? a / b : b / a;
}

TEST(ChartColours, PaletteAndSkyShadesAreDistinctAndTheOrderRepeats) {
  auto distance = [](ChartRgb p, ChartRgb q) {
    return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
  };
  std::vector<ChartRgb> colours;
  for (std::size_t i = 0; i < kChartPaletteSize; ++i) colours.push_back(ChartStarColour(i));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t j = i + 1; j < colours.size(); ++j) {
      EXPECT_GT(distance(colours[i], colours[j]), 60) << i << " and " << j;
    }
    // Every star shows on the darkest shade.
    EXPECT_GE(Contrast(colours[i], ChartSkyColour(ChartSky::Dark)), 4.5) << i;
  }
  const ChartSky skies[] = {ChartSky::Day, ChartSky::Civil, ChartSky::Nautical, ChartSky::Astronomical,
                            ChartSky::Dark};
  for (std::size_t i = 1; i < std::size(skies); ++i) {
    const ChartRgb lighter = ChartSkyColour(skies[i - 1]);
    const ChartRgb darker = ChartSkyColour(skies[i]);
    EXPECT_LT(darker.r + darker.g + darker.b, lighter.r + lighter.g + lighter.b) << i;
  }
  EXPECT_EQ(ChartStarColour(kChartPaletteSize), ChartStarColour(0));
}

}  // namespace
}  // namespace dravo
