#pragma once
// Second-order low-pass that lets a game object chase a coarse device position smoothly, without overshoot;
// one number, the bandwidth, sets how fast it settles.
class PW_Filter2 {
 public:
  float kp = 157.91368f;
  float kd = -25.007078f;
  float y = 0;
  float dy = 0;

  void SetBandwidth(float f);
  float Run(float dt, float x);
};
