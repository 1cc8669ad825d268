#pragma once
// The device prompt laid over a menu when a game is chosen with no device connected: closes, or goes on to the
// Bluetooth page in the menu's place.
#include "engine/Component.h"

class UI_Ble : public engine::Component {
 public:
  void OnClose();
  void OnToBluetooth();
};
