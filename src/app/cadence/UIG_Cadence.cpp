/*
 * Handles the cadence menu: it resets the PW_Score totals on opening, then sends each button to a
 * screen, a pop-up or the shell's quit. Choosing a game needs a connected device in slot 1. Once a
 * switch to another screen begins, leaving_ blocks further game and Bluetooth choices; pop-ups do
 * not set it, as the menu stays beneath them.
 */
#include "app/cadence/UIG_Cadence.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/ui/Graphic.h"

void UIG_Cadence::Awake() {
  PW_Score::InitAll();
  if (Exit) Exit->text = UI_Language::Exit;
  if (Achievements) Achievements->text = UI_Language::Achievements;
  if (ConnectBluetooth) ConnectBluetooth->text = UI_Language::ConnectBluetooth;
}

void UIG_Cadence::OnSlectGmae(const std::string& game) {
  if (web_test_lock || leaving_) return;
  if (!GameSlots::IsConnected(scene(), 1)) {
    if (p_UI_Ble)
      Prefab_Manage::AddUI(&gameObject(), p_UI_Ble);
    else
      Say(UI_Language::NoDeviceConnected);
    return;
  }
  log().Info(game);
  // Only the game word: the save panel sets the sport word before any upload.
  PW_Score::gameType = game;
  // Only "Run" and "Rider" have a screen. Another word, or a screen whose template is not set,
  // falls through to the lock pop-up, or to a log line without one.
  const engine::Template* screen = game == "Run" ? &p_Run : game == "Rider" ? &p_Rider : nullptr;
  if (screen && *screen) {
    leaving_ = true;
    Prefab_Manage::SwitchObject(&gameObject(), *screen);
  } else if (p_UIG_Lock) {
    Prefab_Manage::AddUI(&gameObject(), p_UIG_Lock);
  } else {
    log().Info("UIG_Cadence: no screen for " + game);
  }
}

void UIG_Cadence::OnToScore() {
  log().Info("OnToScore");
  if (p_UI_Corse) Prefab_Manage::AddUI(&gameObject(), p_UI_Corse);
}

void UIG_Cadence::OnToBluetooth() {
  if (leaving_ || !p_UI_Blutooth) return;
  leaving_ = true;
  Prefab_Manage::SwitchObject(&gameObject(), p_UI_Blutooth);
}

void UIG_Cadence::OnExit() {
  log().Info("OnExit");
  scene().shell().Quit();
}

void UIG_Cadence::Say(const std::string& text) {
  if (statusText) statusText->text = text;
}
