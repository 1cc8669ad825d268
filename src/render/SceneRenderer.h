#pragma once
// Draws an engine::Scene with cairo and pango: the world through the main camera first, then the UI. The same
// code paints the desktop window and writes PNG captures, so a headless capture shows what the window shows.
#include <cairo.h>

#include <string>

#include "render/CairoHandles.h"
#include "render/PictureCache.h"
#include "render/TextCache.h"
#include "render/UiPainter.h"
#include "render/WorldPainter.h"

namespace engine {
class Scene;
}

namespace render {

class SceneRenderer {
 public:
  struct FrameStats {
    WorldPainter::Counts world;
    UiPainter::Counts ui;
  };
  // Shown where no camera is (a screen made only of UI, or nothing at all yet).
  static constexpr engine::Color kNoCameraBackground = engine::Color::Rgb(30, 30, 40);

  SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Paints the current frame onto cr, whose user space covers ScreenWidth() x ScreenHeight() pixels.
  void Render(engine::Scene& scene, cairo_t* cr);
  // The current frame in a new image surface of the scene's screen size.
  SurfacePtr RenderImage(engine::Scene& scene);
  // Writes the current frame as a PNG file (through a temporary file, so a reader never sees half of one);
  // false with the reason in *error when it could not.
  bool WritePng(engine::Scene& scene, const std::string& path, std::string* error = nullptr);

  const FrameStats& LastFrame() const { return last_; }
  TextCache& Text() { return text_; }

 private:
  TextCache text_;
  PictureCache pictures_;
  WorldPainter world_;
  UiPainter ui_;
  FrameStats last_;
};

}  // namespace render
