#pragma once
// The desktop program's web views, loaded on first use: the WebKit backend lives in a module of its own
// (brevantix-webview.so), opened when the first view is asked for. When it cannot be opened (not installed, a
// library missing) the views still work as far as the app is concerned, and the place where a page would show
// says why in both languages; the log has the loader's own words.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Shell.h"
#include "platform/webview/WebView.h"

namespace Gtk {
class Widget;
}

namespace platform {
class DesktopShell;
class NativeViewFactory;
}  // namespace platform

namespace platform::webview {

// What the module is handed: the engine's shell, the shell's native-view factory and a way to find a placed
// view's slot. Built into the same program, so plain C++ crosses the boundary; kVersion guards a stale module.
struct WebViewModuleSeam {
  static constexpr int kVersion = 1;
  int version = kVersion;
  engine::Shell* shell = nullptr;
  NativeViewFactory* factory = nullptr;
  std::function<Gtk::Widget*(const std::string&)> widgetOf;
  std::function<void(bool error, const std::string& text)> log;
};

class WebViewModule : public WebViewHost {
 public:
  using LogFn = std::function<void(bool error, const std::string& text)>;
  // The kind the shell shows where a page cannot be.
  static constexpr const char* kUnavailableKind = "webview-unavailable";
  static constexpr const char* kUnavailableText =
      "视频需要网页组件，但它无法加载。\nThe video needs the web view module, which could not be loaded.";

  // path: the module to open; empty for the default places (BX_WEBVIEW_MODULE, beside the program, the
  // installed library folder).
  WebViewModule(engine::Shell& shell, NativeViewFactory& factory,
                std::function<Gtk::Widget*(const std::string&)> widgetOf, LogFn log, std::string path = {});
  WebViewModule(DesktopShell& shell, LogFn log);
  ~WebViewModule() override;

  std::unique_ptr<WebView> Create(const std::string& id) override;
  // The backend's once-a-frame work, when it is loaded (and a stand-in view's end of initialisation).
  void Poll();

  bool Loaded() const { return host_ != nullptr; }
  bool Failed() const { return failed_; }
  const std::string& Failure() const { return failure_; }
  // Where the module is looked for, in order.
  static std::vector<std::string> Candidates();

 private:
  bool Load();
  class UnavailableView;
  struct StandIn {
    UnavailableView* view;
    std::weak_ptr<bool> alive;
  };
  std::vector<StandIn> standIns_;

  engine::Shell& shell_;
  NativeViewFactory& factory_;
  std::function<Gtk::Widget*(const std::string&)> widgetOf_;
  LogFn log_;
  std::string path_;
  void* handle_ = nullptr;
  WebViewHost* host_ = nullptr;
  void (*poll_)(WebViewHost*) = nullptr;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace platform::webview
