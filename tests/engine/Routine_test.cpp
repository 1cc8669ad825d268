#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace engine;

namespace routine_test {

struct Runner : Component {};

// Sets a flag when its frame is destroyed, so a test can see the routine's locals were released.
struct Guard {
  bool* released;
  ~Guard() { *released = true; }
};

Routine Steps(std::vector<double>* at, Scene* scene) {
  at->push_back(scene->time().time);
  co_await Wait(0.1);
  at->push_back(scene->time().time);
  co_await NextFrame();
  at->push_back(scene->time().time);
}

Routine Forever(int* resumes, bool* released) {
  Guard g{released};
  for (;;) {
    ++*resumes;
    co_await NextFrame();
  }
}


TEST(Routine, RunsAtOnceThenResumesAfterWaitsOnFrameTime) {
  Scene scene;
  auto& r = scene.CreateObject("r").AddComponent<Runner>();
  std::vector<double> at;
  scene.Tick(0.01);
  r.StartRoutine(Steps(&at, &scene));
  ASSERT_EQ(at.size(), 1u);  // ran up to its first wait immediately
  for (int i = 0; i < 9; ++i) scene.Tick(0.01);
  EXPECT_EQ(at.size(), 1u) << "0.1 s have not passed yet";
  scene.Tick(0.01);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[1] - at[0], 0.1, 1e-9);
  scene.Tick(0.01);
  ASSERT_EQ(at.size(), 3u);
}

TEST(Routine, NothingHappensUntilStarted) {
  Scene scene;
  std::vector<double> at;
  { Routine r = Steps(&at, &scene); }  // created and dropped
  EXPECT_TRUE(at.empty());
}

TEST(Routine, CancelledWithItsOwnerAndLocalsReleased) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  auto& r = o.AddComponent<Runner>();
  int resumes = 0;
  bool released = false;
  r.StartRoutine(Forever(&resumes, &released));
  scene.Tick(0.01);
  EXPECT_EQ(resumes, 2);
  o.Destroy();
  scene.Tick(0.01);  // routine phase still sees the owner alive this frame
  scene.Tick(0.01);
  EXPECT_TRUE(released);
  const int after = resumes;
  scene.Tick(0.01);
  EXPECT_EQ(resumes, after);
}

TEST(Routine, StopAllRoutinesFromInsideARoutineIsSafe) {
  Scene scene;
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  int resumes = 0;
  bool released = false;
  auto selfStop = [](Runner* owner, int* n, bool* rel) -> Routine {
    Guard g{rel};
    ++*n;
    co_await NextFrame();
    ++*n;
    owner->StopAllRoutines();
    co_await NextFrame();
    ++*n;  // never reached
  };
  r.StartRoutine(selfStop(&r, &resumes, &released));
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(resumes, 2);
  EXPECT_TRUE(released);
}

TEST(Routine, WaitUntilResumesWhenThePredicateHolds) {
  Scene scene;
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  bool ready = false, done = false;
  auto waiter = [](bool* ready, bool* done) -> Routine {
    co_await WaitUntil([ready] { return *ready; });
    *done = true;
  };
  r.StartRoutine(waiter(&ready, &done));
  scene.Tick(0.01);
  EXPECT_FALSE(done);
  ready = true;
  scene.Tick(0.01);
  EXPECT_TRUE(done);
}

TEST(Routine, InvokeRunsOnceAfterTheDelayUnlessTheOwnerDies) {
  Scene scene;
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b");
  int calls = 0, orphanCalls = 0;
  a.AddComponent<Runner>().Invoke([&] { ++calls; }, 0.1);
  b.AddComponent<Runner>().Invoke([&] { ++orphanCalls; }, 0.1);
  b.Destroy();
  for (int i = 0; i < 30; ++i) scene.Tick(0.01);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(orphanCalls, 0);
}

TEST(Routine, AnExceptionEndsTheRoutineWithALogLine) {
  Log log;
  log.Capture();
  Scene scene{SceneServices{&log}};
  auto& r = scene.CreateObject("o").AddComponent<Runner>();
  auto thrower = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  r.StartRoutine(thrower());
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_TRUE(log.Contains("routine failed: boom"));
}

TEST(Routine, StartingOnADestroyedOwnerIsDroppedWithALogLine) {
  Log log;
  log.Capture();
  Scene scene{SceneServices{&log}};
  GameObject& o = scene.CreateObject("o");
  auto& r = o.AddComponent<Runner>();
  struct Late : Component {
    Runner* r;
    int* resumes;
    bool* released;
    void OnDestroy() override { r->StartRoutine(Forever(resumes, released)); }
  };
  int resumes = 0;
  bool released = false;
  auto& late = o.AddComponent<Late>();
  late.r = &r;
  late.resumes = &resumes;
  late.released = &released;
  o.Destroy();
  scene.Tick(0.01);
  EXPECT_EQ(resumes, 0);
  EXPECT_FALSE(released) << "the body never ran";
  EXPECT_TRUE(log.Contains("owner already destroyed"));
}

}  // namespace routine_test
