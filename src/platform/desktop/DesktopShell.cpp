#include "platform/desktop/DesktopShell.h"

#include <epoxy/gl.h>
#include <gdkmm/frameclock.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/eventcontrollerscroll.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>
#include <malloc.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIEventSystem.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/KeyNames.h"
#include "platform/desktop/X11Presenter.h"
#include "render/SceneRenderer.h"
#include "render/UiPainter.h"

namespace platform {
namespace {
using engine::PointerEvent;

// GDK numbers buttons 1 primary, 2 middle, 3 secondary; the engine 0 primary, 1 secondary, 2 middle.
int EngineButton(unsigned int gdkButton) {
  switch (gdkButton) {
    case 2: return 2;
    case 3: return 1;
    default: return 0;
  }
}

bool LaunchWithDesktop(const std::string& url, std::string& error) {
  GError* e = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &e)) return true;
  error = e ? e->message : "no application for this address";
  if (e) g_error_free(e);
  return false;
}

bool IsWebOrMail(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  std::string lower;
  for (const char* c = scheme; *c; ++c) lower += static_cast<char>(g_ascii_tolower(*c));
  g_free(scheme);
  return lower == "http" || lower == "https" || lower == "mailto";
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// GTK's GL renderer on a software rasteriser costs about twice its cairo renderer per frame: when the display's
// GL is only software (or missing), and the user has not chosen, the cairo renderer is used. Returns the choice.
std::string ChooseGskRenderer(engine::Log* log) {
  if (const char* chosen = std::getenv("GSK_RENDERER"); chosen && *chosen) return chosen;
  std::string glName;
  GdkDisplay* display = gdk_display_get_default();
  GError* error = nullptr;
  GdkGLContext* gl = display ? gdk_display_create_gl_context(display, &error) : nullptr;
  if (gl && gdk_gl_context_realize(gl, &error)) {
    gdk_gl_context_make_current(gl);
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) glName = name;
    gdk_gl_context_clear_current();
  }
  if (gl) g_object_unref(gl);
  if (error) g_error_free(error);
  bool software = glName.empty();
  for (const char* s : {"llvmpipe", "softpipe", "swrast", "Software", "software"})
    software = software || glName.find(s) != std::string::npos;
  if (!software) return "default";
  setenv("GSK_RENDERER", "cairo", 1);
  if (log)
    log->Info("display: " + (glName.empty() ? std::string("no GL") : "software GL (" + glName + ")") +
              ", drawing the window with cairo");
  return "cairo";
}
}  // namespace

struct DesktopShell::Impl {
  Impl(DesktopShell& s, DesktopOptions o) : self(s), options(std::move(o)) {}

  DesktopShell& self;
  DesktopOptions options;
  engine::Scene* scene = nullptr;
  render::SceneRenderer renderer;
  FramePacer pacer;
  Glib::RefPtr<Gtk::Application> app;
  std::unique_ptr<Gtk::Window> window;
  Gtk::Overlay* overlay = nullptr;
  Gtk::DrawingArea* area = nullptr;
  guint tickId = 0;

  GtkIMContext* im = nullptr;
  bool imActive = false;
  std::vector<std::string> pendingCommits;
  std::optional<std::string> preeditAfterCommit;

  std::set<std::string> heldKeys;
  bool dragging = false;
  double dragX = 0, dragY = 0;
  int dragButton = 0;
  double pointerX = 0, pointerY = 0;

  // The frame on screen and the one painted next; a new frame equal to the shown one is not presented.
  render::SurfacePtr shown, next;
  std::unique_ptr<X11Presenter> presenter;
  bool presenterTried = false;
  double renderCpuSeconds = 0;
  size_t lastDifference = 0;
  static constexpr int kStillFramesBeforeIdle = 60;
  int stillFrames = 0;
  int64_t idleTicks = 0;
  bool inputSeen = false;
  int64_t framesPainted = 0, framesPresented = 0;
  std::vector<std::function<void(int64_t)>> frameCallbacks;
  std::string gskRenderer;
  int stoppedBySignal = 0;
  std::vector<guint> signalSources;

