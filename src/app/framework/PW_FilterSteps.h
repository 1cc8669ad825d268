#pragma once
// Runs a PW_Filter2 over a frame of any length without blowing up. One step of the filter with a = dt * 2*pi*f
// has the step matrix determinant 1 - 1.99a and trace 2 - 1.99a - a^2, so it is stable for a below about 0.83.
// A frame whose single step is stable (a up to kMaxStepPhase, with some margin) runs as that one step, giving
// exactly the filter's own result: bandwidth 5 with a 0.02 s physics step (Brick Ball's paddle, a = 0.63) is such
// a frame. Only longer frames are cut into equal sub-steps, and a stall is capped.
class PW_Filter2;

namespace pw_filter {

// Longest time one call advances the filter; a longer stall only advances it this far.
inline constexpr float kMaxFrame = 0.25f;
// Largest dt * w run as one step (the explicit step diverges from about 0.83).
inline constexpr float kMaxStepPhase = 0.7f;

// Same result as filter.Run(dt, x) whenever dt is short enough for one step.
float RunStable(PW_Filter2& filter, float dt, float x);

}  // namespace pw_filter
