// The O - C diagram: round tick values, and a PNG decoded to see that the
// outlier's red cross is drawn only when there is an outlier.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/oc_diagram.h"

namespace dravo {
namespace {

TEST(OcDiagram, NiceTicks) {
  struct Case {
    double low, high;
    int count;
    std::vector<double> ticks;
  };
  // The count is a target for the step, not a promise of that many ticks, and a tick must lie
  // inside the range. For -3.2 to 7.9 with 4, the span of 11.1 gives 2.775 a step, rounded up to
  // 5, so only 0 and 5 fit. An empty range gives no ticks.
  const Case cases[] = {
      {0, 10, 5, {0, 2, 4, 6, 8, 10}},
      {-3.2, 7.9, 4, {0, 5}},
      {-2500, 2500, 4, {-2000, 0, 2000}},
      {-2500, 2500, 8, {-2000, -1000, 0, 1000, 2000}},
      {0.013, 0.031, 4, {0.015, 0.02, 0.025, 0.03}},
      {5, 5, 4, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = NiceTicks(c.low, c.high, c.count);
    // Stops here on a wrong count, as the loop below indexes the expected list by the position in
    // the returned one.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " " << c.high;
    for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], c.ticks[k], 1e-12);
  }
}

// Pixels of a PNG that are the outlier's red (200 and more red, little else).
int RedPixels(const std::string& png, int& width, int& height) {
  struct Reader {
    const std::string& bytes;
    std::size_t at;
  } reader{png, 0};
  auto read = [](void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // The position never passes the end, so this unsigned difference cannot wrap; a PNG cut short
    // becomes a read error.
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
  };
  // A failed decode still returns a surface, in an error state: its size is 0 and its data null,
  // so the loop is skipped and the count is 0.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
  width = cairo_image_surface_get_width(surface);
  height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int red = 0;
  for (int y = 0; data != nullptr && y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = 0;
      const std::ptrdiff_t at =
          static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4;
      std::memcpy(&p, data + at, 4);
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      red += r >= 200 && g < 80 && b < 80 ? 1 : 0;
    }
  }
  cairo_surface_destroy(surface);
  return red;
}

TEST(OcDiagram, OutliersAreDrawnInRed) {
  OcDiagramInput input;
  input.title = "O - C";
  OcPanel panel;
  panel.star = "AB Test";
  for (int k = 0; k < 10; ++k) panel.points.push_back({k * 100.0, 0.5 * k, 0.3, k % 2 == 1, false});
  panel.curve = true;
  // The ten points lie on this slope, 0.5 k over 100 k, so none of them strays from a straight
  // line.
  panel.c1 = 0.005;
  input.panels = {panel};
  int width = 0, height = 0;
  const ChartResult clean = RenderOcDiagram(input, ChartFormat::Png);
  ASSERT_TRUE(clean.ok()) << clean.error;
  // Counted first so that red from other parts of the drawing is not taken for the cross.
  const int redWithout = RedPixels(clean.bytes, width, height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 56 + 440);
  // The other points span 0 to 4.5.
  input.panels[0].points.push_back({450, 300, 0, false, true});  // far beyond: drawn at the edge
  const ChartResult marked = RenderOcDiagram(input, ChartFormat::Png);
  ASSERT_TRUE(marked.ok());
  EXPECT_GT(RedPixels(marked.bytes, width, height), redWithout + 30);

  const ChartResult empty = RenderOcDiagram(OcDiagramInput{}, ChartFormat::Svg);
  ASSERT_TRUE(empty.ok());
  EXPECT_NE(empty.bytes.find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace dravo
