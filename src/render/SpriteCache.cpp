/*
 * Stores rasterised sprites under a content hash plus quantised pixel axes. On a miss, Find
 * returns null and leaves the drawing to the caller, who hands the finished raster to Insert. Both
 * stamp the entry with the current frame number; EndFrame evicts by those stamps and keeps the
 * byte total in step.
 */
#include "render/SpriteCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Sprite.h"

namespace render {
namespace {
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
  }
  void F(float v) {
    if (v == 0) v = 0;  // -0 and +0 look the same
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    Bytes(&u, sizeof u);
  }
  void I(int64_t v) { Bytes(&v, sizeof v); }
  void V(engine::Vec2 v) { F(v.x), F(v.y); }
  void C(engine::Color c) { F(c.r), F(c.g), F(c.b), F(c.a); }
};

// Rounds to 1/64 pixel, so 1.01 and 1.02 both give 65 and can share a raster. The clamp keeps huge
// values within int32_t.
int32_t Quantise(float v) {
  const double q = std::round(double(v) * 64);
  return q > 2e9 ? int32_t(2000000000) : q < -2e9 ? int32_t(-2000000000) : int32_t(q);
}
}  // namespace

// With a loaded picture the shapes are ignored. Counts and text lengths are hashed before their
// data, so that neighbouring fields of different lengths do not run together.
uint64_t SpriteCache::ContentHash(const engine::SpriteRenderer& s, bool pictureLoaded) {
  Hasher h;
  h.F(s.color.r), h.F(s.color.g), h.F(s.color.b);
  if (pictureLoaded) {
    h.I(1);
    h.Bytes(s.picture.data(), s.picture.size());
    h.V(s.pictureSize);
    return h.h;
  }
  h.I(int64_t(s.shapes.size()));
  for (const engine::Shape& sh : s.shapes) {
    h.I(int64_t(sh.kind));
    h.C(sh.fill), h.C(sh.stroke), h.F(sh.strokeWidth);
    switch (sh.kind) {
      case engine::Shape::Kind::Polygon:
        h.I(int64_t(sh.points.size()));
        for (const engine::Vec2& p : sh.points) h.V(p);
        break;
      case engine::Shape::Kind::Circle:
        h.V(sh.center), h.F(sh.radius);
        break;
      case engine::Shape::Kind::Rect:
        h.V(sh.center), h.V(sh.size);
        break;
      case engine::Shape::Kind::Text:
        h.V(sh.center), h.V(sh.size);
        h.I(int64_t(sh.text.size()));
        h.Bytes(sh.text.data(), sh.text.size());
        break;
    }
  }
  return h.h;
}

SpriteCache::Key SpriteCache::MakeKey(uint64_t content, engine::Vec2 ex, engine::Vec2 ey) {
  return {content, Quantise(ex.x), Quantise(ex.y), Quantise(ey.x), Quantise(ey.y)};
}

size_t SpriteCache::KeyHash::operator()(const Key& k) const {
  uint64_t h = k.content;
  for (int32_t v : {k.a, k.b, k.c, k.d}) h = (h ^ uint32_t(v)) * 0x9E3779B97F4A7C15ull;
  return size_t(h ^ (h >> 29));
}

// The pointer survives later inserts, but not the removal of its entry by EndFrame or Clear.
SpriteCache::Raster* SpriteCache::Find(const Key& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return &it->second;
}

namespace {
// The width of the rim outside which every pixel is opaque, or -1 when the raster is not opaque but for a rim.
int OpaqueRim(cairo_surface_t* s) {
  constexpr int kMaxRim = 4;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  if (w < 64 || h < 64) return -1;
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int deepest = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0xff) continue;
      // Distance to the nearest edge: in a 100 x 80 raster a translucent pixel at (2, 50) gives 2
      // and so a rim of 3, while one at (10, 40) gives 10 and rules the raster out. A fully opaque
      // raster ends with rim 0.
      const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      if (d > kMaxRim) return -1;
      deepest = std::max(deepest, d);
    }
  }
  return deepest + 1;
}
}  // namespace

SpriteCache::Raster& SpriteCache::Insert(const Key& key, SurfacePtr surface, int offsetX, int offsetY) {
  Raster& r = entries_[key];
  if (r.surface) bytes_ -= r.bytes;
  r.bytes = size_t(cairo_image_surface_get_stride(surface.get())) * cairo_image_surface_get_height(surface.get());
  // This view borrows the old surface's pixels, so it goes before that surface is replaced.
  r.opaque.reset();
  r.rim = 0;
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface.get());
  if (const int rim = OpaqueRim(surface.get()); rim >= 0) {
    r.opaque.reset(cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(surface.get()), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(surface.get()),
        cairo_image_surface_get_height(surface.get()), cairo_image_surface_get_stride(surface.get())));
    if (cairo_surface_status(r.opaque.get()) == CAIRO_STATUS_SUCCESS) r.rim = rim;
    else r.opaque.reset();
  }
  r.surface = std::move(surface);
  r.offsetX = offsetX;
  r.offsetY = offsetY;
  r.lastUsed = frame_;
  bytes_ += r.bytes;
  return r;
}

void SpriteCache::Sweep(int64_t keepSince) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.lastUsed < keepSince) {
      bytes_ -= it->second.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// An entry last used in frame 100 survives the sweep at 210 (limit 90) and goes at 240 (limit
// 120). The frame number advances last, because entries shown in this frame carry its current
// value.
void SpriteCache::EndFrame() {
  // Over budget, only what this frame showed stays; otherwise idle entries go now and then.
  if (bytes_ > kMaxBytes) Sweep(frame_);
  else if (frame_ % 30 == 0) Sweep(frame_ - kIdleFrames);
  ++frame_;
}

void SpriteCache::Clear() {
  entries_.clear();
  bytes_ = 0;
}

}  // namespace render
