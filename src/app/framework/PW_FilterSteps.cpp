/*
 * Splits a long frame into equal steps, the filter's state carrying over between them.
 */
#include "app/framework/PW_FilterSteps.h"

#include <algorithm>
#include <cmath>

#include "app/framework/PW_Filter2.h"

namespace pw_filter {

float RunStable(PW_Filter2& filter, float dt, float x) {
  if (!(dt > 0)) return filter.Run(0, x);
  dt = std::min(dt, kMaxFrame);
  const float w = std::sqrt(std::max(filter.kp, 0.f));
  const float maxStep = w > 0 ? kMaxStepPhase / w : dt;
  // At bandwidth 5, w is about 31.4 and maxStep 0.0223, so a 0.05 s frame takes 3 steps.
  const int steps = dt <= maxStep ? 1 : static_cast<int>(std::ceil(dt / maxStep));
  const float h = dt / static_cast<float>(steps);
  float y = filter.y;
  for (int i = 0; i < steps; ++i) y = filter.Run(h, x);
  return y;
}

}  // namespace pw_filter
