#pragma once
// What the scene may ask of the program hosting it: the desktop window, or the headless runner.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A rectangle in window pixels, origin at the top left, as the screen's layout computed it.
struct NativeViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const NativeViewRect&) const = default;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Writes the current screen as a PNG; false when it could not (the caller logs).
  virtual bool CaptureScreen(const std::string& path) = 0;
  // Keeps the display awake while true (games and video screens ask for it).
  virtual void SetKeepScreenOn(bool on) = 0;
  // Hands the address to the desktop's handler; `done` gets "" once it is open, or why it could not be (it may
  // be called before OpenUrl returns, or later on the main thread).
  using OpenedFun = std::function<void(const std::string& error)>;
  virtual void OpenUrl(const std::string& url, OpenedFun done = {}) = 0;
  virtual void Quit() = 0;
  // One line for the user of a headless run (summaries, panels opened); the desktop shell logs it.
  virtual void Report(std::string_view line) = 0;

  // Native views (a web view) live above the drawn scene, owned by the host and known by id. The
  // first placement of an id creates its slot; a view stays hidden until shown; removing an
  // unknown id is allowed. `kind` names what the host should put there ("webview", "test").
  virtual void PlaceNativeView(const std::string& id, const std::string& kind, NativeViewRect rect) = 0;
  virtual void ShowNativeView(const std::string& id, bool visible) = 0;
  virtual void RemoveNativeView(const std::string& id) = 0;

  // Clipboard text. A host whose clipboard answers later (a desktop session) calls `done` later, on the main
  // thread, exactly once; it may also call it before returning. The defaults keep an in-process clipboard.
  virtual void SetClipboardText(const std::string& text) { clipboardText_ = text; }
  virtual void RequestClipboardText(std::function<void(const std::string&)> done) { done(clipboardText_); }

 protected:
  std::string clipboardText_;
};

// Records every request; the default shell of a scene with no host, and a test double.
class RecordingShell : public Shell {
 public:
  bool CaptureScreen(const std::string& path) override {
    captures.push_back(path);
    return captureSucceeds;
  }
  void SetKeepScreenOn(bool on) override { keepScreenOn = on; }
  void OpenUrl(const std::string& url, OpenedFun done = {}) override {
    openedUrls.push_back(url);
    if (done) done(openUrlError);
  }
  void Quit() override { quitRequested = true; }
  void Report(std::string_view line) override { reports.emplace_back(line); }
  void PlaceNativeView(const std::string& id, const std::string& kind, NativeViewRect rect) override {
    auto& v = nativeViews[id];
    v.kind = kind;
    v.rect = rect;
    ++v.placements;
  }
  void ShowNativeView(const std::string& id, bool visible) override {
    auto it = nativeViews.find(id);
    if (it != nativeViews.end()) it->second.visible = visible;
  }
  void RemoveNativeView(const std::string& id) override {
    if (nativeViews.erase(id) > 0) removedNativeViews.push_back(id);
  }

  void SetClipboardText(const std::string& text) override {
    clipboardText_ = text;
    clipboardWrites.push_back(text);
  }
  // With holdClipboardReads, answers wait for AnswerClipboardReads(), as a desktop clipboard's would.
  void RequestClipboardText(std::function<void(const std::string&)> done) override {
    ++clipboardReads;
    if (holdClipboardReads) pendingClipboardReads.push_back(std::move(done));
    else done(clipboardText_);
  }
  void AnswerClipboardReads() {
    auto pending = std::move(pendingClipboardReads);
    pendingClipboardReads.clear();
    for (auto& done : pending) done(clipboardText_);
  }
  const std::string& ClipboardText() const { return clipboardText_; }
  void SetClipboardTextFromOutside(const std::string& text) { clipboardText_ = text; }

  struct NativeView {
    std::string kind;
    NativeViewRect rect;
    bool visible = false;
    int placements = 0;
  };

  bool captureSucceeds = false;
  std::vector<std::string> captures;
  bool keepScreenOn = false;
  std::vector<std::string> openedUrls;
  std::string openUrlError;  // what OpenUrl answers ("" opens)
  bool quitRequested = false;
  std::vector<std::string> reports;
  std::map<std::string, NativeView> nativeViews;
  std::vector<std::string> removedNativeViews;
  std::vector<std::string> clipboardWrites;
  int clipboardReads = 0;
  bool holdClipboardReads = false;
  std::vector<std::function<void(const std::string&)>> pendingClipboardReads;
};

}  // namespace engine
