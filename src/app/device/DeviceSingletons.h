#pragma once
// Holder of the device link's process-wide instances, created on first use and destroyed in a fixed order
// (controller, scanner, then the links), so none outlives what it points to. Tests reset them between cases.
class UI_BluetoothInterface;
class BleInterfaceMock;
class BleScan;
class BleDeviceControll;

class DeviceSingletons {
 public:
  DeviceSingletons() = delete;
  static UI_BluetoothInterface& Interface();
  static BleInterfaceMock& Mock();
  static BleScan& Scanner();
  static BleDeviceControll& Controll();
  // Destroys every instance; the next GetInstance creates fresh ones. Only while no scene still uses them.
  static void Reset();
};
