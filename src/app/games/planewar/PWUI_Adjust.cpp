#include "app/games/planewar/PWUI_Adjust.h"

#include <cmath>
#include <cstdio>

#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/PW_Calibration.h"
#include "app/framework/PW_FilterSteps.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/framework/PW_View.h"
#include "app/language/UI_Language.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

void PWUI_Adjust::Start() {
  dataMode = GameSlots::DataMode(scene(), 1);
  if (auto* child = gameObject().FindDeep("PW_Plane")) plane = child->GetComponent<PW_Plane>();
  // Holds half the view's width, because positions run from the centre outwards.
  screenWidth = PW_View::Of(gameObject()).halfWidth;
}

void PWUI_Adjust::Update() {
  const bool connected = GameSlots::IsConnected(scene(), 1);
  const float x = dataMode ? static_cast<float>(dataMode->gameData) : 0.f;
  if (connected) {
    if (x < x_min) x_min = x;
    if (x > x_max) x_max = x;
    x_offset = (x_min + x_max) * 0.5f;
    x_scale = screenWidth / ((x_max - x_min) * 0.5f + 0.001f);
  }
  // Frame time can be long (a slow frame, a stalled window); the filter must not be stepped past its stability.
  const float target = connected && x_max >= x_min ? (x - x_offset) * x_scale : 0.f;
  const float p = pw_filter::RunStable(filter, time().deltaTime, target);
  if (plane) plane->MovePos(p);
  if (valuesText) {
    char buf[160];
    const auto* settings = scene().services().Get<Settings>();
    const bool debug = settings && settings->GetBool("debugOverlay", false);
    if (x_max >= x_min && debug)
      std::snprintf(buf, sizeof buf, "min %.0f   max %.0f   offset %.1f   scale %.4f", x_min, x_max, x_offset, x_scale);
    else if (x_max >= x_min)
      std::snprintf(buf, sizeof buf, "%s %.0f", UI_Language::CalibrationRange.c_str(), x_max - x_min);
    else
      std::snprintf(buf, sizeof buf, "%s", connected ? "—" : UI_Language::NoDeviceConnected.c_str());
    valuesText->text = buf;
  }
}

void PWUI_Adjust::OnReset() {
  x_offset = 0;
  x_scale = 1;
  // A minimum above the maximum marks an empty range; the first connected reading between these
  // bounds replaces both.
  x_min = 10000;
  x_max = -10000;
  ShowMessage("");
}

bool PWUI_Adjust::OnStor() {
  if (!GameSlots::IsConnected(scene(), 1)) {
    log().Warning("calibration not stored: no device connected in slot 1");
    ShowMessage(UI_Language::CalibrationNoDevice);
    return false;
  }
  if (!(x_max - x_min >= kMinRange) || !std::isfinite(x_scale)) {
    log().Warning("calibration not stored: the stepper did not move (range " +
                  (x_max >= x_min ? std::to_string(x_max - x_min) : std::string("none")) + ")");
    ShowMessage(UI_Language::CalibrationNeedsSteps);
    return false;
  }
  if (!PW_Calibration{x_offset, x_scale}.Store(scene().prefs())) {
    log().Error("calibration not stored: the preferences could not be written");
    ShowMessage(UI_Language::CalibrationNotStored);
    return false;
  }
  log().Info("calibration stored: offset " + std::to_string(x_offset) + ", scale " + std::to_string(x_scale));
  ShowMessage(UI_Language::CalibrationStored, true);
  Prefab_Manage::SwitchObject(&gameObject(), p_UIG_Stepper);
  // The screen goes at once; the confirmation stays a moment over the menu.
  if (p_UIG_Stepper) uib::Toast(scene(), UI_Language::CalibrationStored, uib::Tone::Success);
  return true;
}

void PWUI_Adjust::ShowMessage(std::string text, bool success) {
  message_ = std::move(text);
  uib::SetStatus(messageText, message_, success ? uib::Tone::Success : uib::Tone::Error);
}
