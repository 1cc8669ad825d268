#pragma once
// The desktop host of a scene: one GTK 4 window showing frames the renderer paints into a reused image. The
// scene ticks on the display's frame clock and is painted only when what it shows changed; once it has held
// still (and no input came) it ticks on a slower timer instead, until input or a change wakes it, so a still
// screen costs next to nothing. Pointer, touch, keys and input-method text go to the engine; resizing the window resizes the scene's
// screen; native views (the web view) sit over the drawing area at a pixel rect. SIGTERM and SIGINT end Run
// like Quit().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Shell.h"
#include "platform/desktop/NativeViewFactory.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace engine {
class Scene;
class Log;
}  // namespace engine

namespace platform {

struct DesktopOptions {
  std::string title = "Brevantix";
  std::string appId = "org.brevantix.Brevantix";
  int width = 1280, height = 720;
  bool fullscreen = false;
};

class DesktopShell : public engine::Shell {
 public:
  // Opens the address with the desktop's handler; false with a reason when it could not.
  using UrlLauncher = std::function<bool(const std::string& url, std::string& error)>;

  explicit DesktopShell(DesktopOptions options = {});
  ~DesktopShell() override;
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // Whether a display can be opened (call before Run; without one Run cannot show anything).
  static bool DisplayAvailable();
  // Shows the window and runs the scene until Quit() or the window is closed; returns the exit status.
  int Run(engine::Scene& scene);

  // Called after each engine tick with its number, from 1, outside the paint itself. A tick paints only when
  // the scene's visible state changed (FramesPainted), and a painted frame reaches the window only when its
  // pixels differ from the ones shown (FramesPresented).
  void OnFrame(std::function<void(int64_t frame)> callback);
  int64_t FramesTicked() const;
  int64_t FramesPainted() const;
  int64_t FramesPresented() const;
  // Whether the shell ticks on its slow timer, the screen having held still.
  bool Asleep() const;
  // CPU time the renderer has spent painting frames, in seconds (the rest of a frame is the engine and the window).
  double RenderCpuSeconds() const;
  // Asks the window for a new size (a window manager may change it).
  void RequestSize(int width, int height);
  Gtk::Window* Window();

  // The overlay slot: the widget is shown over the drawing area at x, y (window pixels, top-left) and size.
  // Placing a widget again moves it.
  void PlaceOverlay(Gtk::Widget& widget, int x, int y, int width, int height);
  void RemoveOverlay(Gtk::Widget& widget);

  // Where native views get their widgets; register kinds before they are placed.
  NativeViewFactory& NativeViews();
  // The widget of a placed native view while the window is open, else nullptr.
  Gtk::Widget* NativeViewWidget(const std::string& id);
  // Which renderer GTK draws the window with, once Run has chosen it ("cairo" when GL is only software and
  // GSK_RENDERER was not set).
  const std::string& GskRenderer() const;
  // The signal that ended the last Run (SIGTERM, SIGINT), or 0.
  int StoppedBySignal() const;

  // Replaces the desktop's handler (tests); without one, the window's URI handler (the portal where there is one)
  // opens addresses.
  void SetUrlLauncher(UrlLauncher launcher);
  // Where the shell writes while no scene runs in it (the running scene's log is used otherwise).
  void SetLog(engine::Log& log) { log_ = &log; }
  // Whether the desktop agreed to keep the display awake (the request stands either way).
  bool ScreenSleepInhibited() const;

  bool CaptureScreen(const std::string& path) override;
  void SetKeepScreenOn(bool on) override;
  bool KeepScreenOn() const { return keepScreenOn_; }
  // Only web and mail addresses are handed on; anything else (files, programs) is refused and logged.
  void OpenUrl(const std::string& url, OpenedFun done = {}) override;
  void Quit() override;
  void Report(std::string_view line) override;
  // The desktop session's clipboard while the window is open; the in-process one before.
  void SetClipboardText(const std::string& text) override;
  void RequestClipboardText(std::function<void(const std::string&)> done) override;
  // GtkFileChooserNative over the window (the desktop portal's dialog where there is one); "" before it opens.
  void ChooseSavePath(const SaveRequest& request, std::function<void(const std::string&)> done) override;
  void PlaceNativeView(const std::string& id, const std::string& kind, engine::NativeViewRect rect) override;
  void ShowNativeView(const std::string& id, bool visible) override;
  void RemoveNativeView(const std::string& id) override;

 private:
  struct Impl;
  engine::Log* LogOrNull() const;
  std::unique_ptr<Impl> impl_;
  engine::Log* log_ = nullptr;
  bool keepScreenOn_ = false;
};

}  // namespace platform
