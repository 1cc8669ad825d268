// Each game's 60 s of headless play at 100 frames per second with the simulated player (simPattern player),
// panels and restarts included, as `brevantix-play --scene X --seconds 60 --set simPattern=player` runs it.
// Baseline in the same run: the same scene with the fixed readings (simPattern fixed). Reports the player's
// cost against the baseline (target at most 2x), each one's speed against real time (target at least 500x),
// and the moves and score the player made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {

struct Game {
  const char* scene;
  const char* simMode;
  std::function<void(engine::TemplateRegistry&)> registerTemplates;
};

struct Play {
  double wall = 0;
  double simulated = 0;
  int moves = 0;
  int score = 0;
};

// One scene with the game's templates and the simulated device, the same for both patterns.
class HeadlessPlay {
 public:
  HeadlessPlay(const Game& game, const char* pattern) : prefs_(log_), settings_(log_) {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log_.SetMinLevel(engine::LogLevel::Error);
    log_.Capture();
    settings_.Set("device", "sim");
    settings_.Set("simMode", game.simMode);
    settings_.Set("simPattern", pattern);
    settings_.Set("simSeed", "11");
    for (const char* key : {"pwSeed", "fbSeed", "dsSeed", "gjSeed"}) settings_.Set(key, "3");
    settings_.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-player-bench-outbox.json").string());
    scene_ = std::make_unique<engine::Scene>(engine::SceneServices{&log_, &prefs_, nullptr, nullptr});
    scene_->services().Set<Settings>(&settings_);
    game.registerTemplates(scene_->templates());
    screens_ = &scene_->CreateObject("Screens");
    scene_->Instantiate(game.scene, screens_);
  }
  ~HeadlessPlay() {
    scene_.reset();
    DeviceSingletons::Reset();
  }
  Play Run(double seconds) {
    Play p;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < static_cast<int>(seconds * 100); ++frame) scene_->Tick(0.01);
    p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.simulated = scene_->time().time;
    // Finished plays are in the sums; the one still running adds its own tallies.
    p.moves = PW_Score::SportCount_sum + PW_Score::SportCount;
    p.score = PW_Score::GameScore_sum + PW_Score::GameScore;
    return p;
  }

 private:
  engine::Log log_;
  engine::Prefs prefs_;
  Settings settings_;
  std::unique_ptr<engine::Scene> scene_;
  engine::GameObject* screens_ = nullptr;
};

void BM_PlayerSixtySeconds(benchmark::State& state, Game game) {
  Play player, fixed;
  for (auto _ : state) {
    const Play a = HeadlessPlay(game, "player").Run(60);
    const Play b = HeadlessPlay(game, "fixed").Run(60);
    player.wall += a.wall;
    player.simulated += a.simulated;
    player.moves = a.moves;
    player.score = a.score;
    fixed.wall += b.wall;
    fixed.simulated += b.simulated;
  }
  state.counters["moves"] = player.moves;
  state.counters["score"] = player.score;
  state.counters["x_real_time"] = player.wall > 0 ? player.simulated / player.wall : 0;
  state.counters["baseline_fixed_x_real_time"] = fixed.wall > 0 ? fixed.simulated / fixed.wall : 0;
  state.counters["cost_vs_baseline"] = fixed.wall > 0 ? player.wall / fixed.wall : 0;
}

}  // namespace

BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, PlaneWar, Game{"PlaneWar", "stepper", planewar::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, FlappyBirdGrip, Game{"FlappyBird", "grip", flappybird::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, FlappyBirdStepper,
                  Game{"FlappyBird", "stepper", flappybird::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, BrickBall, Game{"BrickBall", "stepper", brickball::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, DropStar, Game{"DropStar", "stepper", dropstar::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerSixtySeconds, GripJump, Game{"GripJump", "grip", gripjump::RegisterTemplates})
    ->Unit(benchmark::kMillisecond);
