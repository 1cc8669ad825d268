#include "platform/desktop/FramePacer.h"

#include <algorithm>

namespace platform {

std::optional<double> FramePacer::OnFrame(int64_t nowUs, int targetFps) {
  const double interval = targetFps > 0 ? 1.0 / targetFps : 0;
  if (!lastTick_) {
    lastTick_ = nowUs;
    return interval > 0 ? std::min(interval, kMaxStep) : 1.0 / 60;
  }
  if (nowUs < *lastTick_) {  // a clock that went back: start counting again from here
    lastTick_ = nowUs;
    return 0.0;
  }
  const double elapsed = (nowUs - *lastTick_) / 1e6;
  // A little slack, so display frames that come a hair early are not dropped at an equal target rate.
  if (elapsed < interval * 0.9) return std::nullopt;
  lastTick_ = nowUs;
  return std::min(elapsed, kMaxStep);
}

}  // namespace platform
