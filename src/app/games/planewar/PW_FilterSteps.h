#pragma once
// Runs a PW_Filter2 over a frame of any length without blowing up: its explicit step is only stable while
// dt * 2*pi*f stays well under 1, so a long frame is cut into short sub-steps, and a stall is capped.
class PW_Filter2;

namespace pw_filter {

// Longest time one call advances the filter; a longer stall only advances it this far.
inline constexpr float kMaxFrame = 0.25f;
// Largest dt * w of one sub-step (the explicit step diverges from about 0.83).
inline constexpr float kMaxStepPhase = 0.4f;

// Same result as filter.Run(dt, x) whenever dt is short enough for one step.
float RunStable(PW_Filter2& filter, float dt, float x);

}  // namespace pw_filter
