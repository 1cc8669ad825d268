#include "render/SceneRenderer.h"

#include <filesystem>
#include <system_error>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "fileio/AtomicFile.h"
#include "render/Paint.h"

namespace render {

// The caches are declared before the painters in the class, so they are already built when the
// painters receive them.
SceneRenderer::SceneRenderer() : world_(text_, pictures_), ui_(text_, pictures_) {}

void SceneRenderer::Render(engine::Scene& scene, cairo_t* cr) {
  last_ = {};
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, scene.ScreenWidth(), scene.ScreenHeight());
  cairo_clip(cr);
  engine::Camera* camera = scene.MainCamera();
  SetColor(cr, camera ? camera->background : kNoCameraBackground);
  // SOURCE replaces what the target held, so a translucent background does not blend with older
  // pixels; OVER has to be back before the painters run.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (camera) {
    cairo_save(cr);
    last_.world = world_.Paint(scene, *camera, cr);
    cairo_restore(cr);
  }
  last_.ui = ui_.Paint(scene, cr);
  cairo_restore(cr);
  // Ending the frame may release text layouts, so it has to follow the UI pass.
  world_.EndFrame();
  text_.EndFrame();
}

SurfacePtr SceneRenderer::RenderImage(engine::Scene& scene) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, scene.ScreenWidth(), scene.ScreenHeight()));
  CairoPtr cr(cairo_create(surface.get()));
  Render(scene, cr.get());
  cairo_surface_flush(surface.get());
  return surface;
}

bool SceneRenderer::WritePng(engine::Scene& scene, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  SurfacePtr image = RenderImage(scene);
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
    return fail(std::string("could not draw the frame: ") + cairo_status_to_string(cairo_surface_status(image.get())));
  std::string png;
  const cairo_status_t st = cairo_surface_write_to_png_stream(
      image.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  if (st != CAIRO_STATUS_SUCCESS) return fail("could not write " + path + ": " + cairo_status_to_string(st));
  // A capture can be taken again, so it is not worth an fsync; the rename still keeps a reader from half a file.
  fileio::WriteOptions options;
  options.durability = fileio::Durability::Unsynced;
  options.mode = 0644;
  options.createFolders = false;
  if (const std::string why = fileio::WriteAtomically(path, png, options); !why.empty())
    return fail("could not write " + path + ": " + why);
  return true;
}

}  // namespace render