  struct NativeView {
    std::string kind;
    engine::NativeViewRect rect;
    bool visible = false;
    bool unknownKindLogged = false;
    std::unique_ptr<Gtk::Widget> widget;
  };
  NativeViewFactory nativeFactory;
  std::map<std::string, NativeView> nativeViews;
  bool quitRequested = false;
  guint inhibitCookie = 0;
  bool inhibitWarned = false;
  UrlLauncher launcher;

  engine::Log* Log() const { return scene ? &scene->log() : self.log_; }

  void Inject(PointerEvent::Type type, double x, double y, int button) {
    pointerX = x;
    pointerY = y;
    inputSeen = true;
    if (scene) scene->InjectPointer({type, static_cast<float>(x), static_cast<float>(y), button});
  }

  void BuildWindow() {
    window = std::make_unique<Gtk::Window>();
    window->set_title(options.title);
    window->set_default_size(options.width, options.height);
    overlay = Gtk::make_managed<Gtk::Overlay>();
    area = Gtk::make_managed<Gtk::DrawingArea>();
    area->set_hexpand(true);
    area->set_vexpand(true);
    area->set_focusable(true);
    overlay->set_child(*area);
    window->set_child(*overlay);
    area->set_draw_func(sigc::mem_fun(*this, &Impl::OnDraw));
    area->signal_resize().connect([this](int w, int h) {
      inputSeen = true;
      if (scene) scene->SetScreenSize(w, h);
    });
    tickId = area->add_tick_callback(sigc::mem_fun(*this, &Impl::OnTick));
    AddPointerControllers();
    AddKeyController();
    CreateInputMethod();
    window->property_is_active().signal_changed().connect([this] { OnActiveChanged(); });
    app->add_window(*window);
    if (options.fullscreen) window->fullscreen();
    for (auto& [id, view] : nativeViews) Realise(id, view);
    window->present();
    area->grab_focus();
    if (self.keepScreenOn_) ApplyInhibit(true);
    if (quitRequested) app->quit();
  }

  void AddPointerControllers() {
    auto drag = Gtk::GestureDrag::create();
    drag->set_button(0);
    Gtk::GestureDrag* d = drag.get();
    drag->signal_drag_begin().connect([this, d](double x, double y) {
      dragging = true;
      dragX = x;
      dragY = y;
      dragButton = EngineButton(d->get_current_button());
      area->grab_focus();
      Inject(PointerEvent::Type::Move, x, y, dragButton);
      Inject(PointerEvent::Type::Down, x, y, dragButton);
    });
    drag->signal_drag_update().connect([this](double dx, double dy) {
      Inject(PointerEvent::Type::Move, dragX + dx, dragY + dy, dragButton);
    });
    drag->signal_drag_end().connect([this](double dx, double dy) {
      if (!dragging) return;
      dragging = false;
      Inject(PointerEvent::Type::Up, dragX + dx, dragY + dy, dragButton);
    });
    // A touch taken over by the system, or a grab lost: release, so nothing stays pressed.
    drag->signal_cancel().connect([this](Gdk::EventSequence*) {
      if (!dragging) return;
      dragging = false;
      Inject(PointerEvent::Type::Up, pointerX, pointerY, dragButton);
    });
    area->add_controller(drag);

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_motion().connect([this](double x, double y) {
      if (!dragging) Inject(PointerEvent::Type::Move, x, y, 0);
    });
    // Leaving the window ends any hover highlight.
    motion->signal_leave().connect([this] {
      if (!dragging) Inject(PointerEvent::Type::Move, -1, -1, 0);
    });
    area->add_controller(motion);

    auto scroll = Gtk::EventControllerScroll::create();
    scroll->set_flags(Gtk::EventControllerScroll::Flags::VERTICAL);
    scroll->signal_scroll().connect(
        [this](double, double dy) {
          inputSeen = true;
          if (scene)
            scene->InjectPointer({PointerEvent::Type::Scroll, static_cast<float>(pointerX),
                                  static_cast<float>(pointerY), 0, static_cast<float>(dy)});
          return true;
        },
        false);
    area->add_controller(scroll);
  }

