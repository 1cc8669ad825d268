#pragma once
// Steers the plane with the stepper in slot 1: the calibrated, smoothed position moves the plane, each swing
// from one side to the other counts one exercise movement, and the plane fires by itself every 0.3 s.
#include <string>

#include "app/framework/PW_Filter2.h"
#include "app/framework/StepperAim.h"
#include "app/games/planewar/PW_PlaneControl.h"

class BleDataMode_t;

class PW_PlaneStepper : public PW_PlaneControl, public StepperAim {
 public:
  static constexpr float kShootInterval = 0.3f;
  static constexpr float kSwingFraction = 0.3f;

  BleDataMode_t* dataMode = nullptr;
  PW_Filter2 filter;
  float x_offset = 0;
  float x_scale = 1;
  float t_shoot = 0;
  std::string StepFlag = "left";
  float screenWidth = 1;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  float Reach() const override { return screenWidth; }
  double ReadingAt(float x) const override { return x / x_scale + x_offset; }

 private:
  void CountStep(float p);
};
