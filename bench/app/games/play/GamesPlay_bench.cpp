// Each game played headless at 100 frames per second from opening it (the simulated device connects first),
// panels and restarts included, as `brevantix-play --scene X --seconds N --set simPattern=P` runs it. Every case
// has a baseline in the same run: either the same scene with the fixed readings (simPattern fixed) or the same
// services and simulated device stepping an empty screen. Reports each one's speed against real time (target at
// least 500x), the measured play's ratio to the baseline (the simulated player's cost target is at most 2x), and
// the moves, score and end panels the play made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/device/BleMock.h"
#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/brickball/BB_Ball.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/RecordingShell.h"
#include "engine/Scene.h"

namespace {

constexpr const char* kEmptyScene = "Empty";

struct Game {
  const char* scene;
  std::function<void(engine::TemplateRegistry&)> registerTemplates;
  const char* simMode = nullptr;  // nullptr: the device's own default
  const char* simSeed = "11";
  const char* gameSeed = "3";
};

enum class Baseline { FixedReadings, EmptyScreen };

// Called before every frame; false ends the play there.
using FrameHook = std::function<bool(engine::Scene&)>;

struct Case {
  Game game;
  const char* pattern;  // simPattern of the measured play; nullptr: the default
  Baseline baseline;
  int frames;
  FrameHook hook = {};
  // Plane War adds a game to the sums when its end panel opens; the others when the next game begins.
  bool panelAddsToSums = false;
};

struct Play {
  double wall = 0;
  double simulated = 0;
  int moves = 0;
  int score = 0;
  double panels = 0;
};

// One scene with the game's templates, an empty screen and the simulated device, the same for every pattern.
class HeadlessPlay {
 public:
  HeadlessPlay(const Game& game, const char* pattern) : prefs_(log_), settings_(log_) {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log_.SetMinLevel(engine::LogLevel::Error);
    log_.Capture();
    settings_.Set("device", "sim");
    if (game.simMode) settings_.Set("simMode", game.simMode);
    if (pattern) settings_.Set("simPattern", pattern);
    settings_.Set("simSeed", game.simSeed);
    for (const char* key : {"pwSeed", "fbSeed", "dsSeed", "gjSeed"}) settings_.Set(key, game.gameSeed);
    // The panel opens the upload outbox; keep the user's own out of a benchmark.
    settings_.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-games-bench-outbox.json").string());
    scene_ = std::make_unique<engine::Scene>(engine::SceneServices{&log_, &prefs_, nullptr, &shell_});
    scene_->services().Set<Settings>(&settings_);
    game.registerTemplates(scene_->templates());
    SimConnectBootstrap::Register(scene_->templates(), kEmptyScene, [](engine::GameObject&) {});
    screens_ = &scene_->CreateObject("Screens");
  }
  ~HeadlessPlay() {
    scene_.reset();
    DeviceSingletons::Reset();
  }
  HeadlessPlay(const HeadlessPlay&) = delete;
  HeadlessPlay& operator=(const HeadlessPlay&) = delete;

  Play Run(const char* sceneName, int frames, const FrameHook& hook, bool panelAddsToSums) {
    Play p;
    const auto start = std::chrono::steady_clock::now();
    scene_->Instantiate(sceneName, screens_);
    for (int frame = 0; frame < frames; ++frame) {
      if (hook && !hook(*scene_)) break;
      scene_->Tick(0.01);
    }
    p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    p.simulated = scene_->time().time;
    // Finished plays are in the sums; the one still running adds its own tallies.
    const bool counted = panelAddsToSums && scene_->FindObjectOfType<PWUI_GameEnd>() != nullptr;
    p.moves = PW_Score::SportCount_sum + (counted ? 0 : PW_Score::SportCount);
    p.score = PW_Score::GameScore_sum + (counted ? 0 : PW_Score::GameScore);
    p.panels = static_cast<double>(shell_.reports.size());
    return p;
  }

