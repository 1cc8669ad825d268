/*
 * Decodes a PNG on the first request for its path and afterwards answers from the map, keeping
 * failures as null entries.
 */
#include "render/PictureCache.h"

#include "engine/Log.h"

namespace render {

cairo_surface_t* PictureCache::Get(const std::string& path, engine::Log& log) {
  auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second.get();
  SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    log.Warning("picture '" + path + "' could not be loaded (" +
                cairo_status_to_string(cairo_surface_status(surface.get())) + "); drawing its shapes instead");
    // Stored as null, so later calls neither read the file nor warn again.
    surface.reset();
  }
  return pictures_.emplace(path, std::move(surface)).first->second.get();
}

}  // namespace render