  void AddKeyController() {
    auto keys = Gtk::EventControllerKey::create();
    // Before the window's own key handling, so Tab and the arrows reach the engine instead of moving focus.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    Gtk::EventControllerKey* k = keys.get();
    keys->signal_key_pressed().connect(
        [this, k](guint keyval, guint, Gdk::ModifierType) { return OnKey(k, keyval, true); }, false);
    keys->signal_key_released().connect([this, k](guint keyval, guint, Gdk::ModifierType) { OnKey(k, keyval, false); });
    window->add_controller(keys);
  }

  bool OnKey(Gtk::EventControllerKey* controller, guint keyval, bool down) {
    const std::string name = EngineKeyName(keyval);
    inputSeen = true;
    // Modifiers are held state for the engine and stay visible to the input method, whose compose
    // sequences (Ctrl+Shift+U) watch their presses and releases.
    if (name == "Shift" || name == "Control") {
      if (scene && (down ? heldKeys.insert(name).second : heldKeys.erase(name) > 0)) scene->InjectKey({name, down});
      if (imActive && im) {
        GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller->gobj()));
        if (event) return gtk_im_context_filter_keypress(im, event);
      }
      return false;
    }
    // A key the engine saw go down hears its release even if a text field took the focus meanwhile, so
    // nothing stays held.
    if (!down && scene && heldKeys.erase(name)) {
      scene->InjectKey({name, false});
      return true;
    }
    if (imActive && im) {
      GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller->gobj()));
      if (event && gtk_im_context_filter_keypress(im, event)) return true;
    }
    if (down && keyval == GDK_KEY_F11) {
      if (window->property_fullscreened().get_value()) window->unfullscreen();
      else window->fullscreen();
      return true;
    }
    if (name.empty() || !scene || !down) return false;
    heldKeys.insert(name);
    scene->InjectKey({name, true});
    return true;
  }

  void OnActiveChanged() {
    if (window->property_is_active().get_value()) {
      if (imActive && im) gtk_im_context_focus_in(im);
      return;
    }
    // Key releases that happen in another window never reach us: let go of everything held.
    if (scene)
      for (const auto& k : heldKeys) scene->InjectKey({k, false});
    heldKeys.clear();
    if (imActive && im) gtk_im_context_focus_out(im);
  }

  void CreateInputMethod() {
    im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(im, GTK_WIDGET(area->gobj()));
    gtk_im_context_set_use_preedit(im, TRUE);
    g_signal_connect(im, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer data) {
                       auto* self = static_cast<Impl*>(data);
                       self->pendingCommits.emplace_back(text ? text : "");
                       self->inputSeen = true;
                       self->preeditAfterCommit.reset();
                     }),
                     this);
    g_signal_connect(im, "preedit-changed", G_CALLBACK(+[](GtkIMContext* ctx, gpointer data) {
                       gchar* text = nullptr;
                       gtk_im_context_get_preedit_string(ctx, &text, nullptr, nullptr);
                       static_cast<Impl*>(data)->OnPreedit(text ? text : "");
                       g_free(text);
                     }),
                     this);
    g_signal_connect(im, "preedit-end", G_CALLBACK(+[](GtkIMContext*, gpointer data) {
                       static_cast<Impl*>(data)->OnPreedit("");
                     }),
                     this);
  }

  // A composition reported after a commit waits until the committed text has reached the field; otherwise
  // the field's insert would wipe it.
  void OnPreedit(const std::string& text) {
    inputSeen = true;
    if (!pendingCommits.empty()) preeditAfterCommit = text;
    else if (scene) scene->InjectPreedit(text);
  }

  void UpdateInputMethod() {
    const bool wants = scene->ui().WantsText();
    if (wants != imActive) {
      imActive = wants;
      if (wants) {
        gtk_im_context_focus_in(im);
      } else {
        gtk_im_context_reset(im);
        gtk_im_context_focus_out(im);
      }
    }
    if (!imActive) return;
    // The candidate window of an input method opens next to the field being typed in.
    if (engine::InputField* f = scene->ui().Focused()) {
      const render::PixelRect r = render::UiPixelRect(f->gameObject());
      GdkRectangle where{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                         static_cast<int>(r.height)};
      gtk_im_context_set_cursor_location(im, &where);
    }
  }

  bool OnTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (!scene) return true;
    const auto step = pacer.OnFrame(clock->get_frame_time(), scene->TargetFrameRate());
    if (!step) return true;
    for (auto& text : pendingCommits) scene->InjectText(std::move(text));
    pendingCommits.clear();
    scene->Tick(*step);
    if (preeditAfterCommit) {
      scene->InjectPreedit(*preeditAfterCommit);
      preeditAfterCommit.reset();
    }
    UpdateInputMethod();
    // A screen that has held still for a second is painted on every fourth tick only, until input arrives or
    // it moves again: a menu waiting for the user then costs next to nothing.
    const bool idle = stillFrames >= kStillFramesBeforeIdle && !inputSeen && ++idleTicks % 4 != 0;
    inputSeen = false;
    if (!idle) PaintFrame();
    if (quitRequested) app->quit();
    return true;
  }

  static bool SameSize(cairo_surface_t* s, int w, int h) {
    return s && cairo_image_surface_get_width(s) == w && cairo_image_surface_get_height(s) == h;
  }

  // Moving pictures tend to differ where they differed last frame: that stretch is compared first, so a
  // changed frame rarely pays for a full compare.
  bool SameContent(cairo_surface_t* a, cairo_surface_t* b) {
    const size_t size = size_t(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
    const unsigned char *pa = cairo_image_surface_get_data(a), *pb = cairo_image_surface_get_data(b);
    constexpr size_t kProbe = 16 * 1024;
    const size_t from = std::min(lastDifference, size), len = std::min(kProbe, size - from);
    if (std::memcmp(pa + from, pb + from, len) != 0) return false;
    for (size_t at = 0; at < size; at += kProbe)
      if (std::memcmp(pa + at, pb + at, std::min(kProbe, size - at)) != 0) {
        lastDifference = at;
        return false;
      }
    return true;
  }

  // Paints the scene into the spare image and presents it only if it differs from the one shown: a still
  // screen then costs one paint and a compare, and the window's own drawing does not run at all.
  void PaintFrame() {
    if (!presenterTried && area->get_mapped()) {
      presenterTried = true;
      std::string why;
      presenter = X11Presenter::Create(GTK_WIDGET(area->gobj()), why);
      if (Log()) {
        if (presenter) Log()->Info("window: frames go to the window straight from shared memory");
        else Log()->Debug("window: frames go through GTK (" + why + ")");
      }
    }
    const int w = std::max(1, scene->ScreenWidth()), h = std::max(1, scene->ScreenHeight());
    if (!SameSize(next.get(), w, h)) {
      next.reset();
      if (presenter) next = presenter->NewImage(w, h);
      if (!next) next.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    }
    {
      const double began = ThreadCpuSeconds();
      render::CairoPtr cr(cairo_create(next.get()));
      renderer.Render(*scene, cr.get());
      renderCpuSeconds += ThreadCpuSeconds() - began;
    }
    cairo_surface_flush(next.get());
    const bool same = SameSize(shown.get(), w, h) && SameContent(shown.get(), next.get());
    stillFrames = same ? stillFrames + 1 : 0;
    if (!same) {
      std::swap(shown, next);
      // Native views are drawn by GTK over the frame: while one shows, GTK composes the window.
      if (presenter && !NativeViewShown() && presenter->Present(shown.get())) ++framesPresented;
      else area->queue_draw();
    }
    const int64_t frame = ++framesPainted;
    for (auto& cb : std::vector<std::function<void(int64_t)>>(frameCallbacks)) cb(frame);
  }

  bool NativeViewShown() const {
    for (const auto& [id, v] : nativeViews)
      if (v.widget && v.widget->get_visible()) return true;
    return false;
  }

  void Realise(const std::string& id, NativeView& v) {
    if (!overlay) return;
    if (!v.widget) {
      v.widget = nativeFactory.Make(v.kind, id);
      if (!v.widget) {
        if (!v.unknownKindLogged && Log())
          Log()->Warning("native view '" + id + "': no view of kind '" + v.kind + "' can be made here");
        v.unknownKindLogged = true;
        return;
      }
      v.widget->set_halign(Gtk::Align::START);
      v.widget->set_valign(Gtk::Align::START);
      overlay->add_overlay(*v.widget);
    }
    const engine::NativeViewRect& r = v.rect;
    const bool sized = r.width > 0 && r.height > 0;
    if (sized) {
      v.widget->set_margin_start(std::max(0, r.x));
      v.widget->set_margin_top(std::max(0, r.y));
      // A rect reaching left of or above the window keeps its right and bottom edges where they were asked.
      v.widget->set_size_request(std::max(1, r.width + std::min(0, r.x)), std::max(1, r.height + std::min(0, r.y)));
    }
    v.widget->set_visible(v.visible && sized);
  }

  void Unrealise(NativeView& v) {
    if (!v.widget) return;
    if (overlay && v.widget->get_parent() == overlay) overlay->remove_overlay(*v.widget);
    v.widget.reset();
  }

  void OnDraw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    cairo_t* c = cr->cobj();
    if (!shown) {
      render::SetColor(c, render::SceneRenderer::kNoCameraBackground);
      cairo_paint(c);
      return;
    }
    const int w = cairo_image_surface_get_width(shown.get()), h = cairo_image_surface_get_height(shown.get());
    cairo_save(c);
    // Between a resize and the scene's next frame, stretch rather than leave an unpainted edge.
    if (width != w || height != h) cairo_scale(c, double(width) / w, double(height) / h);
    cairo_set_source_surface(c, shown.get(), 0, 0);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_restore(c);
    ++framesPresented;
  }

  void ApplyInhibit(bool on) {
    if (!app || !window) return;
    if (on && inhibitCookie == 0) {
      inhibitCookie = app->inhibit(*window, Gtk::Application::InhibitFlags::IDLE, "Exercising with Brevantix");
      if (inhibitCookie == 0 && !inhibitWarned && Log()) {
        Log()->Warning("display: the desktop did not agree to keep the screen awake (no session manager)");
        inhibitWarned = true;
      }
    } else if (!on && inhibitCookie != 0) {
      app->uninhibit(inhibitCookie);
      inhibitCookie = 0;
    }
  }

  void Teardown() {
    ApplyInhibit(false);
    if (area && tickId) area->remove_tick_callback(tickId);
    tickId = 0;
    if (im) {
      g_signal_handlers_disconnect_by_data(im, this);
      gtk_im_context_set_client_widget(im, nullptr);
      g_object_unref(im);
      im = nullptr;
    }
    imActive = false;
    for (auto& [id, view] : nativeViews) Unrealise(view);
    pendingCommits.clear();
    heldKeys.clear();
    dragging = false;
    for (guint id : signalSources) g_source_remove(id);
    signalSources.clear();
    shown.reset();
    next.reset();
    presenter.reset();
    presenterTried = false;
    window.reset();
    overlay = nullptr;
    area = nullptr;
    app.reset();
  }

  void CatchStopSignals() {
    for (int sig : {SIGTERM, SIGINT}) {
      auto* data = new std::pair<Impl*, int>(this, sig);
      signalSources.push_back(g_unix_signal_add_full(
          G_PRIORITY_HIGH,
          sig,
          +[](gpointer p) -> gboolean {
            auto* d = static_cast<std::pair<Impl*, int>*>(p);
            Impl& m = *d->first;
            if (m.Log()) m.Log()->Info(std::string("stopping on ") + (d->second == SIGTERM ? "SIGTERM" : "SIGINT"));
            m.stoppedBySignal = d->second;
            m.self.Quit();
            return G_SOURCE_CONTINUE;
          },
          data, +[](gpointer p) { delete static_cast<std::pair<Impl*, int>*>(p); }));
    }
  }
};

