#pragma once
// An embedded web view as the video screens use it. Initialisation ends with an event on the main thread; size,
// load, show, hide and script requests made before that are kept and carried out in order once it has fired.
// Placement goes through the engine's native-view seam (engine::Shell, kind "webview"), so no toolkit type
// reaches the app. After Destroy() every request is ignored and no callback runs any more.
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace platform::webview {

struct ScriptResult {
  bool ok = false;
  std::string value;  // the script's value as JSON text (undefined: empty)
  std::string error;
};

class WebView {
 public:
  using ScriptDone = std::function<void(const ScriptResult&)>;
  using ShowDone = std::function<void(bool ok)>;

  explicit WebView(std::string id) : id_(std::move(id)) {}
  virtual ~WebView() = default;
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Starts initialising; OnInitialized's handler runs once when it is done.
  void Init(bool swipeToRefresh);
  void SetUserAgent(const std::string& userAgent);
  void OnInitialized(std::function<void(WebView&)> handler) { onInitialized_ = std::move(handler); }
  // Requests of a new window open in this view instead: a page never spawns windows.
  void SetSupportMultipleWindows(bool on);
  // Screen pixels, y counted down from the top edge.
  void SetSize(int x, int y, int width, int height);
  void LoadUrl(const std::string& url);
  void Show(bool fade, float duration, ShowDone done = {});
  void Hide(bool fade, float duration, ShowDone done = {});
  void EvaluateJavaScript(const std::string& script, ScriptDone done = {});
  void Destroy();

  const std::string& Id() const { return id_; }
  bool Initialized() const { return initialized_; }
  bool Destroyed() const { return destroyed_; }
  // Requests waiting for the end of initialisation.
  size_t Waiting() const { return waiting_.size(); }

 protected:
  // Called by the backend on the main thread when initialisation has finished: runs the handler, then the
  // requests kept until now, in order.
  void FinishInitialization();

  virtual void DoInit(bool swipeToRefresh) = 0;
  virtual void DoSetUserAgent(const std::string& userAgent) = 0;
  virtual void DoSetSupportMultipleWindows(bool on) = 0;
  virtual void DoSetSize(int x, int y, int width, int height) = 0;
  virtual void DoLoadUrl(const std::string& url) = 0;
  virtual void DoSetVisible(bool visible, bool fade, float duration, ShowDone done) = 0;
  virtual void DoEvaluateJavaScript(const std::string& script, ScriptDone done) = 0;
  virtual void DoDestroy() = 0;

 private:
  void RunOrKeep(std::function<void()> request);

  std::string id_;
  bool initStarted_ = false;
  bool initialized_ = false;
  bool destroyed_ = false;
  std::function<void(WebView&)> onInitialized_;
  std::deque<std::function<void()>> waiting_;
};

// Makes the web views of one program (the desktop's WebKit views, or recording views in tests and headless).
class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  // A switch for all web views created afterwards.
  void SetJavaScriptEnabled(bool on) { javaScriptEnabled_ = on; }
  bool JavaScriptEnabled() const { return javaScriptEnabled_; }
  // `id` names the view in the shell's native views; unique among the live ones.
  virtual std::unique_ptr<WebView> Create(const std::string& id) = 0;

 private:
  bool javaScriptEnabled_ = false;
};

// Whether a page may be loaded: http and https only, and about:blank (no files, no other schemes).
bool IsAllowedAddress(const std::string& url);

}  // namespace platform::webview
