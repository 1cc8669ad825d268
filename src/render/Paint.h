#pragma once
// Small cairo drawing helpers shared by the world and UI painters.
#include <cairo.h>

#include "engine/Math.h"

namespace render {

inline double Unit(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline void SetColor(cairo_t* cr, engine::Color c) { cairo_set_source_rgba(cr, Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a)); }

// Screen-pixel rectangle, origin top-left.
struct PixelRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return !(width > 0 && height > 0); }
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  bool Intersects(const PixelRect& o) const {
    return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
  }
  PixelRect Intersect(const PixelRect& o) const;
};

inline PixelRect PixelRect::Intersect(const PixelRect& o) const {
  const double l = x > o.x ? x : o.x, t = y > o.y ? y : o.y;
  const double r = Right() < o.Right() ? Right() : o.Right(), b = Bottom() < o.Bottom() ? Bottom() : o.Bottom();
  return {l, t, r > l ? r - l : 0, b > t ? b - t : 0};
}

inline void RoundedRect(cairo_t* cr, const PixelRect& r, double radius) {
  const double maxR = (r.width < r.height ? r.width : r.height) / 2;
  if (radius > maxR) radius = maxR;
  if (radius <= 0.5) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  constexpr double kPi = engine::kPi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.Right() - radius, r.y + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r.Right() - radius, r.Bottom() - radius, radius, 0, kPi / 2);
  cairo_arc(cr, r.x + radius, r.Bottom() - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Paints a picture over (0, 0)-(width, height) of the current user space. Edge pixels are extended rather than
// faded into transparency, so a small picture scaled up keeps crisp borders.
inline void PaintPicture(cairo_t* cr, cairo_surface_t* picture, float alpha) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, Unit(alpha));
  cairo_restore(cr);
}

}  // namespace render
