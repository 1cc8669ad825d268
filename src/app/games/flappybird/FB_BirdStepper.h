#pragma once
// Flaps the bird on each step to the other side: the reading centred on 180 must cross to 182 or more, then to
// 178 or less, alternately. No calibration is used.
#include <string>

#include "app/framework/StepperAim.h"
#include "engine/Component.h"

class BleDataMode_t;

class FB_BirdStepper : public engine::Component, public StepperAim {
 public:
  static constexpr float kCentre = 180;
  static constexpr float kThreshold = 2;
  // A step side to side as the simulated stepper makes it: well past the threshold either way.
  static constexpr float kStepReach = 10;

  BleDataMode_t* dataMode = nullptr;
  std::string StepFlag = "left";
  float pos_x_last = 0;
  float acc = 0.8f;
  float jump_speed = -0.5f;

  void Awake() override;
  void Update() override;
  float Reach() const override { return kStepReach; }
  double ReadingAt(float x) const override { return kCentre + x; }
};
