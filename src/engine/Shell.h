#pragma once
// What the scene may ask of the program hosting it: the desktop window, or the headless runner.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shell {
 public:
  virtual ~Shell() = default;
  // Writes the current screen as a PNG; false when it could not (the caller logs).
  virtual bool CaptureScreen(const std::string& path) = 0;
  // Keeps the display awake while true (games and video screens ask for it).
  virtual void SetKeepScreenOn(bool on) = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void Quit() = 0;
  // One line for the user of a headless run (summaries, panels opened); the desktop shell logs it.
  virtual void Report(std::string_view line) = 0;
};

// Records every request; the default shell of a scene with no host, and a test double.
class RecordingShell : public Shell {
 public:
  bool CaptureScreen(const std::string& path) override {
    captures.push_back(path);
    return captureSucceeds;
  }
  void SetKeepScreenOn(bool on) override { keepScreenOn = on; }
  void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
  void Quit() override { quitRequested = true; }
  void Report(std::string_view line) override { reports.emplace_back(line); }

  bool captureSucceeds = false;
  std::vector<std::string> captures;
  bool keepScreenOn = false;
  std::vector<std::string> openedUrls;
  bool quitRequested = false;
  std::vector<std::string> reports;
};

}  // namespace engine
