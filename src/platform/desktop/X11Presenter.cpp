#include "platform/desktop/X11Presenter.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/x11/gdkx.h>
#endif

namespace platform {

#ifdef GDK_WINDOWING_X11
namespace {
// Only the address matters: cairo uses it as the key, so a surface not made by NewImage yields
// null in Present.
const cairo_user_data_key_t kImageKey{};

// Owns one segment and its X record, also when half built: the destructor undoes just the steps
// that were reached, so NewImage can simply return early. It keeps its own display pointer because
// a surface may outlive the presenter, though not the display connection.
struct ShmImage {
  Display* display = nullptr;
  XShmSegmentInfo info{};
  XImage* image = nullptr;
  bool attached = false;
  ~ShmImage() {
    if (attached) XShmDetach(display, &info);
    if (image) XDestroyImage(image);  // frees the image record only; its pixels are the segment's
    if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
  }
};
}  // namespace

// Only gc belongs to the presenter; the other handles are borrowed from GTK.
struct X11Presenter::State {
  GtkWidget* area = nullptr;
  GdkDisplay* gdkDisplay = nullptr;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
};

std::unique_ptr<X11Presenter> X11Presenter::Create(GtkWidget* area, std::string& why) {
  GtkNative* native = area ? gtk_widget_get_native(area) : nullptr;
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  if (!surface || !gtk_widget_get_mapped(area)) {
    why = "the window is not shown yet";
    return nullptr;
  }
  if (!GDK_IS_X11_SURFACE(surface)) {
    why = "not an X11 window";
    return nullptr;
  }
  GskRenderer* renderer = gtk_native_get_renderer(native);
  if (!renderer || !GSK_IS_CAIRO_RENDERER(renderer)) {
    why = "GTK draws this window with GL";
    return nullptr;
  }
  // Present copies pixels one to one; at scale 2 a 100-wide area would cover 200 window pixels.
  if (gdk_surface_get_scale_factor(surface) != 1) {
    why = "the window is scaled";
    return nullptr;
  }
  auto s = std::make_unique<State>();
  s->area = area;
  s->gdkDisplay = gdk_surface_get_display(surface);
  s->display = gdk_x11_display_get_xdisplay(s->gdkDisplay);
  s->window = gdk_x11_surface_get_xid(surface);
  if (!XShmQueryExtension(s->display)) {
    why = "the X server has no shared-memory images";
    return nullptr;
  }
  XWindowAttributes attrs;
  // GTK asks for a 32-bit visual where it can; frames are opaque, so their alpha is always full.
  if (!XGetWindowAttributes(s->display, s->window, &attrs) || (attrs.depth != 24 && attrs.depth != 32) ||
      !attrs.visual ||
      attrs.visual->red_mask != 0xff0000 || attrs.visual->green_mask != 0xff00 || attrs.visual->blue_mask != 0xff) {
    why = "the window's pixel format is not 8-bit RGB";
    return nullptr;
  }
  s->visual = attrs.visual;
  s->depth = attrs.depth;
  s->gc = XCreateGC(s->display, s->window, 0, nullptr);
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(s)));
}

X11Presenter::X11Presenter(std::unique_ptr<State> state) : s_(std::move(state)) {}

cairo_format_t X11Presenter::Format() const { return s_->depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24; }

X11Presenter::~X11Presenter() {
  if (s_->gc) XFreeGC(s_->display, s_->gc);
}

render::SurfacePtr X11Presenter::NewImage(int width, int height) {
  auto img = std::make_unique<ShmImage>();
  img->display = s_->display;
  img->image = XShmCreateImage(s_->display, s_->visual, s_->depth, ZPixmap, nullptr, &img->info, width, height);
  // The surface below is laid over the XImage's rows, so both must agree on the stride: width 101
  // needs 404 bytes.
  if (!img->image || img->image->bits_per_pixel != 32 ||
      img->image->bytes_per_line != cairo_format_stride_for_width(Format(), width))
    return nullptr;
  img->info.shmid = shmget(IPC_PRIVATE, size_t(img->image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (img->info.shmid < 0) return nullptr;
  img->info.shmaddr = static_cast<char*>(shmat(img->info.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  if (img->info.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(img->info.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  img->image->data = img->info.shmaddr;
  img->info.readOnly = True;
  // XShmAttach only queues a request, and a refusal comes back later as an X error, which would by
  // default end the program. The XSync brings the answer in while the trap is set, and also makes
  // sure the server has attached before the segment is marked for removal.
  gdk_x11_display_error_trap_push(s_->gdkDisplay);
  const bool attached = XShmAttach(s_->display, &img->info);
  XSync(s_->display, False);
  const bool failed = gdk_x11_display_error_trap_pop(s_->gdkDisplay) != 0;
  shmctl(img->info.shmid, IPC_RMID, nullptr);
  if (!attached || failed) return nullptr;
  img->attached = true;
  render::SurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img->info.shmaddr),
                                                                 Format(), width, height,
                                                                 img->image->bytes_per_line));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The segment lives as long as the surface painted into it.
  if (cairo_surface_set_user_data(surface.get(), &kImageKey, img.get(),
                                  [](void* p) { delete static_cast<ShmImage*>(p); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  // From here the surface frees the record; on the failure above img still does, after the surface
  // is gone.
  img.release();
  return surface;
}

bool X11Presenter::Present(cairo_surface_t* image, int firstRow, int endRow) {
  auto* img = static_cast<ShmImage*>(cairo_surface_get_user_data(image, &kImageKey));
  if (!img || img->display != s_->display) return false;
  GtkNative* native = gtk_widget_get_native(s_->area);
  if (!native || !gtk_widget_get_mapped(s_->area)) return false;
  // Moved to a scaled monitor: GTK scales the frame up from here on.
  GdkSurface* surface = gtk_native_get_surface(native);
  if (!surface || gdk_surface_get_scale_factor(surface) != 1) return false;
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(native, &sx, &sy);
  graphene_point_t at;
  if (!gtk_widget_compute_point(s_->area, GTK_WIDGET(native), graphene_point_zero(), &at)) return false;
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int aw = gtk_widget_get_width(s_->area), ah = gtk_widget_get_height(s_->area);
  // A frame of another size than the area (mid-resize) goes through GTK, which stretches it.
  if (w != aw || h != ah) return false;
  cairo_surface_flush(image);
  const int y0 = std::clamp(firstRow, 0, h), y1 = endRow < 0 ? h : std::clamp(endRow, y0, h);
  if (y1 <= y0) return true;
  XShmPutImage(s_->display, s_->window, s_->gc, img->image, 0, y0, int(sx + at.x), int(sy + at.y) + y0, unsigned(w),
               unsigned(y1 - y0), False);
  XSync(s_->display, False);
  return true;
}

#else

struct X11Presenter::State {};
std::unique_ptr<X11Presenter> X11Presenter::Create(GtkWidget*, std::string& why) {
  why = "built without X11";
  return nullptr;
}
X11Presenter::X11Presenter(std::unique_ptr<State> state) : s_(std::move(state)) {}
X11Presenter::~X11Presenter() = default;
cairo_format_t X11Presenter::Format() const { return CAIRO_FORMAT_RGB24; }
render::SurfacePtr X11Presenter::NewImage(int, int) { return nullptr; }
bool X11Presenter::Present(cairo_surface_t*, int, int) { return false; }

#endif

}  // namespace platform
