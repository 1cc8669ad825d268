/*
 * Reaches the scene's services through the owning object and builds delayed calls on routines. The
 * accessors follow owner_, which GameObject::Attach sets, so a component's constructor cannot use
 * them.
 */
#include "engine/Component.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Log& Component::log() const { return owner_->scene().log(); }
const Time& Component::time() const { return owner_->scene().time(); }
bool Component::IsDestroying() const { return destroyed_ || owner_->IsDestroying(); }

namespace {
// fn is taken by value so the suspended coroutine's frame keeps it alive until the wait ends.
Routine DelayedCall(std::function<void()> fn, double delay) {
  co_await Wait(delay);
  fn();
}
}  // namespace

void Component::Invoke(std::function<void()> fn, double delaySeconds) { StartRoutine(DelayedCall(std::move(fn), delaySeconds)); }

detail::WaitAwaiter detail::SecondsAwaitable::MakeAwaiter(PromiseBase& p) const {
  const double now = p.scene ? p.scene->time().time : 0;
  // The due time is absolute: waiting 3 seconds at scene time 12 stores 15.
  const double s = std::isnan(seconds) ? 0 : seconds;  // NaN would never come due
  return {&p, RoutineWait{RoutineWait::Kind::Seconds, now + s, {}, {}}};
}

}  // namespace engine
