#include "platform/desktop/DesktopShell.h"

#include <gdkmm/frameclock.h>
#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>
#include <malloc.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/DesktopFileDialog.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/GskRendererChoice.h"
#include "platform/desktop/NativeViewOverlays.h"
#include "platform/desktop/StopSignals.h"
#include "platform/desktop/WindowFrames.h"

namespace platform {
namespace {
// The default launcher. On failure `error` receives GLib's message, or a fixed text when GLib
// gives none.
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
}  // namespace

struct DesktopShell::Impl {
  Impl(DesktopShell& s, DesktopOptions o)
      : self(s),
        options(std::move(o)),
        input([this] { return scene; }, [this] { OnInput(); }) {}

  DesktopShell& self;
  DesktopOptions options;
  engine::Scene* scene = nullptr;
  FramePacer pacer;
  DesktopInput input;
  WindowFrames frames;
  NativeViewOverlays views;
  StopSignals stopSignals;
  Glib::RefPtr<Gtk::Application> app;
  std::unique_ptr<Gtk::Window> window;
  // Both widgets belong to the window's widget tree, so these pointers are valid only while the
  // window lives, and Teardown() sets them back to null.
  Gtk::Overlay* overlay = nullptr;
  Gtk::DrawingArea* area = nullptr;
  guint tickId = 0;

  // Ticks of a screen that has not changed, and no input, before the shell leaves the display's frame clock
  // and ticks on a timer instead, at most kSleepTick apart (sooner when a routine's wait is due): the send
  // pump, polling and timers keep running, and waking costs the frame clock nothing.
  static constexpr int kStillTicksBeforeSleep = 30;
  static constexpr double kSleepTick = 0.25, kMaxSleepStep = 0.3;  // seconds
  int stillTicks = 0;
  bool asleep = false;
  guint sleepTimer = 0;
  int64_t lastSleepTickUs = 0;
  bool inputSeen = false;
  // The next tick paints even if the scene looks the same (a new window, a new size).
  bool repaint = true;
  int64_t framesTicked = 0, framesPainted = 0;
  std::vector<std::function<void(int64_t)>> frameCallbacks;
  std::string gskRenderer;
  int stoppedBySignal = 0;

  bool quitRequested = false;
  // Zero means no inhibition is held.
  guint inhibitCookie = 0;
  bool inhibitWarned = false;
  UrlLauncher launcher;

