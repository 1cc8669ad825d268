/*
 * Derives two gains from a bandwidth and steps a damped spring towards x.
 */
#include "app/framework/PW_Filter2.h"

void PW_Filter2::SetBandwidth(float f) {
  const float w = f * 6.2831855f;
  kp = w * w;
  kd = w * -1.99f;
}

float PW_Filter2::Run(float dt, float x) {
  dy = dy + (kp * (x - y) + kd * dy) * dt;
  y = y + dy * dt;
  return y;
}
