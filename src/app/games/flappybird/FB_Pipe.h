#pragma once
// One pair of bars coming down from above the screen; the pair's own trigger box fills the gap between them.
#include "engine/Component.h"

namespace engine {
class GameObject;
}

class FB_Pipe : public engine::Component {
 public:
  // A bar's length along x in its own units: scaled by 0.15 W it spans 1.12 W, so a bar centred 0.56 W beyond
  // the gap's edge ends exactly at it.
  static constexpr float kBarLength = 1.12f / 0.15f;
  // The bar's thickness in its own units (scaled by 0.35 W).
  static constexpr float kBarThickness = 0.1f;
  static constexpr float kGapHeight = 0.5f;

  float screenWidth = 1;
  float speed = -1.5f;
  float start_y = 0;
  float pipe_y = 4;
  bool startFlag = true;
  engine::GameObject* pipe1 = nullptr;
  engine::GameObject* pipe2 = nullptr;

  void FixedUpdate() override;
  void SetPos(float mx, float dx);
  // Where the gap is, in world units (valid once SetPos ran).
  float GapCentre() const { return gapCentre_; }
  float GapWidth() const { return gapWidth_; }

 private:
  float gapCentre_ = 0;
  float gapWidth_ = 0;
};
