#pragma once
// Pointer and key state as games poll it; edges (pressed/released this frame) last for one Tick.
#include <set>
#include <string>
#include <string_view>

#include "engine/InputEvent.h"
#include "engine/Math.h"

namespace engine {

class Input {
 public:
  bool GetMouseButton(int b) const { return b >= 0 && b < 3 && held_[b]; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && pressed_[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && released_[b]; }
  Vec2 MousePosition() const { return mouse_; }  // screen pixels, origin top-left
  bool GetKey(std::string_view k) const { return keysHeld_.count(std::string(k)) != 0; }
  bool GetKeyDown(std::string_view k) const { return keysDown_.count(std::string(k)) != 0; }
  // -1, 0 or 1 from the arrow keys ("Horizontal" or "Vertical"), no smoothing.
  float GetAxisRaw(std::string_view axis) const;

  void ApplyPointer(const PointerEvent& e);
  void ApplyKey(const KeyEvent& e);
  void EndFrame();

 private:
  bool held_[3] = {}, pressed_[3] = {}, released_[3] = {};
  Vec2 mouse_;
  std::set<std::string> keysHeld_, keysDown_;
};

}  // namespace engine
