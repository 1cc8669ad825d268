/*
 * Both loops alternate a scene tick with a 200 microsecond sleep. Simulated time advances by dt
 * per pass, while the limits are measured on the steady clock, which changes to the system time do
 * not move.
 */
#include "platform/http/testing/SceneLoop.h"

#include <chrono>
#include <thread>

#include "engine/Scene.h"

namespace platform::testing {

bool TickUntil(engine::Scene& scene, const std::function<bool()>& done, double dt, double realLimitSeconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimitSeconds);
  // The condition is tested before the limit, so one that already holds returns true without a
  // tick.
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    scene.Tick(dt);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void TickFor(engine::Scene& scene, double realSeconds, double dt) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (std::chrono::steady_clock::now() < end) {
    scene.Tick(dt);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace platform::testing