DesktopShell::DesktopShell(DesktopOptions options) : impl_(std::make_unique<Impl>(*this, std::move(options))) {}

DesktopShell::~DesktopShell() { impl_->Teardown(); }

bool DesktopShell::DisplayAvailable() { return gtk_init_check(); }

int DesktopShell::Run(engine::Scene& scene) {
  Impl& m = *impl_;
  m.scene = &scene;
  if (!DisplayAvailable()) {
    scene.log().Error("no display to open a window on: set DISPLAY (or WAYLAND_DISPLAY), or run under xvfb-run");
    m.scene = nullptr;
    return 3;
  }
  scene.SetScreenSize(m.options.width, m.options.height);
  m.framesPainted = 0;
  m.framesPresented = 0;
  m.stillFrames = 0;
  m.stoppedBySignal = 0;
  m.pacer = FramePacer();
  m.quitRequested = false;
  m.gskRenderer = ChooseGskRenderer(&scene.log());
  // Where GTK presents the frames, it allocates and frees a window-sized image for each. Kept on the heap
  // instead of fresh mappings (or a trimmed heap top) each time, they cost no page faults: under Xvfb that was
  // about half the CPU of a frame.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  m.CatchStopSignals();
  m.app = Gtk::Application::create(m.options.appId, Gio::Application::Flags::NON_UNIQUE);
  m.app->signal_activate().connect([&m] { m.BuildWindow(); });
  char arg0[] = "brevantix";
  char* argv[] = {arg0, nullptr};
  const int status = m.app->run(1, argv);
  m.Teardown();
  m.scene = nullptr;
  return status;
}

