#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "app/demo/DemoScene.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

struct Counter : Component {
  int n = 0;
  void Update() override { ++n; }
};

// Per-object cost of a frame (items_per_second is objects updated per second): one Update each, no fixed step.
void BM_TickPerObject(benchmark::State& state) {
  Scene scene;
  scene.SetFixedDeltaTime(1000);  // keep fixed steps out of this measurement
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) scene.CreateObject("o").AddComponent<Counter>();
  scene.Tick(0.01);
  for (auto _ : state) scene.Tick(0.01);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TickPerObject)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct ContactCounter : Component {
  int64_t enters = 0, stays = 0, exits = 0;
  void OnContactEnter(const Contact&) override { ++enters; }
  void OnContactStay(const Contact&) override { ++stays; }
  void OnContactExit(const Contact&) override { ++exits; }
};

// One fixed step (move, detect, report enter/stay/exit to a listener on every object) with n moving circles and
// boxes in a 40x20 field; velocities flip every 100 steps so the crowd stays in the field. The baseline, timed in
// the same run, is the plain all-pairs overlap test of the same shapes (detection only, nothing reported).
void BM_ContactStep(benchmark::State& state) {
  Scene scene;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-20, 20), y(-10, 10), v(-3, 3);
  const int n = static_cast<int>(state.range(0));
  std::vector<Rigidbody2D*> bodies;
  std::vector<ContactCounter*> counters;
  std::vector<Collider*> colliders;
  for (int i = 0; i < n; ++i) {
    GameObject& o = scene.CreateObject("c");
    o.transform().localPosition = {x(rng), y(rng), 0};
    auto& body = o.AddComponent<Rigidbody2D>();
    body.velocity = {v(rng), v(rng)};
    bodies.push_back(&body);
    if (i % 2) colliders.push_back(&o.AddComponent<CircleCollider2D>(0.15f));
    else colliders.push_back(&o.AddComponent<BoxCollider2D>(Vec2{0.3f, 0.3f}));
    counters.push_back(&o.AddComponent<ContactCounter>());
  }
  scene.Tick(0.02);

  using Clock = std::chrono::steady_clock;
  const auto naiveStart = Clock::now();
  int naiveReps = 0, naivePairs = 0;
  for (; naiveReps < 5; ++naiveReps) {
    std::vector<WorldShape> shapes;
    shapes.reserve(colliders.size());
    for (auto* c : colliders) shapes.push_back(WorldShape::Of(*c));
    naivePairs = 0;
    Vec3 normal;
    float depth;
    for (size_t i = 0; i < shapes.size(); ++i)
      for (size_t j = i + 1; j < shapes.size(); ++j) naivePairs += Penetration(shapes[i], shapes[j], normal, depth);
    benchmark::DoNotOptimize(naivePairs);
  }
  const double naiveSeconds = std::chrono::duration<double>(Clock::now() - naiveStart).count() / naiveReps;

  int64_t steps = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    if (++steps % 100 == 0)
      for (auto* b : bodies) b->velocity = b->velocity * -1;
    scene.physics().Step(0.02f);
  }
  const double stepSeconds = std::chrono::duration<double>(Clock::now() - start).count() / std::max<int64_t>(steps, 1);
  int64_t enters = 0, stays = 0, exits = 0;
  for (auto* c : counters) {
    enters += c->enters;
    stays += c->stays;
    exits += c->exits;
  }
  state.counters["contacts"] = static_cast<double>(scene.physics().ContactCount());
  state.counters["naive_pairs"] = naivePairs;
  state.counters["reports_per_step"] = static_cast<double>(enters + stays + exits) / std::max<int64_t>(steps, 1);
  state.counters["naive_us"] = naiveSeconds * 1e6;
  state.counters["naive_over_step"] = naiveSeconds / stepSeconds;
}
BENCHMARK(BM_ContactStep)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The demo scene for 60 simulated seconds at 100 fps; real_time per iteration vs 60 s gives the speed-up.
void BM_DemoSixtySeconds(benchmark::State& state) {
  for (auto _ : state) {
    Log log;
    log.SetMinLevel(LogLevel::Error);
    Scene scene{SceneServices{&log}};
    demo::RegisterTemplates(scene.templates());
    scene.Instantiate("demo");
    for (int i = 0; i < 6000; ++i) scene.Tick(0.01);
    benchmark::DoNotOptimize(scene.ObjectCount());
  }
  state.counters["x_real_time"] = benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoSixtySeconds)->Unit(benchmark::kMillisecond);

}  // namespace
