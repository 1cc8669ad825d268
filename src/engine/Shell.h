#pragma once
// What the scene may ask of the program hosting it: the desktop window, or the headless runner.
#include <functional>
#include <string>
#include <string_view>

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

  // Asks the user where to save, in the desktop's own file dialog: a folder, or a file with a suggested name.
  // `done` gets the chosen path, or "" when the user cancelled or the host has no dialog; called once, on the
  // main thread, usually later.
  struct SaveRequest {
    std::string title;
    std::string suggestedName;  // for a file
    bool folder = false;
  };
  virtual void ChooseSavePath(const SaveRequest& request, std::function<void(const std::string&)> done) {
    (void)request;
    done("");
  }

 protected:
  std::string clipboardText_;
};

}  // namespace engine
