#pragma once
// Resumable per-frame routines on C++20 coroutines. A routine does nothing until a component starts it; it is
// resumed on the main thread after Update and is destroyed (locals and all) when its owner goes away.
//
// A routine awaits only what the engine offers: NextFrame(), Wait(s), WaitUntil(pred), a Signal that a platform
// adapter completes when its work is done, ThisScene(), and a Routine or Task<T> it makes (a Task hands back its
// result). A routine stopped while it runs (by itself, by a routine it started, by its owner's destruction)
// finishes its current segment and is freed at its next await.
//
// A worked example: a label that says "..." for half a second, fetches a greeting through an adapter with a
// callback, and types it out one letter per frame.
//
//   class Greeting : public engine::Component {
//    public:
//     engine::Text* label = nullptr;
//     GreetingClient* client = nullptr;  // an adapter that calls back later, perhaps from another thread
//     void Start() override { StartRoutine(Show()); }
//
//    private:
//     engine::Task<std::string> Fetch() {
//       engine::Signal answered;
//       // The callback may come after this routine is gone: it holds only shared state and the completer.
//       auto reply = std::make_shared<std::string>();
//       client->Get("/hello", [reply, done = answered.Completer()](std::string body) {
//         *reply = std::move(body);
//         done();
//       });
//       co_await answered;  // resumes in the first routine phase after done()
//       if (reply->empty()) throw std::runtime_error("no greeting");
//       co_return *reply;
//     }
//     engine::Routine Show() {
//       label->text = "...";
//       co_await engine::Wait(0.5);  // scene time: a test steps it, nothing sleeps
//       std::string text;
//       try {
//         text = co_await Fetch();  // runs as a routine of this component; its exception arrives here
//       } catch (const std::exception& e) {
//         text = e.what();
//       }
//       label->text.clear();
//       for (char c : text) {
//         label->text += c;
//         co_await engine::NextFrame();
//       }
//       co_await engine::WaitUntil([this] { return !label->enabled; });  // captures only a pointer: see WaitUntil
//       gameObject().Destroy();  // ends this routine at its next await; here there is none
//     }
//   };
//
// Destroying the object while Show() waits frees Show() and a running Fetch(); a late callback then writes into
// the shared reply and completes a signal nobody awaits.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/RoutineDetail.h"

namespace engine {

// A routine's handle before it is started. Move-only; dropping it unstarted frees the frame. A routine may also
// `co_await` one it makes: that runs as a routine of the same owner and the caller goes on when it ends (a
// failure is logged as for any routine); Task<T> is the form that hands back a value or an exception.
class Routine : public detail::Awaitable {
 public:
  struct promise_type : detail::PromiseBase {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_void() {}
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

  struct Awaiter {
    Handle child;
    std::shared_ptr<detail::SignalState> ended = std::make_shared<detail::SignalState>();
    detail::PromiseBase* parent;
    Awaiter(Handle h, detail::PromiseBase* p) : child(h), parent(p) {}
    Awaiter(Awaiter&& o) noexcept : child(std::exchange(o.child, {})), ended(std::move(o.ended)), parent(o.parent) {}
    Awaiter(const Awaiter&) = delete;
    ~Awaiter() {
      if (child) child.destroy();
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<>) {
      if (!child) return false;  // an empty routine: nothing to wait for
      if (parent->cancelled || !parent->scene) return true;
      Handle h = std::exchange(child, {});
      h.promise().ended = ended;
      detail::StartChildRoutine(*parent, h, h.promise());
      if (ended->completed) return false;
      parent->wait = RoutineWait{RoutineWait::Kind::Signal, 0, {}, ended};
      return true;
    }
    void await_resume() const noexcept {}
  };
  Awaiter MakeAwaiter(detail::PromiseBase& parent) && { return Awaiter(Release(), &parent); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// A routine that returns a value to the routine awaiting it: `int n = co_await CountDown(3);`. It runs as a
// routine of the same owner (stopped with it) and its exception is rethrown in the awaiting routine.
template <class T = void>
class Task : public detail::Awaitable {
 public:
  struct promise_type : detail::TaskPromiseBase<T> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&&) = delete;
  Task(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  struct Awaiter {
    Handle child;
    std::shared_ptr<detail::TaskState<T>> state;
    detail::PromiseBase* parent;
    Awaiter(Handle h, detail::PromiseBase* p) : child(h), state(h.promise().state), parent(p) {}
    Awaiter(Awaiter&& o) noexcept
        : child(std::exchange(o.child, {})), state(std::move(o.state)), parent(o.parent) {}
    Awaiter(const Awaiter&) = delete;
    ~Awaiter() {
      if (child) child.destroy();  // never started: the awaiting routine was stopped first
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<>) {
      if (parent->cancelled || !parent->scene) return true;  // about to be freed; the child never runs
      Handle h = std::exchange(child, {});
      detail::StartChildRoutine(*parent, h, h.promise());
      if (state->completed) return false;
      parent->wait = RoutineWait{RoutineWait::Kind::Signal, 0, {}, state};
      return true;
    }
    T await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (std::is_void_v<T>) {
        if (!state->finished) throw std::runtime_error("the awaited routine was stopped");
      } else {
        if (!state->value) throw std::runtime_error("the awaited routine was stopped");
        return std::move(*state->value);
      }
    }
  };
  Awaiter MakeAwaiter(detail::PromiseBase& parent) && { return Awaiter(std::exchange(handle_, {}), &parent); }

 private:
  explicit Task(Handle h) : handle_(h) {}
  Handle handle_;
};

// Completion of outside work (a finished web transfer, a finished D-Bus call) that a routine awaits instead of
// polling: the adapter calls Complete() or a Completer(); the routine resumes in the next routine phase.
class Signal : public detail::Awaitable {
 public:
  Signal() : state_(std::make_shared<detail::SignalState>()) {}
  void Complete() { state_->completed = true; }
  bool Completed() const { return state_->completed; }
  // A callable for the adapter to keep; safe from any thread and after the awaiting routine is gone.
  std::function<void()> Completer() const {
    return [s = state_] { s->completed = true; };
  }
  detail::WaitAwaiter MakeAwaiter(detail::PromiseBase& p) const {
    return {&p, RoutineWait{RoutineWait::Kind::Signal, 0, {}, state_}, Completed()};
  }

 private:
  std::shared_ptr<detail::SignalState> state_;
};

// co_await NextFrame(): resume in the next frame's routine phase.
inline detail::NextFrameAwaitable NextFrame() { return {}; }
// co_await Wait(s): resume on the first frame whose scene time is at least s seconds later.
inline detail::SecondsAwaitable Wait(double seconds) {
  detail::SecondsAwaitable a;
  a.seconds = seconds;
  return a;
}
// co_await WaitUntil(pred): resume on the first frame where pred() holds (checked once per frame). g++ 12
// destroys a lambda temporary of a co_await expression twice, so a temporary predicate may hold only trivially
// destructible captures (pointers, references, numbers); one that owns values must be a named local.
template <class F>
  requires(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>)
detail::UntilAwaitable WaitUntil(F&& predicate) {
  detail::UntilAwaitable a;
  a.predicate = std::function<bool()>(std::forward<F>(predicate));
  return a;
}
// Scene& scene = co_await ThisScene(): the scene running this routine, without suspending.
inline detail::SceneAwaitable ThisScene() { return {}; }

}  // namespace engine
