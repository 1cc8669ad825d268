#pragma once
// Gets device slot 1 connected without a person at the scan list: makes sure the scene has its device link,
// scans through slot 1, connects the first maker's device found and asks for its mode until it is known. For the
// headless runner and scenario tests ("devicelink", games started without the menus).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"

class BleDevice;

class DeviceBootstrap : public engine::Component {
 public:
  BleDevice* device = nullptr;
  // Called once, when slot 1 is connected and its mode known.
  std::function<void()> onReady;
  // Sees every report of slot 1 (key, value) after the bootstrap has.
  std::function<void(const std::string&, const std::string&)> onReport;
  // The scanner and slot words slot 1 reported, in order, repeats of the same word in a row kept once.
  std::vector<std::string> wordsSeen;

  bool Ready() const { return ready_; }
  void Start() override;
  void Update() override;

 private:
  void OnReport(const std::string& key, const std::string& value);
  bool connecting_ = false;
  bool ownScan_ = false;
  bool ready_ = false;
  uint64_t scanGeneration_ = 0;
};
