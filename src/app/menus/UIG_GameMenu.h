#pragma once
// What the hand-grip, stepper, cadence and jumping menus share: the records panel, the Bluetooth page, the
// settings screen, exit, the device prompt and the lock notice, and the labels filled by their own names.
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

class UIG_GameMenu : public engine::Component {
 public:
  engine::Template p_UI_Corse;
  engine::Template p_UI_Blutooth;
  engine::Template p_UIG_Lock;
  engine::Template p_UI_Ble;
  engine::Template p_UI_Settings;
  engine::Text* Exit = nullptr;
  engine::Text* Achievements = nullptr;
  engine::Text* ConnectBluetooth = nullptr;

  // Zeroes the tallies and fills the labels in the selected language.
  void Awake() override;
  void OnToScore();
  void OnToBluetooth();
  void OnToSettings();
  void OnExit();

 protected:
  // Whether OnToScore writes "OnToScore" to the log first (the hand-grip and cadence menus do).
  virtual bool LogsToScore() const { return false; }
  // Lays the device prompt over the menu.
  void Prompt();
  // Lays the lock notice over the menu.
  void Lock();
  // Replaces the menu by the game's screen; a screen not built yet gets the lock notice instead.
  void OpenGame(const engine::Template& tmpl);
};
