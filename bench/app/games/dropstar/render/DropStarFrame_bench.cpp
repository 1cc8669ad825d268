// Paints Drop Star's busiest frame (the most sprites on screen during a 60 s play)
// into a 1280x720 image, as the window does every frame. Baseline in the same run: a screen with only the
// camera's background. Target: at most 2 ms a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/SceneRenderer.h"

namespace {

// Finds the fullest moment of a simulated play and times painting it, by running the play twice.
// The first run counts the sprites after each tick; the second, with the same settings and seed,
// steps to the frame with the most and stops there. That scene is then painted repeatedly without
// a tick, and a camera-only scene on the same renderer gives the baseline. The device singletons
// are shared by the whole process, so two plays must not overlap.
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
    settings.Set("simMode", "stepper");
    settings.Set("simPattern", "person");
    settings.Set("dsSeed", "3");
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-dropstar-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    dropstar::RegisterTemplates(scene->templates());
    scene->Instantiate("DropStar", &scene->CreateObject("Screens"));
  }
  ~Play() {
    // The scene goes first, while the log, prefs and settings it points to still exist and before
    // the singletons are reset.
    scene.reset();
    DeviceSingletons::Reset();
  }
  void Step() {
    scene->Tick(0.01);
  }
  size_t Sprites() const { return scene->FindObjectsOfType<engine::SpriteRenderer>().size(); }
};

// Averages 30 paints on the caller's renderer; building the scene stays outside the timing.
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

void BM_DropStarBusiestFrame(benchmark::State& state) {
  int busiest = 0;
  size_t most = 0;
  {
    // The block destroys this play before the replay is built; ending later, its destructor would
    // reset the singletons under the replay.
    Play first;
    for (int frame = 1; frame <= 6000; ++frame) {
      first.Step();
      // Strictly greater keeps the earliest of equal frames: counts of 10, 12, 12 give frame 2.
      if (first.Sprites() > most) most = first.Sprites(), busiest = frame;
    }
  }
  Play replay;
  // Frames count from 1 and are measured after their tick, so exactly this many steps reach the
  // chosen one.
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

}  // namespace

BENCHMARK(BM_DropStarBusiestFrame)->Unit(benchmark::kMillisecond);
