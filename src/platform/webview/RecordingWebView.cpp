/*
 * Stands in for a real web view by writing down requests and answering callbacks on the spot. The
 * host keeps raw pointers to its living views and to those waiting for initialisation, and the
 * views add and remove themselves. Poll on the host completes the waiting ones, after which the
 * base class releases the requests it kept.
 */
#include "platform/webview/RecordingWebView.h"

#include <algorithm>

#include "engine/Shell.h"

namespace platform::webview {

RecordingWebView::RecordingWebView(std::string id, RecordingWebViewHost& host, bool js)
    : WebView(std::move(id)), javaScript(js), host_(&host) {
  host_->views_.push_back(this);
  ++host_->created;
}

// Leaves both host lists so that Poll and Views hold no dangling pointer. A view that went through
// Destroy has already left the shell, hence the check.
RecordingWebView::~RecordingWebView() {
  auto& v = host_->views_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  auto& p = host_->initPending_;
  p.erase(std::remove(p.begin(), p.end(), this), p.end());
  if (!Destroyed() && host_->shell_) host_->shell_->RemoveNativeView(Id());
}

void RecordingWebView::DoInit(bool) {
  calls.push_back("init");
  initRequested = true;
  host_->initPending_.push_back(this);
}

void RecordingWebView::DoSetUserAgent(const std::string& ua) {
  calls.push_back("agent " + ua);
  userAgent = ua;
}

void RecordingWebView::DoSetSupportMultipleWindows(bool on) { calls.push_back(on ? "windows 1" : "windows 0"); }

void RecordingWebView::DoSetSize(int nx, int ny, int w, int h) {
  calls.push_back("size " + std::to_string(nx) + "," + std::to_string(ny) + "," + std::to_string(w) + "," +
                  std::to_string(h));
  x = nx, y = ny, width = w, height = h;
  if (host_->shell_) host_->shell_->PlaceNativeView(Id(), "webview", {nx, ny, w, h});
}

void RecordingWebView::DoLoadUrl(const std::string& u) {
  // A refused address is recorded too, but url keeps its earlier value.
  if (!IsAllowedAddress(u)) {
    calls.push_back("refused " + u);
    return;
  }
  calls.push_back("load " + u);
  url = u;
}

void RecordingWebView::DoSetVisible(bool on, bool, float, ShowDone done) {
  calls.push_back(on ? "show" : "hide");
  visible = on;
  if (host_->shell_) host_->shell_->ShowNativeView(Id(), on);
  // True means the request was carried out, for hiding as well as showing.
  if (done) done(true);
}

void RecordingWebView::DoEvaluateJavaScript(const std::string& script, ScriptDone done) {
  calls.push_back("script");
  scripts.push_back(script);
  ScriptResult r;
  // Disabled JavaScript wins over page, so a test's page function is not called for such a view.
  if (!javaScript) r.error = "JavaScript is off";
  else if (page) r = page(script);
  else r.ok = true;
  if (done) done(r);
}

void RecordingWebView::DoDestroy() {
  calls.push_back("destroy");
  ++host_->destroyed;
  if (host_->shell_) host_->shell_->RemoveNativeView(Id());
}

std::unique_ptr<WebView> RecordingWebViewHost::Create(const std::string& id) {
  return std::make_unique<RecordingWebView>(id, *this, JavaScriptEnabled());
}

void RecordingWebViewHost::Poll() {
  // The list is moved out first because completing a view runs its ready handler, which may start
  // another view and append to initPending_. That one waits for the next Poll, and the search
  // below skips a view deleted by an earlier handler.
  auto pending = std::move(initPending_);
  initPending_.clear();
  for (auto* v : pending)
    if (std::find(views_.begin(), views_.end(), v) != views_.end()) v->CompleteInit();
}

}  // namespace platform::webview
