// Stops, destroys and failures from inside routines, and the awaitables beyond waiting on time.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct Runner : Component {};

// Counts how often the routine's frame was released.
struct Released {
  int* count;
  ~Released() { ++*count; }
};

// On release, stops every routine of a component: reentry into the scene while a frame is being freed.
struct StopsOnRelease {
  Component* owner;
  int* count;
  ~StopsOnRelease() {
    ++*count;
    owner->StopAllRoutines();
  }
};

class RoutineHazard : public ::testing::Test {
 protected:
  RoutineHazard() : scene(SceneServices{&log}) { log.Capture(); }
  Log log;
  Scene scene;
};

Routine DestroysItsOwner(Runner* self, int* released, int* steps) {
  StopsOnRelease guard{self, released};
  ++*steps;
  co_await NextFrame();
  self->gameObject().Destroy();
  ++*steps;  // the segment goes on to its end
  co_await NextFrame();
  ++*steps;  // never: the owner is gone
}

TEST_F(RoutineHazard, ARoutineDestroyingItsOwnerEndsItsSegmentAndIsFreedOnce) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int released = 0, steps = 0;
  r.StartRoutine(DestroysItsOwner(&r, &released, &steps));
  scene.Tick(0.01);
  EXPECT_EQ(steps, 2);
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

Routine Child(Runner* parentOwner, int* childSteps) {
  parentOwner->StopAllRoutines();  // stops the routine that started this one, which is still running
  ++*childSteps;
  co_await NextFrame();
  ++*childSteps;
}

Routine Parent(Runner* self, Runner* other, int* released, int* parentSteps, int* childSteps) {
  Released guard{released};
  other->StartRoutine(Child(self, childSteps));
  ++*parentSteps;  // its own segment still runs to the end
  co_await NextFrame();
  ++*parentSteps;  // never
}

TEST_F(RoutineHazard, ARoutineStoppingTheRoutineThatStartedItIsSafe) {
  auto& a = scene.CreateObject("a").AddComponent<Runner>();
  auto& b = scene.CreateObject("b").AddComponent<Runner>();
  int released = 0, parentSteps = 0, childSteps = 0;
  a.StartRoutine(Parent(&a, &b, &released, &parentSteps, &childSteps));
  EXPECT_EQ(parentSteps, 1);
  EXPECT_EQ(released, 1) << "freed when it suspended";
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(parentSteps, 1);
  EXPECT_EQ(childSteps, 2) << "the child belongs to b and runs on";
}

TEST_F(RoutineHazard, StopAllRoutinesInTheFirstSegmentStopsIt) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int steps = 0, released = 0;
  auto body = [](Runner* self, int* n, int* rel) -> Routine {
    Released guard{rel};
    self->StopAllRoutines();
    ++*n;
    co_await NextFrame();
    ++*n;
  };
  r.StartRoutine(body(&r, &steps, &released));
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(released, 1);
}

TEST_F(RoutineHazard, AThrowingWaitUntilPredicateIsLoggedAndNeverEscapesTick) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int released = 0, frames = 0;
  auto body = [](int* frames, int* rel) -> Routine {
    Released guard{rel};
    auto pred = [frames]() -> bool {
      if (++*frames == 3) throw std::runtime_error("sensor gone");
      return false;
    };
    co_await WaitUntil(pred);
  };
  r.StartRoutine(body(&frames, &released));
  for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(scene.Tick(0.01));
  EXPECT_EQ(frames, 3) << "not checked again after it threw";
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(log.Contains("routine failed: sensor gone"));
}

TEST_F(RoutineHazard, APredicateStoppingItsOwnRoutineIsSafe) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int released = 0, steps = 0;
  auto body = [](Runner* self, int* n, int* rel) -> Routine {
    Released guard{rel};
    co_await NextFrame();
    co_await WaitUntil([self] {
      self->StopAllRoutines();
      return true;
    });
    ++*n;
  };
  r.StartRoutine(body(&r, &steps, &released));
  scene.Tick(0.01);
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(released, 1);
}

Task<int> CountDown(int from, Scene* scene, double* endedAt) {
  for (int i = from; i > 0; --i) co_await NextFrame();
  *endedAt = scene->time().time;
  co_return from * 10;
}

Task<> FailsLater() {
  co_await NextFrame();
  throw std::runtime_error("child broke");
}

TEST_F(RoutineHazard, ARoutineAwaitsATaskItStartsAndGetsItsResult) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int got = 0;
  double endedAt = -1, resumedAt = -1;
  auto body = [](Scene* scene, int* got, double* endedAt, double* resumedAt) -> Routine {
    *got = co_await CountDown(2, scene, endedAt);
    *resumedAt = scene->time().time;
  };
  r.StartRoutine(body(&scene, &got, &endedAt, &resumedAt));
  for (int i = 0; i < 4; ++i) scene.Tick(0.25);
  EXPECT_EQ(got, 20);
  EXPECT_DOUBLE_EQ(endedAt, 0.5);
  EXPECT_GE(resumedAt, endedAt);
  EXPECT_LE(resumedAt, endedAt + 0.25) << "resumed in the same or the next routine phase";
}

TEST_F(RoutineHazard, ATaskThatEndsAtOnceDoesNotSuspendItsCaller) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int got = 0;
  double endedAt = 0;
  auto body2 = [](Scene* scene, int* got, double* endedAt) -> Routine {
    *got = co_await CountDown(0, scene, endedAt) + 5;
  };
  r.StartRoutine(body2(&scene, &got, &endedAt));
  EXPECT_EQ(got, 5) << "no frame passed";
}