 private:
  engine::Log log_;
  engine::Prefs prefs_;
  engine::RecordingShell shell_;
  Settings settings_;
  std::unique_ptr<engine::Scene> scene_;
  engine::GameObject* screens_ = nullptr;
};

void BM_GamePlay(benchmark::State& state, Case c) {
  Play measured, base;
  int64_t runs = 0;
  for (auto _ : state) {
    const Play a = HeadlessPlay(c.game, c.pattern).Run(c.game.scene, c.frames, c.hook, c.panelAddsToSums);
    const bool fixed = c.baseline == Baseline::FixedReadings;
    // The baseline steps as many frames as the measured play did, so both cover the same simulated time.
    const int frames = static_cast<int>(a.simulated / 0.01 + 0.5);
    const Play b = HeadlessPlay(c.game, fixed ? "fixed" : c.pattern)
                       .Run(fixed ? c.game.scene : kEmptyScene, frames, {}, c.panelAddsToSums);
    measured.wall += a.wall;
    measured.simulated += a.simulated;
    measured.moves = a.moves;
    measured.score = a.score;
    measured.panels += a.panels;
    base.wall += b.wall;
    base.simulated += b.simulated;
    ++runs;
  }
  const double speed = measured.wall > 0 ? measured.simulated / measured.wall : 0;
  const double baseline = base.wall > 0 ? base.simulated / base.wall : 0;
  state.SetLabel(c.baseline == Baseline::FixedReadings ? "baseline: fixed readings" : "baseline: empty screen");
  state.counters["moves"] = measured.moves;
  state.counters["score"] = measured.score;
  state.counters["panels"] = runs > 0 ? measured.panels / static_cast<double>(runs) : 0;
  state.counters["sim_s_per_play"] = runs > 0 ? measured.simulated / static_cast<double>(runs) : 0;
  state.counters["x_real_time"] = speed;
  state.counters["baseline_x_real_time"] = baseline;
  state.counters["speed_vs_baseline"] = baseline > 0 ? speed / baseline : 0;
  state.counters["cost_vs_baseline"] = speed > 0 ? baseline / speed : 0;
}

// Puts the simulated stepper where the paddle (drawn at 0.8 of its target) lies under the ball, so one game with
// the full field runs the minute. The device and the ball are looked up only when a new game has begun, so the
// player costs next to nothing itself.
FrameHook TrackBall() {
  struct Tracker {
    engine::WeakRef<BleMock> mock;
    engine::WeakRef<BB_Ball> ball;
  };
  auto t = std::make_shared<Tracker>();
  return [t](engine::Scene& scene) {
    if (!t->mock) t->mock = engine::WeakRef<BleMock>(scene.FindObjectOfType<BleMock>());
    if (!t->ball) t->ball = engine::WeakRef<BB_Ball>(scene.FindObjectOfType<BB_Ball>());
    const engine::Camera* cam = scene.MainCamera();
    if (t->mock && t->ball && cam) {
      const double fraction =
          std::clamp(t->ball->transform().Position().x / (0.8 * cam->HalfWidth()), -1.0, 1.0);
      t->mock->SetUserPosition(BleMock::StepperReadingAt(*t->ball.Get(), fraction));
    }
    return true;
  };
}

// Keeps the bird from crashing so the whole minute is play.
bool ShieldBird(engine::Scene& scene) {
  if (auto* bird = scene.FindObjectOfType<FB_Bird>())
    bird->gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false;
  return true;
}

// One whole Plane War play, ending at its end panel.
bool UntilEndPanel(engine::Scene& scene) { return scene.FindObjectOfType<PWUI_GameEnd>() == nullptr; }

// The same, with a plane that cannot be rammed, so the play runs its full 60 s.
FrameHook ShieldPlaneUntilEndPanel() {
  auto shielded = std::make_shared<bool>(false);
  return [shielded](engine::Scene& scene) {
    if (!*shielded)
      if (auto* plane = scene.FindObjectOfType<PW_Plane>()) {
        plane->gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false;
        *shielded = true;
      }
    return UntilEndPanel(scene);
  };
}

const Game kPlaneWar{"PlaneWar", planewar::RegisterTemplates, "stepper"};
const Game kPlaneWarDefault{"PlaneWar", planewar::RegisterTemplates};
const Game kFlappyBirdGrip{"FlappyBird", flappybird::RegisterTemplates, "grip"};
const Game kFlappyBirdStepper{"FlappyBird", flappybird::RegisterTemplates, "stepper"};
const Game kBrickBall{"BrickBall", brickball::RegisterTemplates, "stepper"};
const Game kDropStar{"DropStar", dropstar::RegisterTemplates, "stepper"};
const Game kGripJump{"GripJump", gripjump::RegisterTemplates, "grip"};
const Game kGripJumpSeed4{"GripJump", gripjump::RegisterTemplates, "grip", "4", "4"};

constexpr int kMinute = 6000;

}  // namespace

// The simulated player (simPattern player) against the fixed readings.
BENCHMARK_CAPTURE(BM_GamePlay, PlayerPlaneWar, Case{kPlaneWar, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlayerFlappyBirdGrip,
                  Case{kFlappyBirdGrip, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlayerFlappyBirdStepper,
                  Case{kFlappyBirdStepper, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlayerBrickBall, Case{kBrickBall, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlayerDropStar, Case{kDropStar, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlayerGripJump, Case{kGripJump, "player", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);

// The simulated person (simPattern person) and the scripted players of each game.
BENCHMARK_CAPTURE(BM_GamePlay, PlaneWarPersonStepper70s,
                  Case{kPlaneWar, "person", Baseline::FixedReadings, 7000, {}, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlaneWarFullPlayShielded,
                  Case{kPlaneWarDefault, nullptr, Baseline::EmptyScreen, 8000, ShieldPlaneUntilEndPanel(), true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, PlaneWarFullPlay,
                  Case{kPlaneWarDefault, nullptr, Baseline::EmptyScreen, 8000, UntilEndPanel, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, FlappyBirdPersonGrip60s,
                  Case{kFlappyBirdGrip, "person", Baseline::EmptyScreen, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, FlappyBirdPersonGrip60sShielded,
                  Case{kFlappyBirdGrip, "person", Baseline::EmptyScreen, kMinute, ShieldBird})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, BrickBallMinuteTracking,
                  Case{kBrickBall, "fixed", Baseline::FixedReadings, kMinute, TrackBall()})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, BrickBallMinutePerson, Case{kBrickBall, "person", Baseline::FixedReadings, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, DropStarPersonStepper60s, Case{kDropStar, "person", Baseline::EmptyScreen, kMinute})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GamePlay, GripJumpPlay60s, Case{kGripJumpSeed4, "person", Baseline::EmptyScreen, kMinute})
    ->Unit(benchmark::kMillisecond);
