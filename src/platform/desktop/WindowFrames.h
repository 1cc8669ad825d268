#pragma once
// The frames of the window: the scene is painted into a spare image, and that image reaches the window only
// when it differs from the one shown, straight from shared memory where the X11 presenter can take it, else
// through GTK's own drawing of the area.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/desktop/X11Presenter.h"
#include "render/CairoHandles.h"
#include "render/SceneRenderer.h"

namespace Gtk {
class DrawingArea;
}

namespace engine {
class Scene;
class Log;
}  // namespace engine

namespace platform {

class WindowFrames {
 public:
  // Paints the scene and presents it if it changed. composed: something GTK draws over the frame shows (a
  // native view), so GTK must compose the window. Returns whether the frame equals the one on screen.
  bool Paint(engine::Scene& scene, Gtk::DrawingArea& area, bool composed, engine::Log* log);
  // GTK's drawing of the area: the frame shown, stretched to the area between a resize and the next frame.
  void Draw(cairo_t* c, int width, int height);
  // Forgets the images and the presenter (the window is gone).
  void Reset();

  render::SceneRenderer& Renderer() { return renderer_; }
  int64_t Presented() const { return framesPresented_; }
  void ResetCounts() { framesPresented_ = 0; }
  double RenderCpuSeconds() const { return renderCpuSeconds_; }

  struct Rows {
    int first = 0, end = 0;  // [first, end); empty when the frames are equal
  };
  // The band of rows in which two frames of one size differ: what the presenter sends.
  static Rows DamagedRows(cairo_surface_t* a, cairo_surface_t* b);

 private:

  render::SceneRenderer renderer_;
  // The frame on screen and the one painted next.
  render::SurfacePtr shown_, next_;
  std::unique_ptr<X11Presenter> presenter_;
  bool presenterTried_ = false;
  double renderCpuSeconds_ = 0;
  int64_t framesPresented_ = 0;
};

}  // namespace platform
