#pragma once
// The cadence device menu: run, ride, records and the Bluetooth page, gated on a connected device in slot 1. It
// carries the stored-score reader (CD_ReadScore), so a device's stored scores are offered here before a run or
// ride starts. A minimal menu of the cadence area; the records panel, Bluetooth page, device prompt and lock
// notice are taken from their templates when the app registers them.
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"

namespace engine {
class Text;
}

class UIG_Cadence : public engine::Component {
 public:
  engine::Template p_UI_Corse;
  engine::Template p_UI_Blutooth;
  engine::Template p_UIG_Lock;
  engine::Template p_UI_Ble;
  engine::Template p_Run;
  engine::Template p_Rider;
  engine::Text* Exit = nullptr;
  engine::Text* Achievements = nullptr;
  engine::Text* ConnectBluetooth = nullptr;
  // Tells the user what a choice could not do (no device, no screen); set by the template.
  engine::Text* statusText = nullptr;
  bool web_test_lock = false;

  void Awake() override;

  void OnSlectGmae(const std::string& game);
  void OnToScore();
  void OnToBluetooth();
  void OnExit();

 private:
  void Say(const std::string& text);
  bool leaving_ = false;
};
