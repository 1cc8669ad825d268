#pragma once
// Lets the user play the simulated device: the mouse x across the window (or the Left/Right arrow keys) sets the
// stepper position, the space bar or the primary mouse button squeezes the grip. Until the first such input the
// simulated device keeps its own readings. The pointer's place across the window becomes the reading that puts a
// stepper game's plane or paddle at that place under the stored calibration (with none stored, the reading is
// the world position itself), so a first play follows the pointer over the whole width.
#include "engine/Component.h"
#include "engine/Math.h"

class BleMock;

class BleMockInput : public engine::Component {
 public:
  static constexpr float kKeySpeed = 1;  // half widths per second while an arrow key is held

  explicit BleMockInput(BleMock* target = nullptr) : mock(target) {}
  BleMock* mock;
  // Where the user points: -1 the left edge of the window, 0 its centre, 1 the right edge.
  float position = 0;

  void Awake() override;
  void Update() override;

 private:
  bool haveMouse_ = false;
  engine::Vec2 lastMouse_;
  bool lastSqueeze_ = false;
  bool driving_ = false;
};
