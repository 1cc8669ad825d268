#pragma once
// Resumable per-frame routines on C++20 coroutines. A routine does nothing until a component starts it; it is
// resumed on the main thread after Update and is destroyed (locals and all) when its owner goes away.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Scene;

// What a suspended routine waits for; the scene checks it once per frame.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, Until } kind = Kind::None;
  double until = 0;                 // scene time for Seconds
  std::function<bool()> predicate;  // for Until
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Scene* scene = nullptr;
    std::exception_ptr error;
    bool cancelled = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
struct SecondsAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
struct UntilAwaiter {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Until, 0, std::move(predicate)};
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// co_await NextFrame(): resume in the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() { return {RoutineWait{RoutineWait::Kind::NextFrame, 0, {}}}; }
// co_await Wait(s): resume on the first frame whose scene time is at least s seconds later.
inline detail::SecondsAwaiter Wait(double seconds) { return {seconds}; }
// co_await WaitUntil(pred): resume on the first frame where pred() holds (checked once per frame); used to await
// a completion such as a web request. g++ 12 destroys temporaries of a co_await expression twice: a predicate
// that captures owning values (shared_ptr, strings) must be a named local passed in, not a lambda temporary.
inline detail::UntilAwaiter WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

}  // namespace engine
