/*
 * Gives the slot states as shared strings; the spelling "Connectting" is part of the value that
 * gets compared and printed.
 */
#pragma once
// States of a device slot.
#include <string>

struct E_BleDeviceState {
  static inline const std::string Start{"Start"};
  static inline const std::string Connectting{"Connectting"};
  static inline const std::string Subscribe{"Subscribe"};
  static inline const std::string Connected{"Connected"};
  static inline const std::string Disconnect{"Disconnect"};
};
