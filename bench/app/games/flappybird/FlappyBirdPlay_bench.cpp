// 60 s of headless Flappy Bird at 100 frames per second, from opening the game (the simulated device connects
// first) with the person grip squeezing, panels and restarts included, as `brevantix-play --scene FlappyBird
// --set simMode=grip --set simPattern=person` runs it; Arg 1 keeps the bird from crashing so the whole minute is
// play. Baseline in the same run: the same scene services and simulated device stepping an empty screen.
// Target: at least 500x real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {

struct Play {
  double wall = 0;
  double simulated = 0;
  int moves = 0;
  int score = 0;
};

Play PlayOneMinute(const char* sceneName, bool shielded) {
  DeviceSingletons::Reset();
  PW_Score::InitAll();
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  log.Capture();
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("device", "sim");
  settings.Set("simMode", "grip");
  settings.Set("simPattern", "person");
  settings.Set("simSeed", "11");
  settings.Set("fbSeed", "3");
  settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-flappybird-bench-outbox.json").string());
  auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
  scene->services().Set<Settings>(&settings);
  flappybird::RegisterTemplates(scene->templates());
  SimConnectBootstrap::Register(scene->templates(), "Empty", [](engine::GameObject&) {});
  engine::GameObject& screens = scene->CreateObject("Screens");

  Play p;
  const auto start = std::chrono::steady_clock::now();
  scene->Instantiate(sceneName, &screens);
  for (int frame = 0; frame < 6000; ++frame) {
    scene->Tick(0.01);
    if (shielded)
      if (auto* bird = scene->FindObjectOfType<FB_Bird>())
        bird->gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false;
  }
  p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.simulated = scene->time().time;
  p.moves = PW_Score::SportCount_sum + PW_Score::SportCount;
  p.score = PW_Score::GameScore_sum + PW_Score::GameScore;
  scene.reset();
  DeviceSingletons::Reset();
  return p;
}

void BM_FlappyBirdPersonGrip60s(benchmark::State& state) {
  const bool shielded = state.range(0) != 0;
  Play game, empty;
  for (auto _ : state) {
    const Play a = PlayOneMinute("FlappyBird", shielded);
    const Play b = PlayOneMinute("Empty", false);
    game.wall += a.wall;
    game.simulated += a.simulated;
    game.moves = a.moves;
    game.score = a.score;
    empty.wall += b.wall;
    empty.simulated += b.simulated;
  }
  const double speed = game.wall > 0 ? game.simulated / game.wall : 0;
  const double baseline = empty.wall > 0 ? empty.simulated / empty.wall : 0;
  state.counters["moves"] = game.moves;
  state.counters["score"] = game.score;
  state.counters["x_real_time"] = speed;
  state.counters["baseline_empty_x_real_time"] = baseline;
  state.counters["speed_vs_baseline"] = baseline > 0 ? speed / baseline : 0;
}

}  // namespace

BENCHMARK(BM_FlappyBirdPersonGrip60s)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
