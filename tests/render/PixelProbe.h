#pragma once
// Reads back rendered frames for region checks: colours at points, mean colours and ink coverage of regions.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Math.h"
#include "render/CairoHandles.h"

namespace probe {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int DistanceTo(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

inline Rgb ToRgb(engine::Color c) {
  return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive-exclusive
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  double CenterX() const { return (x0 + x1) / 2.0; }
  double CenterY() const { return (y0 + y1) / 2.0; }
};

class Frame {
 public:
  explicit Frame(render::SurfacePtr s) : surface_(std::move(s)) {
    cairo_surface_flush(surface_.get());
    data_ = cairo_image_surface_get_data(surface_.get());
    stride_ = cairo_image_surface_get_stride(surface_.get());
    width_ = cairo_image_surface_get_width(surface_.get());
    height_ = cairo_image_surface_get_height(surface_.get());
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_surface_t* Surface() const { return surface_.get(); }

  Rgb At(int x, int y) const {
    const auto px = *reinterpret_cast<const uint32_t*>(data_ + y * stride_ + x * 4);
    return {int((px >> 16) & 0xff), int((px >> 8) & 0xff), int(px & 0xff)};
  }
  // Fraction of pixels in the box farther than tolerance from `from`.
  double Coverage(Box b, Rgb from, int tolerance = 24) const {
    b = Clamp(b);
    if (b.Empty()) return 0;
    int64_t n = 0;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) n += At(x, y).DistanceTo(from) > tolerance;
    return double(n) / ((b.x1 - b.x0) * int64_t(b.y1 - b.y0));
  }
  // Bounding box of the pixels farther than tolerance from `from`, inside `within`.
  Box InkBounds(Box within, Rgb from, int tolerance = 24) const {
    within = Clamp(within);
    Box out{within.x1, within.y1, within.x0, within.y0};
    for (int y = within.y0; y < within.y1; ++y)
      for (int x = within.x0; x < within.x1; ++x)
        if (At(x, y).DistanceTo(from) > tolerance) {
          out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
          out.x1 = std::max(out.x1, x + 1), out.y1 = std::max(out.y1, y + 1);
        }
    return out;
  }
  // Bounding box of the pixels within tolerance of `color`.
  Box ColorBounds(Rgb color, int tolerance = 12) const {
    Box out{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y).DistanceTo(color) <= tolerance) {
          out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
          out.x1 = std::max(out.x1, x + 1), out.y1 = std::max(out.y1, y + 1);
        }
    return out;
  }
  Box All() const { return {0, 0, width_, height_}; }
  // Pixels that differ between two frames of the same size.
  Box DiffBounds(const Frame& other, Box within, int tolerance = 24) const {
    within = Clamp(within);
    Box out{within.x1, within.y1, within.x0, within.y0};
    for (int y = within.y0; y < within.y1; ++y)
      for (int x = within.x0; x < within.x1; ++x)
        if (At(x, y).DistanceTo(other.At(x, y)) > tolerance) {
          out.x0 = std::min(out.x0, x), out.y0 = std::min(out.y0, y);
          out.x1 = std::max(out.x1, x + 1), out.y1 = std::max(out.y1, y + 1);
        }
    return out;
  }
  // Writes the frame for a person to look at when BX_TEST_ARTIFACTS names a folder.
  void Keep(const std::string& name) const {
    const char* dir = std::getenv("BX_TEST_ARTIFACTS");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    cairo_surface_write_to_png(surface_.get(), (std::filesystem::path(dir) / (name + ".png")).c_str());
  }

 private:
  Box Clamp(Box b) const {
    return {std::max(0, b.x0), std::max(0, b.y0), std::min(width_, b.x1), std::min(height_, b.y1)};
  }
  render::SurfacePtr surface_;
  unsigned char* data_;
  int stride_, width_, height_;
};

}  // namespace probe
