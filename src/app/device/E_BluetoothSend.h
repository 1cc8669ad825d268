/*
 * Names the commands that travel down to the link as plain strings, which
 * UI_BluetoothInterface::SendData compares one after another.
 */
#pragma once
// Action words taken by the command interface (and the simulated link).
#include <string>

struct E_BluetoothSend {
  static inline const std::string Initialize{"Initialize"};
  static inline const std::string Scan{"Scan"};
  static inline const std::string StopScan{"StopScan"};
  static inline const std::string Connect{"Connect"};
  static inline const std::string Disconnect{"Disconnect"};
  // Its data must have exactly two items.
  static inline const std::string SubscribeCharacteristicWithDeviceAddress{"SubscribeCharacteristicWithDeviceAddress"};
  static inline const std::string ReadCharacteristic{"ReadCharacteristic"};
  // Its data needs at least three items: two that name the target, then one or more byte values.
  static inline const std::string WriteCharacteristic{"WriteCharacteristic"};
  static inline const std::string UnSubscribeCharacteristic{"UnSubscribeCharacteristic"};
  static inline const std::string SubscribeCharacteristic{"SubscribeCharacteristic"};
};
