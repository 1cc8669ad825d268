#pragma once
// Sprites' shapes rasterised once at the orientation and scale they are shown at, and then copied at whole-pixel
// offsets: far cheaper than filling the paths again every frame. An entry is keyed by what it shows (shapes,
// picture, colour without its alpha, which is applied when copying) and by the sprite's pixel axes, so a
// change of any of them draws a new one; entries unused for a while, or beyond the memory budget, go.
#include <cairo.h>

#include <cstdint>
#include <unordered_map>

#include "engine/Math.h"
#include "render/CairoHandles.h"

namespace engine {
class SpriteRenderer;
}

namespace render {

class SpriteCache {
 public:
  struct Key {
    uint64_t content = 0;
    int32_t a = 0, b = 0, c = 0, d = 0;  // the pixel axes, in 1/64 pixel per local unit
    bool operator==(const Key&) const = default;
  };
  struct Raster {
    SurfacePtr surface;
    int offsetX = 0, offsetY = 0;  // pixel of the raster's top-left corner relative to the sprite's origin
    int64_t lastUsed = 0;
    size_t bytes = 0;
    // A raster opaque but for a thin rim (a backdrop tile) copies its inside as plain colour, far quicker
    // than blending: `opaque` views the same pixels without alpha, and `rim` is the rim's width in pixels.
    SurfacePtr opaque;
    int rim = 0;
  };
  static constexpr size_t kMaxBytes = size_t(64) << 20;
  static constexpr int64_t kIdleFrames = 120;

  // What a sprite shows, as a hash; pictureLoaded says whether its picture file replaces its shapes.
  static uint64_t ContentHash(const engine::SpriteRenderer& sprite, bool pictureLoaded);
  static Key MakeKey(uint64_t content, engine::Vec2 ex, engine::Vec2 ey);

  Raster* Find(const Key& key);
  Raster& Insert(const Key& key, SurfacePtr surface, int offsetX, int offsetY);
  // Counts a frame and lets idle entries go.
  void EndFrame();
  void Clear();

  size_t Entries() const { return entries_.size(); }
  size_t Bytes() const { return bytes_; }
  int64_t Frame() const { return frame_; }

 private:
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  void Sweep(int64_t keepSince);
  std::unordered_map<Key, Raster, KeyHash> entries_;
  size_t bytes_ = 0;
  int64_t frame_ = 0;
};

}  // namespace render
