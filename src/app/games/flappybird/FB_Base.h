#pragma once
// The ground strip at the right edge; it scrolls down with the bars and jumps back every 3 units, so its
// picture, repeating every 3 units, looks endless.
#include "engine/Component.h"

class FB_Base : public engine::Component {
 public:
  static constexpr float kRepeat = 3;
  float pos_x = 0;
  float pos_y = 0;
  float speed = -1.5f;

  void Awake() override;
  void FixedUpdate() override;
};
