#pragma once
// Sits on a button: reconnects slot 1 to the device stored under "BleName_1"/"BleAddress_1" when the button is
// created, and colours the button by slot 1's link state (grey: not connected, light blue: connected with a mode).
#include <cstdint>
#include <memory>
#include <string>

#include "app/device/DeviceFound.h"
#include "engine/Component.h"

class BleDevice;
namespace engine {
class Button;
}

class BleAutoConnect : public engine::Component {
 public:
  static constexpr float kDelay = 0.1f;

  BleDevice* device = nullptr;
  std::shared_ptr<DeviceFound> device_f = std::make_shared<DeviceFound>();
  float time_dlay = 0;
  engine::Button* ble_button = nullptr;

  void Awake() override;
  void Update() override;
  void _BleCallBack(const std::string& key, const std::string& value);

  // True while a scan this button started may still be running.
  bool OwnsScan() const { return ownScan_; }

 private:
  bool ownScan_ = false;
  uint64_t scanGeneration_ = 0;
};
