#pragma once
// Owner of the scanner, the two device slots and their data-item dispatchers, and the single receiver of the
// link's reports, which it fans out to the scanner, then slot 1, then slot 2.
#include <string>

#include "app/device/BleDevice.h"
#include "app/device/BleLink.h"
#include "app/device/BleScan.h"
#include "app/protocol/BleDataMode.h"

namespace engine {
class Log;
}

class BleDeviceControll {
 public:
  // Process-wide instance, created on first use over the command interface; DeviceLink may route it to the
  // simulated link.
  static BleDeviceControll& GetInstance();

  BleDeviceControll(BleScan& scanner, BleLink& link);
  ~BleDeviceControll();
  BleDeviceControll(const BleDeviceControll&) = delete;
  BleDeviceControll& operator=(const BleDeviceControll&) = delete;

  BleScan& scan;
  BleDevice decice_1;
  BleDevice decice_2;
  BleDataMode data_mode_1;
  BleDataMode data_mode_2;

  void _ReceiveData(const std::string& state_r, const std::string& address, const std::string& data);

  // Makes link the receiver of this controller and the target of the scanner and the queue; the previous link
  // stops reporting here.
  void UseLink(BleLink& link);
  BleLink& Link() const { return *link_; }
  // Diagnostics of the scanner, the slots and their decoders; nullptr silences them.
  void SetLog(engine::Log* log);

 private:
  BleLink* link_;
};
