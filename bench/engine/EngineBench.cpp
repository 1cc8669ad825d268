#include <benchmark/benchmark.h>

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

// One fixed step (move + trigger detection) with n moving circles and boxes in a 40x20 field.
void BM_TriggerStep(benchmark::State& state) {
  Scene scene;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-20, 20), y(-10, 10), v(-3, 3);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject& o = scene.CreateObject("c");
    o.transform().localPosition = {x(rng), y(rng), 0};
    o.AddComponent<Rigidbody2D>().velocity = {v(rng), v(rng)};
    if (i % 2) o.AddComponent<CircleCollider2D>(0.15f);
    else o.AddComponent<BoxCollider2D>(Vec2{0.3f, 0.3f});
  }
  scene.Tick(0.02);
  for (auto _ : state) scene.physics().Step(0.02f);
  state.counters["contacts"] = static_cast<double>(scene.physics().ContactCount());
}
BENCHMARK(BM_TriggerStep)->Arg(2000)->Unit(benchmark::kMicrosecond);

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
