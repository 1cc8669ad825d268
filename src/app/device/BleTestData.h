#pragma once
// The device's GATT service and characteristic (lower-case 128-bit form), and the simulated device's identity.
#include <string>

struct BleTestData {
  static inline const std::string adress{"11:22:33:44:55:66"};
  static inline const std::string name{"VormekAnd_12"};
  static inline const std::string service_a{"0000fff0-0000-1000-8000-00805f9b34fb"};
  static inline const std::string characteristic_a{"0000fff1-0000-1000-8000-00805f9b34fb"};
};
