#pragma once
// Stands in for a menu while no device mode is known: offers the Bluetooth page (and settings, exit).
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

class UI_None : public engine::Component {
 public:
  engine::Template p_UI_Blutooth;
  engine::Template p_UI_Settings;
  engine::Text* Exit = nullptr;
  engine::Text* ConnectBluetooth = nullptr;

  void Awake() override;
  void OnToBluetooth();
  void OnToSettings();
  void OnExit();
};
