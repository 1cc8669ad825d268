#pragma once
// Steps a scene until a condition holds, for tests whose outcome waits on real network traffic. The real-time
// limit only stops a hung test; it is not a timing assertion.
#include <functional>

namespace engine {
class Scene;
}

namespace platform::testing {

// Ticks with dt (simulated seconds) until done() holds; false when realLimitSeconds of wall time pass first.
bool TickUntil(engine::Scene& scene, const std::function<bool()>& done, double dt = 0.01,
               double realLimitSeconds = 30);
// Ticks with dt for at least realSeconds of wall time (to give a server time to answer something that
// must not arrive).
void TickFor(engine::Scene& scene, double realSeconds, double dt = 0.01);

}  // namespace platform::testing
