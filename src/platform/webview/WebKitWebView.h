#pragma once
// Web views of the desktop program on WebKitGTK 6, placed over the window through the engine's native-view seam:
// a view asks the shell to place, show or remove its id as kind "webview", and the desktop shell's slot for it
// (a box this host's kind maker gives the shell) holds the web view's widget. Widgets are made in Poll(), once a
// frame on the main thread, so a view asked for before the window opened waits for it.
// A page's powers are kept narrow: http, https and about:blank only, no file access, no new windows (a request
// for one opens in the same view), and its own data and cache folders under $XDG_CACHE_HOME/brevantix/webview.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Shell.h"
#include "platform/webview/WebView.h"

namespace Gtk {
class Widget;
}

namespace platform {
class DesktopShell;
class NativeViewFactory;
}

namespace platform::webview {

class WebKitView;

class WebKitWebViewHost : public WebViewHost {
 public:
  using LogFn = std::function<void(bool error, const std::string& text)>;
  // The widget the shell shows for a placed native view, or null.
  using WidgetOf = std::function<Gtk::Widget*(const std::string& id)>;
  // Registers kind "webview" with the shell's native views.
  explicit WebKitWebViewHost(DesktopShell& shell, LogFn log = {});
  // The same through the seam alone (what the web view module is given): the engine's shell places the views,
  // the factory makes their slots, widgetOf finds a placed slot.
  WebKitWebViewHost(engine::Shell& shell, NativeViewFactory& factory, WidgetOf widgetOf, LogFn log);
  ~WebKitWebViewHost() override;

  std::unique_ptr<WebView> Create(const std::string& id) override;
  // Creates the widgets asked for, ends their initialisation and puts them in their slots; call once a frame.
  void Poll();

  // A view whose page process died since start (the sandbox refused to start, or a crash); "" while none did.
  const std::string& LastFailure() const { return lastFailure_; }
  // The folder the views keep their site data and cache under.
  static std::string DataFolder();

 private:
  friend class WebKitView;
  void Log(bool error, const std::string& text) const;
  // Puts the view's widget into the shell's slot for its id, once both exist.
  void Seat(const std::string& id, WebKitView& view);

  engine::Shell& shell_;
  NativeViewFactory& factory_;
  WidgetOf widgetOf_;
  LogFn log_;
  std::string lastFailure_;
  std::map<std::string, WebKitView*> views_;
  void* session_ = nullptr;  // WebKitNetworkSession*, shared by the views
};

class WebKitView : public WebView {
 public:
  WebKitView(std::string id, WebKitWebViewHost& host, bool javaScript);
  ~WebKitView() override;

  // Runs `body` as an async function (its promise is awaited); the result as in EvaluateJavaScript. For
  // measurements, not part of the view's interface.
  void CallAsyncFunction(const std::string& body, ScriptDone done);
  bool Loaded() const { return loaded_; }
  // The toolkit widget (GtkWidget*), or null before Poll created it.
  void* Widget() const { return widget_; }

 protected:
  void DoInit(bool swipeToRefresh) override;
  void DoSetUserAgent(const std::string& userAgent) override;
  void DoSetSupportMultipleWindows(bool on) override;
  void DoSetSize(int x, int y, int width, int height) override;
  void DoLoadUrl(const std::string& url) override;
  void DoSetVisible(bool visible, bool fade, float duration, ShowDone done) override;
  void DoEvaluateJavaScript(const std::string& script, ScriptDone done) override;
  void DoDestroy() override;

 private:
  friend class WebKitWebViewHost;
  void CreateWidget();
  void Release();
  static void OnLoadChanged(void* view, int event, void* self);
  static void* OnCreate(void* view, void* action, void* self);
  static int OnDecidePolicy(void* view, void* decision, int type, void* self);
  static void OnProcessTerminated(void* view, int reason, void* self);

  WebKitWebViewHost* host_;
  bool javaScript_;
  bool initAsked_ = false;
  bool multipleWindows_ = false;
  bool loaded_ = false;
  std::string userAgent_;
  void* widget_ = nullptr;       // WebKitWebView*, one reference held
  void* cancellable_ = nullptr;  // GCancellable* of the scripts under way
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::webview
