#pragma once
// The container of the rows: adds rows with gaps alternately right and left of centre, slides every row with the
// calibrated stepper position (unsmoothed) and counts one exercise movement per full course width of travel.
// The course is wider than the calibration screen's view, so a stored calibration is stretched onto it: the
// travel measured end to end covers the course end to end.
#include <cstdint>
#include <random>

#include "app/framework/StepperAim.h"
#include "engine/Component.h"
#include "engine/Template.h"

class BleDataMode_t;

class DS_Obstacles : public engine::Component, public StepperAim {
 public:
  engine::Template p_Obstacle;
  BleDataMode_t* dataMode = nullptr;
  float x_offset = 0;
  float x_scale = 1;
  float screenWidth = 1;
  // Course half width over the calibration view's half width (1 for raw readings).
  float courseRatio = 1;
  float pos_count = 0;
  float pos_last = 0;
  int32_t direction = 0;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void AddObstacle(float y);
  // The rows' x for the current reading: calibrated and limited to the course's half width.
  float Target() const;
  float Reach() const override { return screenWidth; }
  double ReadingAt(float x) const override;
  // Seeded from the setting "dsSeed" when it is set, so a course can be repeated.
  std::mt19937& Rng() { return rng_; }

 private:
  std::mt19937 rng_;
};
