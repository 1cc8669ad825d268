/*
 * Turns pointer, key and mouse button state into calls on the simulated device each frame. A grip
 * gets the squeeze state when it changes; a stepper gets a position, resent every frame from the
 * first movement on.
 */
#include "app/device/BleMockInput.h"

#include <cmath>

#include "app/device/BleMock.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"

void BleMockInput::Awake() {
  if (!mock) mock = gameObject().GetComponent<BleMock>();
}

void BleMockInput::Update() {
  if (!mock || mock->IsDestroying()) return;
  const engine::Input& in = scene().input();
  if (mock->Mode() == SimDeviceMode::Grip) {
    const bool squeeze = in.GetKey("Space") || in.GetMouseButton(0);
    // An untouched key equals lastSqueeze_, so nothing is sent and the scripted squeezes go on.
    if (squeeze != lastSqueeze_ || (squeeze && !mock->UserDriven())) mock->SetUserSqueeze(squeeze);
    lastSqueeze_ = squeeze;
    return;
  }
  if (mock->Mode() != SimDeviceMode::Stepper) return;
  bool moved = false;
  const engine::Vec2 m = in.MousePosition();
  if (haveMouse_ && !(m == lastMouse_)) {
    // At x 960 of a 1280 wide screen this gives 0.75 * 2 - 1 = 0.5.
    position = engine::Clamp(m.x / static_cast<float>(scene().ScreenWidth()) * 2 - 1, -1, 1);
    moved = true;
  }
  haveMouse_ = true;
  lastMouse_ = m;
  const float axis = in.GetAxisRaw("Horizontal");
  if (axis != 0) {
    position = engine::Clamp(position + axis * kKeySpeed * time().deltaTime, -1, 1);
    moved = true;
  }
  // Turned into a reading each frame, so a calibration stored meanwhile is followed at once.
  driving_ = driving_ || moved;
  if (driving_) mock->SetUserPosition(BleMock::StepperReadingAt(*this, position));
}
