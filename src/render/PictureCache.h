#pragma once
// Optional picture files (PNG) for sprites and images, loaded once; a file that does not load is remembered
// as missing and reported once, so the shapes it would replace are drawn instead.
#include <cairo.h>

#include <string>
#include <unordered_map>

#include "render/CairoHandles.h"

namespace engine {
class Log;
}

namespace render {

class PictureCache {
 public:
  // The loaded picture, or nullptr when the file is missing or not a PNG.
  cairo_surface_t* Get(const std::string& path, engine::Log& log);
  size_t Size() const { return pictures_.size(); }

 private:
  std::unordered_map<std::string, SurfacePtr> pictures_;
};

}  // namespace render
