#pragma once
// The Bluetooth page: one button per device slot that opens the slot's scan list or, when the slot is
// connected, disconnects it; the second slot is offered once a first device is connected. Leaving the page goes
// to the mode selector.
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

class BleDevice;

class UI_Blutooth : public engine::Component {
 public:
  engine::Template p_UI_Scan;
  engine::Template p_UIG_ModeSlect;
  engine::Text* device_1_name = nullptr;
  engine::Text* device_2_name = nullptr;
  engine::Text* debugLog = nullptr;
  BleDevice* device_1 = nullptr;
  BleDevice* device_2 = nullptr;

  void Awake() override;
  void Update() override;
  // "Device_2" means slot 2, any other text slot 1.
  void OnConnect(const std::string& device);
  void OnExit();
};
