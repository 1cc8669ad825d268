/*
 * Turns pointer and key events into held state plus press and release edges. Edges pile up until
 * EndFrame clears them, so it has to run after game code has polled; held state carries over.
 */
#include "engine/Input.h"

namespace engine {

float Input::GetAxisRaw(std::string_view axis) const {
  float v = 0;
  if (axis == "Horizontal") {
    // Opposite keys held together cancel to 0.
    if (GetKey("Right")) v += 1;
    if (GetKey("Left")) v -= 1;
  } else if (axis == "Vertical") {
    if (GetKey("Up")) v += 1;
    if (GetKey("Down")) v -= 1;
  }
  return v;
}

void Input::ApplyPointer(const PointerEvent& e) {
  mouse_ = {e.x, e.y};
  if (e.button < 0 || e.button >= 3) return;
  if (e.type == PointerEvent::Type::Down) {
    // A repeated Down while held makes no new edge. Down and Up within one frame leave both edges
    // set and held_ false.
    if (!held_[e.button]) pressed_[e.button] = true;
    held_[e.button] = true;
  } else if (e.type == PointerEvent::Type::Up) {
    if (held_[e.button]) released_[e.button] = true;
    held_[e.button] = false;
  }
}

void Input::ApplyKey(const KeyEvent& e) {
  if (e.down) {
    if (!keysHeld_.count(e.key)) keysDown_.insert(e.key);
    keysHeld_.insert(e.key);
  } else {
    keysHeld_.erase(e.key);
  }
}

void Input::EndFrame() {
  for (int i = 0; i < 3; ++i) pressed_[i] = released_[i] = false;
  keysDown_.clear();
}

}  // namespace engine
