/*
 * Names the events that travel up from the link as plain strings, which UI_BluetoothInterface
 * passes as the first argument of its reports, followed by an address and a data text.
 */
#pragma once
// Callback words reported upwards by the command interface (and the simulated link).
#include <string>

struct E_BluetoothBack {
  static inline const std::string InitializeSucceeded{"InitializeSucceeded"};
  static inline const std::string InitializeError{"InitializeError"};
  static inline const std::string BluetoothDeviceFound{"BluetoothDeviceFound"};
  static inline const std::string Connect{"Connect"};
  static inline const std::string Disconnect{"Disconnect"};
  static inline const std::string SubscribeWithDeviceAddressSucceeded{"SubscribeWithDeviceAddressSucceeded"};
  static inline const std::string ReceiveDataDeviceAddress{"ReceiveDataDeviceAddress"};
  static inline const std::string ReadData{"ReadData"};
  static inline const std::string WriteSucceeded{"WriteSucceeded"};
  static inline const std::string UnSubscribeSucceeded{"UnSubscribeSucceeded"};
  // Reported when an action's data has the wrong number of items; the action is then dropped.
  static inline const std::string DataLenthError{"DataLenthError"};
  // Reported when a value to be written is not a number from 0 to 255.
  static inline const std::string DataError{"DataError"};
  static inline const std::string StopScan{"StopScan"};
  static inline const std::string SubscribeSucceeded{"SubscribeSucceeded"};
  static inline const std::string ReceiveData{"ReceiveData"};
};