void DesktopShell::OnFramePainted(std::function<void(int64_t)> callback) {
  impl_->frameCallbacks.push_back(std::move(callback));
}

int64_t DesktopShell::FramesPainted() const { return impl_->framesPainted; }
int64_t DesktopShell::FramesPresented() const { return impl_->framesPresented; }
double DesktopShell::RenderCpuSeconds() const { return impl_->renderCpuSeconds; }
const std::string& DesktopShell::GskRenderer() const { return impl_->gskRenderer; }
int DesktopShell::StoppedBySignal() const { return impl_->stoppedBySignal; }
NativeViewFactory& DesktopShell::NativeViews() { return impl_->nativeFactory; }

Gtk::Widget* DesktopShell::NativeViewWidget(const std::string& id) {
  auto it = impl_->nativeViews.find(id);
  return it != impl_->nativeViews.end() ? it->second.widget.get() : nullptr;
}

void DesktopShell::RequestSize(int width, int height) {
  if (impl_->window) impl_->window->set_default_size(width, height);
  impl_->options.width = width;
  impl_->options.height = height;
}

Gtk::Window* DesktopShell::Window() { return impl_->window.get(); }

void DesktopShell::PlaceOverlay(Gtk::Widget& widget, int x, int y, int width, int height) {
  Impl& m = *impl_;
  if (!m.overlay) {
    if (auto* log = LogOrNull()) log->Warning("overlay: the window is not open; widget not placed");
    return;
  }
  if (widget.get_parent() != m.overlay) m.overlay->add_overlay(widget);
  widget.set_halign(Gtk::Align::START);
  widget.set_valign(Gtk::Align::START);
  widget.set_margin_start(std::max(0, x));
  widget.set_margin_top(std::max(0, y));
  widget.set_size_request(std::max(1, width), std::max(1, height));
}

