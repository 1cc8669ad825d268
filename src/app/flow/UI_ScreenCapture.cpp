/*
 * On each primary press, works out a folder and a time-stamped name and has the shell write the
 * screen there. The checks run cheapest first, and a failed capture only leaves a warning in the
 * log.
 */
#include "app/flow/UI_ScreenCapture.h"

#include <chrono>
#include <system_error>

#include "app/account/AccountForm.h"
#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

int64_t UI_ScreenCapture::SystemMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string UI_ScreenCapture::FileName(int64_t ms) { return "srr" + std::to_string(ms) + ".png"; }

// An empty "dataDir" counts as not set and also falls back to the default folder.
std::filesystem::path UI_ScreenCapture::CaptureFolder() const {
  if (auto* settings = scene().services().Get<Settings>())
    if (const std::string dir = settings->Get("dataDir"); !dir.empty()) return dir;
  return engine::Prefs::DataDir();
}

void UI_ScreenCapture::Update() {
  if (!scene().input().GetMouseButtonDown(0)) return;
  // Account screens show a user name and a password field: never kept in a picture.
  if (scene().FindObjectOfType<account::SecretScreen>()) return;
  const std::filesystem::path folder = CaptureFolder();
  std::error_code ec;
  // The error is ignored because a missing folder makes the capture itself fail, which is logged.
  std::filesystem::create_directories(folder, ec);
  // An empty nowMs falls back to the system clock, since calling it would throw. At 1700000000000
  // the name is "srr1700000000000.png".
  const std::filesystem::path file = folder / FileName(nowMs ? nowMs() : SystemMilliseconds());
  if (!scene().shell().CaptureScreen(file.string()))
    log().Warning("screen capture: could not write " + file.string());
}
