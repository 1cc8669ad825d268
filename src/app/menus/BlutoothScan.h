#pragma once
// The scan list of one device slot: scans, lists up to ten of the maker's devices, connects the one tapped,
// waits until the device has told its mode, stores it and closes.
#include <map>
#include <memory>
#include <string>

#include "app/device/DeviceFound.h"
#include "engine/Component.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"

class BleDevice;

class BlutoothScan : public engine::Component {
 public:
  static constexpr size_t kMaxButtons = 10;
  engine::Template p_ButtonFun;
  engine::Text* debugLog = nullptr;
  engine::Text* Scan = nullptr;
  // The scan's state for the user: scanning, or why Bluetooth did not start and what to do.
  engine::Text* status = nullptr;
  BleDevice* device = nullptr;
  std::map<std::string, std::string> deviceDicty;

  void SetDevice(BleDevice& device_t);
  void OnScanDevice();
  // Close button, and the end of a connection with a known mode.
  void OnExit();
  void AddButton(const std::string& name);
  void ClearAllButton();
  void Update() override;

  void _BleCallBack(const std::string& key, const std::string& value);
  void _ButtonFun(std::shared_ptr<DeviceFound> device_t);

 private:
  engine::GameObject* Buttons() const;
  bool SlotConnected() const;
  bool IsSlotTwo() const;
  const BleDevice* OtherSlot() const;
  // Whether the other slot has (or is connecting) the device at that address.
  bool HeldByOtherSlot(const std::string& address) const;
};