void DesktopShell::RemoveOverlay(Gtk::Widget& widget) {
  if (impl_->overlay && widget.get_parent() == impl_->overlay) impl_->overlay->remove_overlay(widget);
}

void DesktopShell::SetUrlLauncher(UrlLauncher launcher) { impl_->launcher = std::move(launcher); }

bool DesktopShell::ScreenSleepInhibited() const { return impl_->inhibitCookie != 0; }

engine::Log* DesktopShell::LogOrNull() const { return impl_->Log(); }

bool DesktopShell::CaptureScreen(const std::string& path) {
  if (!impl_->scene) return false;
  std::string error;
  if (impl_->renderer.WritePng(*impl_->scene, path, &error)) return true;
  impl_->scene->log().Warning("capture: " + error);
  return false;
}

void DesktopShell::SetKeepScreenOn(bool on) {
  keepScreenOn_ = on;
  impl_->ApplyInhibit(on);
}

void DesktopShell::OpenUrl(const std::string& url, OpenedFun done) {
  engine::Log* log = LogOrNull();
  if (!IsWebOrMail(url)) {
    if (log) log->Warning("open address: refused '" + url + "': only http, https and mailto addresses are opened");
    if (done) done("only http, https and mailto addresses are opened");
    return;
  }
  auto finish = [this, url, done](const std::string& error) {
    engine::Log* log = LogOrNull();
    if (error.empty()) {
      if (log) log->Info("open address: " + url);
    } else if (log) {
      log->Warning("open address: could not open " + url + ": " + error);
    }
    if (done) done(error);
  };
  if (!impl_->launcher && impl_->window) {
    // GTK hands the address to the desktop portal when sandboxed, otherwise to the default handler.
    auto* pending = new std::function<void(const std::string&)>(finish);
    gtk_show_uri_full(
        GTK_WINDOW(impl_->window->gobj()), url.c_str(), GDK_CURRENT_TIME, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(const std::string&)>> f(
              static_cast<std::function<void(const std::string&)>*>(data));
          GError* e = nullptr;
          const bool ok = gtk_show_uri_full_finish(GTK_WINDOW(source), result, &e);
          const std::string why = ok ? "" : (e ? e->message : "no application for this address");
          if (e) g_error_free(e);
          (*f)(why);
        },
        pending);
    return;
  }
  std::string error;
  const bool ok = impl_->launcher ? impl_->launcher(url, error) : LaunchWithDesktop(url, error);
  finish(ok ? "" : (error.empty() ? "no application for this address" : error));
}

