#pragma once
// A web view that records what it is asked to do, for tests and the headless runner. It finishes initialising
// when its host is polled (a frame later, like a real view) or when told to; placements and visibility also
// go to the shell, when one is given, as a real view's would.
#include <string>
#include <vector>

#include "platform/webview/WebView.h"

namespace engine {
class Shell;
}

namespace platform::webview {

class RecordingWebViewHost;

class RecordingWebView : public WebView {
 public:
  RecordingWebView(std::string id, RecordingWebViewHost& host, bool javaScript);
  ~RecordingWebView() override;

  // Ends initialisation now (the host's Poll does it for every view that asked).
  void CompleteInit() { FinishInitialization(); }

  // One line per request carried out, in order: "init", "agent <ua>", "windows 1", "size x,y,w,h",
  // "load <url>", "show", "hide", "script", "destroy".
  std::vector<std::string> calls;
  std::vector<std::string> scripts;
  std::string userAgent, url;
  bool javaScript = false, visible = false, initRequested = false;
  int x = 0, y = 0, width = 0, height = 0;
  // Answers scripts; by default every script evaluates to undefined.
  std::function<ScriptResult(const std::string& script)> page;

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
  RecordingWebViewHost* host_;
};

class RecordingWebViewHost : public WebViewHost {
 public:
  explicit RecordingWebViewHost(engine::Shell* shell = nullptr) : shell_(shell) {}
  std::unique_ptr<WebView> Create(const std::string& id) override;
  // Finishes the initialisation of the views that asked for it since the last poll.
  void Poll();
  // Views alive now, in creation order.
  const std::vector<RecordingWebView*>& Views() const { return views_; }
  RecordingWebView* Last() const { return views_.empty() ? nullptr : views_.back(); }
  engine::Shell* shell() const { return shell_; }
  int created = 0, destroyed = 0;

 private:
  friend class RecordingWebView;
  engine::Shell* shell_;
  std::vector<RecordingWebView*> views_;
  std::vector<RecordingWebView*> initPending_;
};

}  // namespace platform::webview
