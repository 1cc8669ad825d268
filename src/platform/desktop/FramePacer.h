#pragma once
// Decides, on each frame of the display, whether the engine ticks and with what step: real frame time,
// clamped so a stall (a dragged window, a debugger) cannot throw the game forward, and thinned to the scene's
// target frame rate when that is below the display's (a target above it ticks on every display frame).
#include <cstdint>
#include <optional>

namespace platform {

class FramePacer {
 public:
  static constexpr double kMaxStep = 0.1;  // seconds
  // frameTimeUs: the display clock's time of this frame. Returns the step, or nothing to skip this frame.
  std::optional<double> OnFrame(int64_t frameTimeUs, int targetFps);

 private:
  std::optional<int64_t> lastTick_;
};

}  // namespace platform
