#include "platform/desktop/WindowFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

render::SurfacePtr Frame() {
  render::SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48));
  render::CairoPtr cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 0.2, 0.3, 0.4);
  cairo_paint(cr.get());
  cairo_surface_flush(s.get());
  return s;
}

void Poke(cairo_surface_t* s, int x, int y) {
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  row[x] ^= 0x00ffffff;
  cairo_surface_mark_dirty(s);
}

TEST(DamagedRows, OnlyTheBandThatChangedIsSent) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pokes;  // x, y
    int first, end;
  };
  const Case cases[] = {
      {"equal frames", {}, 0, 0},
      {"one pixel in the middle", {{10, 20}}, 20, 21},
      {"the first row", {{0, 0}}, 0, 1},
      {"the last pixel of the last row", {{63, 47}}, 47, 48},
      {"two far apart", {{5, 3}, {60, 40}}, 3, 41},
  };
  for (const Case& c : cases) {
    auto a = Frame(), b = Frame();
    for (auto [x, y] : c.pokes) Poke(b.get(), x, y);
    const auto rows = platform::WindowFrames::DamagedRows(a.get(), b.get());
    EXPECT_EQ(rows.first, c.first) << c.what;
    EXPECT_EQ(rows.end, c.end) << c.what;
  }
}

}  // namespace
