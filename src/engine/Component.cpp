#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Log& Component::log() const { return owner_->scene().log(); }
const Time& Component::time() const { return owner_->scene().time(); }
bool Component::IsDestroying() const { return destroyed_ || owner_->IsDestroying(); }

namespace {
Routine DelayedCall(std::function<void()> fn, double delay) {
  co_await Wait(delay);
  fn();
}
}  // namespace

void Component::Invoke(std::function<void()> fn, double delaySeconds) { StartRoutine(DelayedCall(std::move(fn), delaySeconds)); }

void detail::SecondsAwaiter::await_suspend(Routine::Handle h) {
  const double now = h.promise().scene ? h.promise().scene->time().time : 0;
  h.promise().wait = RoutineWait{RoutineWait::Kind::Seconds, now + seconds, {}};
}

}  // namespace engine
