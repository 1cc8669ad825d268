#pragma once
// Lets the user play the simulated device: the mouse x across the window (or the Left/Right arrow keys) sets the
// stepper position, the space bar or the primary mouse button squeezes the grip. Until the first such input the
// simulated device keeps its own readings.
#include "engine/Component.h"
#include "engine/Math.h"

class BleMock;

class BleMockInput : public engine::Component {
 public:
  // Stepper positions span 0 .. kRange across the window, centred on kRange / 2.
  static constexpr float kRange = 360;
  static constexpr float kKeySpeed = 180;  // position units per second while an arrow key is held

  explicit BleMockInput(BleMock* target = nullptr) : mock(target) {}
  BleMock* mock;
  float position = kRange / 2;

  void Awake() override;
  void Update() override;

 private:
  bool haveMouse_ = false;
  engine::Vec2 lastMouse_;
  bool lastSqueeze_ = false;
};
