// Paints a game's busiest frame (the most sprites on screen during a play where the player cannot be hit) into a
// 1280x720 image, as the window does every frame. Baseline in the same run: a screen with only the camera's
// background. Target: at most 2 ms a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/SceneRenderer.h"

namespace {

struct Game {
  const char* scene;
  std::function<void(engine::TemplateRegistry&)> registerTemplates;
  const char* simMode;  // nullptr: the device's own defaults, no simulated person
  int frames;
  // After every frame: keeps the player from being hit; false once the play is over.
  std::function<bool(engine::Scene&)> afterFrame;
};

struct Play {
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;
  const Game& game;

  explicit Play(const Game& g) : game(g) {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    settings.Set("device", "sim");
    if (g.simMode) {
      settings.Set("simMode", g.simMode);
      settings.Set("simPattern", "person");
    }
    for (const char* key : {"pwSeed", "fbSeed", "dsSeed"}) settings.Set(key, "3");
    // The panel opens the upload outbox; keep the user's own out of a benchmark.
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-games-frame-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    g.registerTemplates(scene->templates());
    scene->Instantiate(g.scene, &scene->CreateObject("Screens"));
  }
  ~Play() {
    scene.reset();
    DeviceSingletons::Reset();
  }
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;
  // One frame; false once the play is over.
  bool Step() {
    scene->Tick(0.01);
    return !game.afterFrame || game.afterFrame(*scene);
  }
  size_t Sprites() const { return scene->FindObjectsOfType<engine::SpriteRenderer>().size(); }
};

double EmptyFrameMs(render::SceneRenderer& renderer) {
  engine::Log log;
  engine::Prefs prefs{log};
  engine::Scene empty(engine::SceneServices{&log, &prefs});
  empty.CreateObject("Main Camera").AddComponent<engine::Camera>();
  constexpr int kRuns = 30;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) {
    auto image = renderer.RenderImage(empty);
    benchmark::DoNotOptimize(image.get());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

void BM_BusiestFrame(benchmark::State& state, Game game) {
  int busiest = 0;
  size_t most = 0;
  {
    Play first(game);
    for (int frame = 1; frame <= game.frames && first.Step(); ++frame)
      if (first.Sprites() > most) most = first.Sprites(), busiest = frame;
  }
  Play replay(game);
  for (int frame = 1; frame <= busiest; ++frame) replay.Step();
  render::SceneRenderer renderer;
  const double baseline = EmptyFrameMs(renderer);
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto image = renderer.RenderImage(*replay.scene);
    benchmark::DoNotOptimize(image.get());
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double frameMs = ms / static_cast<double>(state.iterations());
  state.counters["sprites"] = static_cast<double>(replay.Sprites());
  state.counters["at_s"] = busiest * 0.01;
  state.counters["frame_ms"] = frameMs;
  state.counters["baseline_empty_ms"] = baseline;
  state.counters["vs_baseline"] = baseline > 0 ? frameMs / baseline : 0;
}

bool ShieldPlane(engine::Scene& scene) {
  if (auto* plane = scene.FindObjectOfType<PW_Plane>())
    if (auto* c = plane->gameObject().GetComponent<engine::BoxCollider2D>()) c->enabled = false;
  return !scene.FindObjectOfType<PWUI_GameEnd>();
}

bool ShieldBird(engine::Scene& scene) {
  if (auto* bird = scene.FindObjectOfType<FB_Bird>())
    bird->gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false;
  return true;
}

}  // namespace

// Plane War with the simulated stepper to its end panel; the others a minute of the simulated person.
BENCHMARK_CAPTURE(BM_BusiestFrame, PlaneWar, Game{"PlaneWar", planewar::RegisterTemplates, nullptr, 8000, ShieldPlane})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BusiestFrame, DropStar, Game{"DropStar", dropstar::RegisterTemplates, "stepper", 6000, {}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BusiestFrame, FlappyBird,
                  Game{"FlappyBird", flappybird::RegisterTemplates, "grip", 6000, ShieldBird})
    ->Unit(benchmark::kMillisecond);
