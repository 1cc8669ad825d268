#include "platform/desktop/WindowFrames.h"

#include <gtkmm/drawingarea.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace platform {
namespace {
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

bool SameSize(cairo_surface_t* s, int w, int h) {
  return s && cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h;
}
}  // namespace

// Scanned from the top and from the bottom: a moving picture stops the scan at once, a still one costs one
// read of both frames.
WindowFrames::Rows WindowFrames::DamagedRows(cairo_surface_t* a, cairo_surface_t* b) {
  const int h = cairo_image_surface_get_height(a);
  const size_t stride = size_t(cairo_image_surface_get_stride(a));
  const unsigned char *pa = cairo_image_surface_get_data(a), *pb = cairo_image_surface_get_data(b);
  auto same = [&](int row) { return std::memcmp(pa + row * stride, pb + row * stride, stride) == 0; };
  int first = 0;
  while (first < h && same(first)) ++first;
  if (first == h) return {};
  int end = h;
  while (end > first + 1 && same(end - 1)) --end;
  return {first, end};
}

// A still screen costs one paint and a compare, and the window's own drawing does not run at all.
bool WindowFrames::Paint(engine::Scene& scene, Gtk::DrawingArea& area, bool composed, engine::Log* log) {
  if (!presenterTried_ && area.get_mapped()) {
    presenterTried_ = true;
    std::string why;
    presenter_ = X11Presenter::Create(GTK_WIDGET(area.gobj()), why);
    if (log) {
      if (presenter_) log->Info("window: frames go to the window straight from shared memory");
      else log->Debug("window: frames go through GTK (" + why + ")");
    }
  }
  const int w = std::max(1, scene.ScreenWidth()), h = std::max(1, scene.ScreenHeight());
  if (!SameSize(next_.get(), w, h)) {
    next_.reset();
    if (presenter_) next_ = presenter_->NewImage(w, h);
    if (!next_) next_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  }
  {
    const double began = ThreadCpuSeconds();
    render::CairoPtr cr(cairo_create(next_.get()));
    renderer_.Render(scene, cr.get());
    renderCpuSeconds_ += ThreadCpuSeconds() - began;
  }
  cairo_surface_flush(next_.get());
  Rows damage{0, h};
  if (SameSize(shown_.get(), w, h)) damage = DamagedRows(shown_.get(), next_.get());
  const bool same = damage.end <= damage.first;
  if (!same) {
    std::swap(shown_, next_);
    // Native views are drawn by GTK over the frame: while one shows, GTK composes the window. The presenter
    // sends only the rows that changed since the frame on screen.
    if (presenter_ && !composed && presenter_->Present(shown_.get(), damage.first, damage.end)) ++framesPresented_;
    else area.queue_draw();
  }
  return same;
}

void WindowFrames::Draw(cairo_t* c, int width, int height) {
  if (!shown_) {
    render::SetColor(c, render::SceneRenderer::kNoCameraBackground);
    cairo_paint(c);
    return;
  }
  const int w = cairo_image_surface_get_width(shown_.get()), h = cairo_image_surface_get_height(shown_.get());
  cairo_save(c);
  // Between a resize and the scene's next frame, stretch rather than leave an unpainted edge.
  if (width != w || height != h) cairo_scale(c, double(width) / w, double(height) / h);
  cairo_set_source_surface(c, shown_.get(), 0, 0);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_paint(c);
  cairo_restore(c);
  ++framesPresented_;
}

void WindowFrames::Reset() {
  shown_.reset();
  next_.reset();
  presenter_.reset();
  presenterTried_ = false;
}

}  // namespace platform
