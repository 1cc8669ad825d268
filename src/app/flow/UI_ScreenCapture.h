#pragma once
// Saves a picture of the whole screen each time the primary pointer goes down (mouse button 0 or the first
// touch), as "srr" + Unix milliseconds + ".png" in the app's data folder. A debugging aid: the start-up flow puts
// it in only when the setting "captureOnPress" is true, and it saves nothing while an account screen is shown.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Component.h"

class UI_ScreenCapture : public engine::Component {
 public:
  // Milliseconds since 1970-01-01 UTC; tests give a fixed clock.
  std::function<int64_t()> nowMs = SystemMilliseconds;

  void Update() override;

  static int64_t SystemMilliseconds();
  static std::string FileName(int64_t ms);
  // The "dataDir" setting, or the default data folder when no settings are in the scene.
  std::filesystem::path CaptureFolder() const;
};