void DesktopShell::Quit() {
  impl_->quitRequested = true;
  if (impl_->app && impl_->window) impl_->app->quit();
}

void DesktopShell::SetClipboardText(const std::string& text) {
  if (!impl_->window) return engine::Shell::SetClipboardText(text);
  gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(impl_->window->gobj())), text.c_str());
}

void DesktopShell::RequestClipboardText(std::function<void(const std::string&)> done) {
  if (!impl_->window) return engine::Shell::RequestClipboardText(std::move(done));
  // The session answers later on the main loop; an empty or non-text clipboard answers "".
  auto* pending = new std::function<void(const std::string&)>(std::move(done));
  gdk_clipboard_read_text_async(
      gtk_widget_get_clipboard(GTK_WIDGET(impl_->window->gobj())), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(const std::string&)>> answer(
            static_cast<std::function<void(const std::string&)>*>(data));
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        const std::string value = text ? text : "";
        g_free(text);
        (*answer)(value);
      },
      pending);
}

void DesktopShell::Report(std::string_view line) {
  if (auto* log = LogOrNull()) log->Info(line);
}

void DesktopShell::PlaceNativeView(const std::string& id, const std::string& kind, engine::NativeViewRect rect) {
  Impl& m = *impl_;
  auto& v = m.nativeViews[id];
  if (v.widget && v.kind != kind) m.Unrealise(v);
  if (v.kind != kind) v.unknownKindLogged = false;
  v.kind = kind;
  v.rect = rect;
  m.Realise(id, v);
}

void DesktopShell::ShowNativeView(const std::string& id, bool visible) {
  Impl& m = *impl_;
  auto it = m.nativeViews.find(id);
  if (it == m.nativeViews.end()) return;
  it->second.visible = visible;
  m.Realise(id, it->second);
}

void DesktopShell::RemoveNativeView(const std::string& id) {
  Impl& m = *impl_;
  auto it = m.nativeViews.find(id);
  if (it == m.nativeViews.end()) return;
  m.Unrealise(it->second);
  m.nativeViews.erase(it);
}

}  // namespace platform
