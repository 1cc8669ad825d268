#pragma once
// The machinery under Routine.h: what a suspended routine waits for, the promise every routine and task shares,
// and the engine's awaitables. Only Routine.h and the scene's routine phase use it directly.
#include <atomic>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/WeakRef.h"

namespace engine {

class Scene;
class Component;
class Signal;
template <class T>
class Task;

namespace detail {

struct SignalState {
  std::atomic<bool> completed{false};
};

// Engine awaitables derive from this; a promise turns one into its awaiter with MakeAwaiter.
struct Awaitable {};

}  // namespace detail

// What a suspended routine waits for; the scene checks it once per frame.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, Until, Signal } kind = Kind::None;
  double until = 0;                                        // scene time for Seconds
  std::function<bool()> predicate;                         // for Until
  std::shared_ptr<const detail::SignalState> signal;       // for Signal
};

namespace detail {

struct PromiseBase {
  RoutineWait wait;
  Scene* scene = nullptr;
  WeakRef<Component> owner;
  std::exception_ptr error;
  bool cancelled = false;
  std::shared_ptr<SignalState> ended;  // set while another routine awaits this one; completed when it ends

  virtual ~PromiseBase() = default;
  // A failure of the body or of its wait; a plain routine keeps it for the scene to log, a task hands it on.
  virtual void Fail(std::exception_ptr e) { error = std::move(e); }

  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() { Fail(std::current_exception()); }

  template <class A>
    requires std::derived_from<std::remove_cvref_t<A>, Awaitable>
  auto await_transform(A&& a) {
    return std::forward<A>(a).MakeAwaiter(*this);
  }
  // Anything else (a foreign awaiter, a hand-made suspend) is refused at compile time: a routine awaits only
  // NextFrame(), Wait(), WaitUntil(), ThisScene(), a Signal, a Routine or a Task.
  template <class A>
    requires(!std::derived_from<std::remove_cvref_t<A>, Awaitable>)
  void await_transform(A&&) = delete;
};

// Suspends with the given wait stored in the promise.
struct WaitAwaiter {
  PromiseBase* promise;
  RoutineWait wait;
  bool ready = false;
  // A stopped routine suspends at its next await, even a ready one, and is freed there.
  bool await_ready() const noexcept { return ready && !promise->cancelled; }
  void await_suspend(std::coroutine_handle<>) { promise->wait = std::move(wait); }
  void await_resume() const noexcept {}
};

struct NextFrameAwaitable : Awaitable {
  WaitAwaiter MakeAwaiter(PromiseBase& p) const { return {&p, RoutineWait{RoutineWait::Kind::NextFrame, 0, {}, {}}}; }
};

struct SecondsAwaitable : Awaitable {
  double seconds;
  WaitAwaiter MakeAwaiter(PromiseBase& p) const;  // reads the scene clock
};

struct UntilAwaitable : Awaitable {
  std::function<bool()> predicate;
  // Also checked at once; a throwing predicate is the routine's failure, as one thrown by its body.
  WaitAwaiter MakeAwaiter(PromiseBase& p) && {
    const bool ready = predicate && predicate();
    return {&p, RoutineWait{RoutineWait::Kind::Until, 0, std::move(predicate), {}}, ready};
  }
};

struct SceneAwaitable : Awaitable {
  struct Awaiter {
    Scene* scene;
    bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    Scene& await_resume() const {
      if (!scene) throw std::logic_error("ThisScene: the routine was not started by a scene");
      return *scene;
    }
  };
  Awaiter MakeAwaiter(PromiseBase& p) const { return {p.scene}; }
};

// Registers a task's frame as a routine of the awaiting routine's owner and runs it to its first wait.
void StartChildRoutine(PromiseBase& parent, std::coroutine_handle<> child, PromiseBase& childPromise);

template <class T>
struct TaskState : SignalState {
  std::optional<T> value;
  std::exception_ptr error;
};
template <>
struct TaskState<void> : SignalState {
  bool finished = false;
  std::exception_ptr error;
};

template <class T>
struct TaskPromiseBase : PromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  void Fail(std::exception_ptr e) override {
    state->error = std::move(e);
    state->completed = true;
  }
  template <class U>
  void return_value(U&& v) {
    state->value.emplace(std::forward<U>(v));
    state->completed = true;
  }
};
template <>
struct TaskPromiseBase<void> : PromiseBase {
  std::shared_ptr<TaskState<void>> state = std::make_shared<TaskState<void>>();
  void Fail(std::exception_ptr e) override {
    state->error = std::move(e);
    state->completed = true;
  }
  void return_void() {
    state->finished = true;
    state->completed = true;
  }
};

}  // namespace detail

}  // namespace engine
