#pragma once
// Frame time as the scene sees it; inside a fixed step deltaTime equals fixedDeltaTime.
#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0;            // seconds of the current frame (or the fixed step while in one)
  float unscaledFrameTime = 0;    // seconds of the current frame, also inside fixed steps
  float fixedDeltaTime = 0.02f;
  double time = 0;                // seconds since the scene started, at the start of this frame
  double fixedTime = 0;           // simulated time of the last fixed step
  int64_t frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