TEST_F(RoutineHazard, ARoutineAwaitsAPlainRoutineItMakes) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  std::vector<std::string> order;
  auto child = [](std::vector<std::string>* order) -> Routine {
    order->push_back("child starts");
    co_await NextFrame();
    co_await NextFrame();
    order->push_back("child ends");
  };
  auto parent = [](decltype(child)* make, std::vector<std::string>* order) -> Routine {
    co_await (*make)(order);
    order->push_back("parent goes on");
    co_await Routine();  // an empty one is no wait
    order->push_back("after empty");
  };
  r.StartRoutine(parent(&child, &order));
  ASSERT_EQ(order, std::vector<std::string>{"child starts"});
  for (int i = 0; i < 4; ++i) scene.Tick(0.01);
  const std::vector<std::string> want = {"child starts", "child ends", "parent goes on", "after empty"};
  EXPECT_EQ(order, want);
}

TEST_F(RoutineHazard, ATasksExceptionIsRethrownInTheAwaitingRoutine) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  std::string caught;
  auto body = [](std::string* caught) -> Routine {
    try {
      co_await FailsLater();
    } catch (const std::exception& e) {
      *caught = e.what();
    }
  };
  r.StartRoutine(body(&caught));
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(caught, "child broke");
  EXPECT_FALSE(log.Contains("routine failed")) << "handled by the caller, so not logged";
}

TEST_F(RoutineHazard, ATaskEndsWithTheOwnerOfTheRoutineThatAwaitsIt) {
  GameObject& o = scene.CreateObject("o");
  auto& r = o.AddComponent<Runner>();
  int released = 0;
  auto forever = [](int* rel) -> Task<int> {
    Released guard{rel};
    for (;;) co_await NextFrame();
  };
  auto body = [](decltype(forever)* f, int* rel) -> Routine { co_await (*f)(rel); };
  r.StartRoutine(body(&forever, &released));
  scene.Tick(0.01);
  o.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(released, 1);
}

TEST_F(RoutineHazard, ASignalWakesTheRoutineInTheNextRoutinePhaseAndALateCompleterIsHarmless) {
  GameObject& o = scene.CreateObject("o");
  auto& r = o.AddComponent<Runner>();
  std::function<void()> completer;
  int woke = 0;
  auto body = [](std::function<void()>* out, int* woke) -> Routine {
    Signal done;
    *out = done.Completer();
    co_await done;
    ++*woke;
    Signal again;
    *out = again.Completer();
    co_await again;
    ++*woke;
  };
  r.StartRoutine(body(&completer, &woke));
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(woke, 0);
  completer();
  EXPECT_EQ(woke, 0) << "never inside the completer";
  scene.Tick(0.01);
  EXPECT_EQ(woke, 1);
  o.Destroy();
  scene.Tick(0.01);
  completer();  // the routine is gone; the adapter's late call must do nothing
  scene.Tick(0.01);
  EXPECT_EQ(woke, 1);
}

TEST_F(RoutineHazard, ACompletedSignalIsNotWaitedFor) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  bool passed = false;
  auto body = [](bool* passed) -> Routine {
    Signal s;
    s.Complete();
    co_await s;
    *passed = true;
  };
  r.StartRoutine(body(&passed));
  EXPECT_TRUE(passed);
}

TEST_F(RoutineHazard, ThisSceneIsTheSceneRunningTheRoutine) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  Scene* seen = nullptr;
  auto body = [](Scene** seen) -> Routine {
    Scene& s = co_await ThisScene();
    *seen = &s;
  };
  r.StartRoutine(body(&seen));
  EXPECT_EQ(seen, &scene);
}

TEST_F(RoutineHazard, WaitingANaNTimeResumesOnTheNextFrameInsteadOfNever) {
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  bool resumed = false;
  auto body = [](bool* resumed) -> Routine {
    co_await Wait(std::nan(""));
    *resumed = true;
  };
  r.StartRoutine(body(&resumed));
  scene.Tick(0.01);
  EXPECT_TRUE(resumed);
}

// What a routine may await is checked when it compiles.
template <class A>
concept RoutineAwaits = requires(Routine::promise_type& p, A&& a) { p.await_transform(std::forward<A>(a)); };
static_assert(RoutineAwaits<decltype(NextFrame())>);
static_assert(RoutineAwaits<Signal&>);
static_assert(RoutineAwaits<Task<int>>);
static_assert(RoutineAwaits<Routine>);
static_assert(!RoutineAwaits<std::suspend_always>, "a foreign awaiter is refused");
static_assert(!RoutineAwaits<std::suspend_never>);

// A temporary predicate that owns values would be destroyed twice by g++ 12; only named ones are taken.
auto owning = [s = std::string("x")] { return s.empty(); };
[[maybe_unused]] auto borrowing = [p = static_cast<int*>(nullptr)] { return p == nullptr; };
template <class F>
concept Waitable = requires(F&& f) { WaitUntil(std::forward<F>(f)); };
static_assert(!Waitable<decltype(owning)>, "an owning temporary is refused");
static_assert(Waitable<decltype(owning)&>, "a named owning predicate is taken");
static_assert(Waitable<decltype(borrowing)>, "a temporary holding only a pointer is taken");

}  // namespace
