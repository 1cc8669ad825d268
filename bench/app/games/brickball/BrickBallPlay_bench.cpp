// 60 s of headless Brick Ball at 100 frames per second with the simulated stepper, from opening the game (the
// simulated device connects first) on, panels and restarts included:
//  - tracking: a player who keeps the paddle under the ball, so one game with the full field runs the minute;
//  - person: the simulated person (simPattern person), as `brevantix-play --scene BrickBall` plays it.
// Baseline in the same run: the same minute with the fixed stepper readings. Reports each one's speed against
// real time (target at least 500x) and its ratio to the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/device/BleMock.h"
#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/brickball/BB_Ball.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {

struct Play {
  double wall = 0;
  double simulated = 0;
  int moves = 0;
  int score = 0;
};

enum class Player { Fixed, Person, Tracking };

// Puts the simulated stepper where the paddle (drawn at 0.8 of its target) lies under the ball. The device and
// the ball are looked up only when a new game has begun, so the player costs next to nothing itself.
struct Tracker {
  engine::WeakRef<BleMock> mock;
  engine::WeakRef<BB_Ball> ball;
  void operator()(engine::Scene& scene) {
    if (!mock) mock = engine::WeakRef<BleMock>(scene.FindObjectOfType<BleMock>());
    if (!ball) ball = engine::WeakRef<BB_Ball>(scene.FindObjectOfType<BB_Ball>());
    const engine::Camera* cam = scene.MainCamera();
    if (!mock || !ball || !cam) return;
    const double fraction = std::clamp(ball->transform().Position().x / (0.8 * cam->HalfWidth()), -1.0, 1.0);
    mock->SetUserPosition(BleMock::StepperReadingAt(*ball.Get(), fraction));
  }
};

Play PlayAMinute(Player player) {
  DeviceSingletons::Reset();
  PW_Score::InitAll();
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  log.Capture();
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("device", "sim");
  settings.Set("simPattern", player == Player::Person ? "person" : "fixed");
  settings.Set("simSeed", "11");
  settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-brickball-bench-outbox.json").string());
  auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
  scene->services().Set<Settings>(&settings);
  brickball::RegisterTemplates(scene->templates());
  engine::GameObject& screens = scene->CreateObject("Screens");

  Play p;
  const auto start = std::chrono::steady_clock::now();
  scene->Instantiate("BrickBall", &screens);
  Tracker track;
  for (int frame = 0; frame < 6000; ++frame) {
    if (player == Player::Tracking) track(*scene);
    scene->Tick(0.01);
  }
  p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.simulated = scene->time().time;
  p.moves = PW_Score::SportCount_sum + PW_Score::SportCount;
  p.score = PW_Score::GameScore_sum + PW_Score::GameScore;
  scene.reset();
  DeviceSingletons::Reset();
  return p;
}

void BM_BrickBallMinute(benchmark::State& state) {
  const Player player = state.range(0) == 0 ? Player::Tracking : Player::Person;
  Play measured, fixed;
  for (auto _ : state) {
    const Play a = PlayAMinute(player);
    const Play b = PlayAMinute(Player::Fixed);
    measured.wall += a.wall;
    measured.simulated += a.simulated;
    measured.moves = a.moves;
    measured.score = a.score;
    fixed.wall += b.wall;
    fixed.simulated += b.simulated;
  }
  const double speed = measured.wall > 0 ? measured.simulated / measured.wall : 0;
  const double baseline = fixed.wall > 0 ? fixed.simulated / fixed.wall : 0;
  state.SetLabel(player == Player::Tracking ? "tracking player" : "simulated person");
  state.counters["moves"] = measured.moves;
  state.counters["score"] = measured.score;
  state.counters["x_real_time"] = speed;
  state.counters["baseline_fixed_x_real_time"] = baseline;
  state.counters["speed_vs_baseline"] = baseline > 0 ? speed / baseline : 0;
}

}  // namespace

BENCHMARK(BM_BrickBallMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
