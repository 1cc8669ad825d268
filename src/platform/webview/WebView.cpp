/*
 * Holds the part of a web view that is the same for each backend: the order of its life and the
 * queue of early requests. Public calls go through RunOrKeep, which stores them until the backend
 * calls FinishInitialization and then hands them to the matching Do method. Init, SetUserAgent and
 * Destroy bypass the queue. IsAllowedAddress is the address rule the backends share.
 */
#include "platform/webview/WebView.h"

#include <algorithm>
#include <cctype>

namespace platform::webview {

void WebView::Init(bool swipeToRefresh) {
  if (destroyed_ || initStarted_) return;
  initStarted_ = true;
  DoInit(swipeToRefresh);
}

void WebView::SetUserAgent(const std::string& userAgent) {
  // Passed on even before initialisation, so a backend can have the agent ready when it creates
  // its widget.
  if (!destroyed_) DoSetUserAgent(userAgent);
}

void WebView::SetSupportMultipleWindows(bool on) {
  RunOrKeep([this, on] { DoSetSupportMultipleWindows(on); });
}

void WebView::SetSize(int x, int y, int width, int height) {
  RunOrKeep([this, x, y, width, height] { DoSetSize(x, y, width, height); });
}

void WebView::LoadUrl(const std::string& url) {
  RunOrKeep([this, url] { DoLoadUrl(url); });
}

void WebView::Show(bool fade, float duration, ShowDone done) {
  RunOrKeep([this, fade, duration, done = std::move(done)] { DoSetVisible(true, fade, duration, done); });
}

void WebView::Hide(bool fade, float duration, ShowDone done) {
  RunOrKeep([this, fade, duration, done = std::move(done)] { DoSetVisible(false, fade, duration, done); });
}

void WebView::EvaluateJavaScript(const std::string& script, ScriptDone done) {
  RunOrKeep([this, script, done = std::move(done)] { DoEvaluateJavaScript(script, done); });
}

void WebView::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Kept requests vanish with their callbacks uncalled. The flag is set beforehand, so requests
  // made from within DoDestroy are ignored.
  waiting_.clear();
  onInitialized_ = nullptr;
  DoDestroy();
}

void WebView::FinishInitialization() {
  if (destroyed_ || initialized_) return;
  initialized_ = true;
  // Moved out before the call, so a handler that calls Destroy does not wipe the function being
  // run.
  if (auto handler = std::move(onInitialized_)) handler(*this);
  // A request may be made by the handler or by a kept request itself: those are appended and run too.
  while (!waiting_.empty() && !destroyed_) {
    auto request = std::move(waiting_.front());
    waiting_.pop_front();
    request();
  }
}

void WebView::RunOrKeep(std::function<void()> request) {
  if (destroyed_) return;
  // The second test keeps the order while the queue drains: with A and B kept, a request made by A
  // goes behind B.
  if (!initialized_ || !waiting_.empty()) {
    waiting_.push_back(std::move(request));
    return;
  }
  request();
}

bool IsAllowedAddress(const std::string& url) {
  if (url == "about:blank") return true;
  std::string lower = url.substr(0, std::min<size_t>(url.size(), 8));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t hostAt = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
  if (hostAt == 0) return false;
  if (url.size() <= hostAt) return false;
  // Refuses spaces and control characters. Unsigned matters, as bytes from 0x80 up could otherwise
  // be negative and be refused too.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;
  const char first = url[hostAt];
  return first != '/' && first != '?' && first != '#';
}

}  // namespace platform::webview
