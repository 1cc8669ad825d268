#pragma once
// Presents finished frames straight into the window on X11, from two shared-memory images that are reused for
// as long as the size stays. GTK's cairo renderer would otherwise copy each frame through a window-sized image
// in a fresh shared-memory segment, whose page faults cost several times the painting itself. Used only where
// GTK draws the window with cairo (a GL renderer owns the window's pixels), at scale 1 and 8-bit RGB.
#include <cairo.h>

#include <memory>
#include <string>

#include "render/CairoHandles.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

class X11Presenter {
 public:
  // For the window holding `area`, once mapped; nothing (and why) where frames cannot be presented directly.
  static std::unique_ptr<X11Presenter> Create(GtkWidget* area, std::string& why);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // A frame image in shared memory the X server reads from; nothing when none can be made.
  render::SurfacePtr NewImage(int width, int height);
  // RGB24, or ARGB32 for a 32-bit window (the renderer paints every pixel opaque).
  cairo_format_t Format() const;
  // Copies an image made by NewImage to the area's place in the window and waits until the server has read it,
  // so the image can be painted again. False when it could not (the caller presents through GTK).
  // Only rows [firstRow, endRow) when given (what changed since the frame on screen).
  bool Present(cairo_surface_t* image, int firstRow = 0, int endRow = -1);

 private:
  struct State;
  explicit X11Presenter(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace platform
