#pragma once

// What the chart's tests share: a decoded PNG read back pixel by pixel, and
// small nights to draw.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chart/night_chart.h"

namespace dravo::chart_test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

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

inline std::string Hex(ChartRgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

inline ChartNight Night(std::string label) {
  ChartNight night;
  night.label = std::move(label);
  night.civil = {{3, 21}};
  night.nautical = {{4, 20}};
  night.astronomical = {{5, 19}};
  night.dark = {{6, 18}};
  return night;
}

inline ChartEvent Eclipse(std::string star, double begin, double end, bool primary = true) {
  ChartEvent event;
  event.star = std::move(star);
  event.primary = primary;
  event.mid = (begin + end) / 2;
  event.eclipse = ChartSpan{begin, end};
  return event;
}

inline ChartEvent Tick(std::string star, double mid) {
  ChartEvent event;
  event.star = std::move(star);
  event.mid = mid;
  return event;
}

// Two nights; the second has a full Moon up all night.
inline ChartInput TwoNights() {
  ChartInput input;
  input.title = "Minima";
  input.subtitle = "53.75 N, 122.84 W";
  ChartNight first = Night("Tue 2026-12-22");
  first.events = {Eclipse("B", 8, 10), Tick("A", 15), Eclipse("A", 16, 17, false)};
  ChartNight second = Night("Wed 2026-12-23");
  second.moonUp = {{0, 24}};
  second.moonFraction = 1;
  second.events = {Eclipse("A", 7.5, 8.5)};
  input.nights = {first, second};
  return input;
}

// Inside a bar: halfway down, a quarter of the way along (clear of the
// frame and of the line at mid-time).
inline ChartRgb InsideBar(const Image& image, const ChartBox& box, double along = 0.25) {
  return image.At(box.x + box.width * along, box.y + box.height / 2);
}

inline bool Intersect(const ChartBox& a, const ChartBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// How many pages a PDF made by cairo has (its page objects are never
// compressed).
inline std::size_t PdfPages(const std::string& pdf) {
  std::size_t pages = 0;
  const std::string key = "/Type /Page";
  for (auto at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1)) {
    if (pdf.compare(at, key.size() + 1, key + "s") != 0) ++pages;
  }
  return pages;
}

// The contrast ratio of two colours, from 1 to 21, as for text on screens.
inline double Contrast(ChartRgb p, ChartRgb q) {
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

}  // namespace dravo::chart_test
