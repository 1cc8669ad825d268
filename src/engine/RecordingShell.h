#pragma once
// Test double of the shell, and the shell of a scene with no host.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Shell.h"

namespace engine {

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
  // Save dialogs are answered with savePathAnswer, at once or, with holdSaveDialogs, on AnswerSaveDialogs().
  void ChooseSavePath(const SaveRequest& request, std::function<void(const std::string&)> done) override {
    saveRequests.push_back(request);
    if (holdSaveDialogs) pendingSaveDialogs.push_back(std::move(done));
    else done(savePathAnswer);
  }
  void AnswerSaveDialogs() {
    auto pending = std::move(pendingSaveDialogs);
    pendingSaveDialogs.clear();
    for (auto& done : pending) done(savePathAnswer);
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
  std::vector<SaveRequest> saveRequests;
  std::string savePathAnswer;  // "" is a cancelled dialog
  bool holdSaveDialogs = false;
  std::vector<std::function<void(const std::string&)>> pendingSaveDialogs;
};

}  // namespace engine
