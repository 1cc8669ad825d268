#pragma once
// The paddle: follows the calibrated, smoothed stepper position near the bottom of the screen and counts one
// exercise movement for every full screen width of smoothed travel.
#include "app/framework/PW_Filter2.h"
#include "app/framework/StepperAim.h"
#include "engine/Component.h"
#include "engine/WeakRef.h"

class BleDataMode_t;
class BB_GameMain;

class BB_Capsule : public engine::Component, public StepperAim {
 public:
  static constexpr const char* kName = "Capsule";
  static constexpr float kBandwidth = 5;
  static constexpr float kLength = 0.25f;     // of the half width, lying on its side
  static constexpr float kThickness = 0.05f;  // of the half width
  static constexpr float kHeight = -0.9f;     // of the half height

  float pos_y = 0;
  BleDataMode_t* dataMode = nullptr;
  float x_offset = 0;
  float x_scale = 1;
  float screenWidth = 1;
  PW_Filter2 filter;
  float pos_scare = 0.8f;
  float pos_count = 0;
  float pos_last = 0;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  // Of the unscaled target: the paddle itself goes pos_scare of the way.
  float Reach() const override { return screenWidth; }
  double ReadingAt(float x) const override { return x / x_scale + x_offset; }

  // Gathers the travel to the smoothed target c and counts a movement once it exceeds twice the half width.
  void Travel(float c);

 private:
  engine::WeakRef<BB_GameMain> main_;
};
