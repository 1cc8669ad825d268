#pragma once
// The pump of the device command queue: one command leaves every 0.04 s of frame time, at most one per frame.
#include "engine/Component.h"

class BleScan;

class BleSendData : public engine::Component {
 public:
  // With no scanner given, the one held by BleDeviceControll is taken when the object is created.
  explicit BleSendData(BleScan* scanner = nullptr) : scan(scanner) {}

  float dt = 0.04f;
  float time_s = 0;
  BleScan* scan;

  void Awake() override;
  void Update() override;
};
