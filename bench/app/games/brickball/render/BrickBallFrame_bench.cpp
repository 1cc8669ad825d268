// Paints Brick Ball's busiest frame, the full field of 121 bricks with the ball and paddle in play, into a
// 1280x720 image as the window does every frame. Baseline in the same run: the same frame with the bricks
// hidden, so the ratio shows what the field costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/brickball/BB_Brick.h"
#include "app/games/brickball/BB_GameMain.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/SceneRenderer.h"

namespace {

struct Play {
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;

  Play() {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    settings.Set("device", "sim");
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-brickball-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->SetScreenSize(1280, 720);
    scene->services().Set<Settings>(&settings);
    brickball::RegisterTemplates(scene->templates());
    scene->Instantiate("BrickBall", &scene->CreateObject("Screens"));
    // Connected and playing, before the ball has broken its first brick.
    for (int i = 0; i < 1000 && !scene->FindObjectOfType<BB_GameMain>(); ++i) scene->Tick(0.01);
    scene->Tick(0.01);
  }
  ~Play() {
    scene.reset();
    DeviceSingletons::Reset();
  }
  void ShowBricks(bool on) {
    for (auto* b : scene->FindObjectsOfType<BB_Brick>())
      if (auto* s = b->gameObject().GetComponent<engine::SpriteRenderer>()) s->visible = on;
  }
};

double MsPerFrame(render::SceneRenderer& renderer, engine::Scene& scene, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    auto image = renderer.RenderImage(scene);
    benchmark::DoNotOptimize(image.get());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_BrickBallFullField(benchmark::State& state) {
  Play play;
  render::SceneRenderer renderer;
  double field = 0, empty = 0;
  int rounds = 0;
  for (auto _ : state) {
    play.ShowBricks(true);
    field += MsPerFrame(renderer, *play.scene, 5);
    state.PauseTiming();
    play.ShowBricks(false);
    empty += MsPerFrame(renderer, *play.scene, 5);
    play.ShowBricks(true);
    state.ResumeTiming();
    ++rounds;
  }
  state.counters["bricks"] = static_cast<double>(play.scene->FindObjectsOfType<BB_Brick>().size());
  state.counters["ms_per_frame"] = field / rounds;
  state.counters["baseline_no_bricks_ms"] = empty / rounds;
  state.counters["vs_baseline"] = empty > 0 ? field / empty : 0;
}

}  // namespace

BENCHMARK(BM_BrickBallFullField)->Unit(benchmark::kMillisecond);