  // The scene's log during a run, otherwise the shell's own, which may be null, so callers check.
  engine::Log* Log() const { return scene ? &scene->log() : self.log_; }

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
    area->set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int w, int h) { frames.Draw(cr->cobj(), w, h); });
    area->signal_resize().connect([this](int w, int h) {
      repaint = true;
      OnInput();
      if (scene) scene->SetScreenSize(w, h);
    });
    area->signal_map().connect([this] {
      repaint = true;
      Wake();
    });
    tickId = area->add_tick_callback(sigc::mem_fun(*this, &Impl::OnTick));
    input.Attach(*window, *area);
    window->property_is_active().signal_changed().connect(
        [this] { input.OnActiveChanged(window->property_is_active().get_value()); });
    app->add_window(*window);
    if (options.fullscreen) window->fullscreen();
    views.Attach(*overlay, Log());
    window->present();
    area->grab_focus();
    if (self.keepScreenOn_) ApplyInhibit(true);
    if (quitRequested) app->quit();
  }

  void OnInput() {
    inputSeen = true;
    Wake();
  }

  bool OnTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (!scene) return true;
    const auto step = pacer.OnFrame(clock->get_frame_time(), scene->TargetFrameRate());
    if (!step) return true;
    TickAndPaint(*step);
    if (!asleep) return true;
    tickId = 0;
    return false;  // the timer ticks from now on
  }

  // One engine tick; the frame is painted only when what it shows changed.
  void TickAndPaint(double step) {
    input.BeforeTick(*scene);
    scene->Tick(step);
    input.AfterTick(*scene);
    bool changed = false;
    {
      // Drawn between fixed steps: motion at the display's rate.
      engine::Scene::InterpolatedPoses shown(*scene);
      changed = scene->TakeVisibleChange() || repaint;
      if (changed) {
        frames.Paint(*scene, *area, views.AnyShown(), Log());
        ++framesPainted;
      }
    }
    repaint = false;
    stillTicks = changed || inputSeen ? 0 : stillTicks + 1;
    inputSeen = false;
    const int64_t frame = ++framesTicked;
    for (auto& cb : std::vector<std::function<void(int64_t)>>(frameCallbacks)) cb(frame);
    if (quitRequested) app->quit();
    if (stillTicks == 0) Wake();
    else if (stillTicks >= kStillTicksBeforeSleep && !asleep) Sleep();
  }

  void Sleep() {
    asleep = true;
    lastSleepTickUs = g_get_monotonic_time();
    ScheduleSleepTick();
  }

  void ScheduleSleepTick() {
    const double wait = std::clamp(scene ? scene->SecondsUntilNextTimer() : kSleepTick, 0.001, kSleepTick);
    sleepTimer = g_timeout_add(
        static_cast<guint>(wait * 1000), +[](gpointer data) -> gboolean {
          static_cast<Impl*>(data)->OnSleepTick();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void OnSleepTick() {
    sleepTimer = 0;
    if (!scene || !asleep) return;
    const int64_t now = g_get_monotonic_time();
    const double step = std::clamp((now - lastSleepTickUs) / 1e6, 0.0, kMaxSleepStep);
    lastSleepTickUs = now;
    TickAndPaint(step);
    if (asleep && !sleepTimer) ScheduleSleepTick();
  }

  // Back on the display's frame clock (input arrived, the screen changed).
  void Wake() {
    if (!asleep) return;
    asleep = false;
    if (sleepTimer) g_source_remove(sleepTimer);
    sleepTimer = 0;
    stillTicks = 0;
    pacer = FramePacer();
    if (area && !tickId) tickId = area->add_tick_callback(sigc::mem_fun(*this, &Impl::OnTick));
  }

  // Can be repeated: the cookie tells whether an inhibition is held, so on takes one at most and
  // off gives back just that one.
  void ApplyInhibit(bool on) {
    if (!app || !window) return;
    if (on && inhibitCookie == 0) {
      inhibitCookie = app->inhibit(*window, Gtk::Application::InhibitFlags::IDLE, "Exercising with Brevantix");
      // A zero cookie means the request was refused. It is tried again on the next call, but the
      // warning is not repeated.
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
    if (sleepTimer) g_source_remove(sleepTimer);
    sleepTimer = 0;
    asleep = false;
    input.Detach();
    views.Detach();
    stopSignals.Release();
    frames.Reset();
    window.reset();
    overlay = nullptr;
    area = nullptr;
    app.reset();
  }

  void CatchStopSignals() {
    stopSignals.Catch([this](int sig) {
      if (Log()) Log()->Info(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
      stoppedBySignal = sig;
      self.Quit();
    });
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
  m.framesTicked = 0;
  m.framesPainted = 0;
  m.frames.ResetCounts();
  m.stillTicks = 0;
  m.repaint = true;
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

void DesktopShell::OnFrame(std::function<void(int64_t)> callback) {
  impl_->frameCallbacks.push_back(std::move(callback));
}

int64_t DesktopShell::FramesTicked() const { return impl_->framesTicked; }
int64_t DesktopShell::FramesPainted() const { return impl_->framesPainted; }
bool DesktopShell::Asleep() const { return impl_->asleep; }
int64_t DesktopShell::FramesPresented() const { return impl_->frames.Presented(); }
double DesktopShell::RenderCpuSeconds() const { return impl_->frames.RenderCpuSeconds(); }
const std::string& DesktopShell::GskRenderer() const { return impl_->gskRenderer; }
int DesktopShell::StoppedBySignal() const { return impl_->stoppedBySignal; }
NativeViewFactory& DesktopShell::NativeViews() { return impl_->views.Factory(); }
Gtk::Widget* DesktopShell::NativeViewWidget(const std::string& id) { return impl_->views.Widget(id); }

void DesktopShell::RequestSize(int width, int height) {
  // Also stored in the options below, so a window built later starts with this size.
  if (impl_->window) impl_->window->set_default_size(width, height);
  impl_->options.width = width;
  impl_->options.height = height;
}

Gtk::Window* DesktopShell::Window() { return impl_->window.get(); }

void DesktopShell::PlaceOverlay(Gtk::Widget& widget, int x, int y, int width, int height) {
  if (!impl_->views.PlaceWidget(widget, x, y, width, height))
    if (auto* log = LogOrNull()) log->Warning("overlay: the window is not open; widget not placed");
}

void DesktopShell::RemoveOverlay(Gtk::Widget& widget) { impl_->views.RemoveWidget(widget); }

void DesktopShell::SetUrlLauncher(UrlLauncher launcher) { impl_->launcher = std::move(launcher); }

bool DesktopShell::ScreenSleepInhibited() const { return impl_->inhibitCookie != 0; }

engine::Log* DesktopShell::LogOrNull() const { return impl_->Log(); }

bool DesktopShell::CaptureScreen(const std::string& path) {
  if (!impl_->scene) return false;
  std::string error;
  if (impl_->frames.Renderer().WritePng(*impl_->scene, path, &error)) return true;
  impl_->scene->log().Warning("capture: " + error);
  return false;
}

void DesktopShell::SetKeepScreenOn(bool on) {
  // Stored first, because without a window ApplyInhibit does nothing and BuildWindow reads this
  // value later.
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
  // The flag alone is enough before the window exists: BuildWindow and OnTick look at it.
  impl_->quitRequested = true;
  if (impl_->app && impl_->window) impl_->app->quit();
}

void DesktopShell::SetClipboardText(const std::string& text) {
  if (!impl_->window) return engine::Shell::SetClipboardText(text);
  platform::SetClipboardText(GTK_WIDGET(impl_->window->gobj()), text);
}

void DesktopShell::ChooseSavePath(const SaveRequest& request, std::function<void(const std::string&)> done) {
  if (!impl_->window) return engine::Shell::ChooseSavePath(request, std::move(done));
  platform::ChooseSavePath(GTK_WINDOW(impl_->window->gobj()), request.title, request.suggestedName, request.folder,
                           std::move(done));
}

void DesktopShell::RequestClipboardText(std::function<void(const std::string&)> done) {
  if (!impl_->window) return engine::Shell::RequestClipboardText(std::move(done));
  platform::RequestClipboardText(GTK_WIDGET(impl_->window->gobj()), std::move(done));
}

void DesktopShell::Report(std::string_view line) {
  if (auto* log = LogOrNull()) log->Info(line);
}

void DesktopShell::PlaceNativeView(const std::string& id, const std::string& kind, engine::NativeViewRect rect) {
  impl_->views.Place(id, kind, rect, LogOrNull());
}

void DesktopShell::ShowNativeView(const std::string& id, bool visible) {
  impl_->views.Show(id, visible, LogOrNull());
}

void DesktopShell::RemoveNativeView(const std::string& id) { impl_->views.Remove(id); }

}  // namespace platform
