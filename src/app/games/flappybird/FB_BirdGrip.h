#pragma once
// Flaps the bird on each fresh squeeze (0 to 1) of either grip; holding does not repeat.
#include <cstdint>

#include "engine/Component.h"

class BleDataMode_t;
class FB_Bird;

class FB_BirdGrip : public engine::Component {
 public:
  BleDataMode_t* dataMode = nullptr;
  BleDataMode_t* dataMode_2 = nullptr;
  int32_t dataLast = 0;
  int32_t dataLast_2 = 0;
  float acc = 0.8f;
  float jump_speed = -0.5f;

  void Awake() override;
  void Update() override;
};
