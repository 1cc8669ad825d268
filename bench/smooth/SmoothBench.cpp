// Motion and stillness in one run, each against a baseline measured beside it:
//  - a scripted Plane War play drawn at 60 Hz over its 50 Hz steps: frames that repeat the one before, drawn
//    from interpolated poses against drawn from the simulated ones, and how far the shown plane trails the
//    simulated one, in steps' motion;
//  - a tick of a still UI screen against a tick of Plane War in play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "app/menus/MenuTemplates.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "render/SceneRenderer.h"

namespace {

constexpr double kDisplayFrame = 1.0 / 60;

struct App {
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;

  explicit App(const std::string& screen) {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    settings.Set("device", "sim");
    settings.Set("pwSeed", "3");
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-smooth-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    scene->SetScreenSize(640, 360);
    planewar::RegisterTemplates(scene->templates());
    menus::RegisterTemplates(scene->templates());
    scene->Instantiate(screen, &scene->CreateObject("Screens"));
  }
  ~App() {
    scene.reset();
    DeviceSingletons::Reset();
  }
  // The plane cannot be hit, so the play lasts.
  void Shield() {
    if (auto* plane = scene->FindObjectOfType<PW_Plane>())
      if (auto* c = plane->gameObject().GetComponent<engine::BoxCollider2D>()) c->enabled = false;
  }
};

bool Same(cairo_surface_t* a, cairo_surface_t* b) {
  if (!a || !b) return false;
  const size_t size = size_t(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), size) == 0;
}

// Twenty seconds of play from the fifth on (the plane in motion, the simulated stepper pedalling): each display
// frame is drawn twice, from the simulated poses (the baseline) and from the interpolated ones.
void BM_PlaneWarFrameRepeats(benchmark::State& state) {
  int repeatsPlain = 0, repeatsShown = 0, frames = 0;
  double worstLagSteps = 0;
  for (auto _ : state) {
    App app("PlaneWar");
    render::SceneRenderer renderer;
    render::SurfacePtr lastPlain, lastShown;
    repeatsPlain = repeatsShown = frames = 0;
    worstLagSteps = 0;
    float lastX = 0;
    for (int frame = 0; frame < 25 * 60; ++frame) {
      app.scene->Tick(kDisplayFrame);
      app.Shield();
      if (frame < 5 * 60) continue;
      auto* plane = app.scene->FindObjectOfType<PW_Plane>();
      if (!plane || app.scene->FindObjectOfType<PWUI_GameEnd>()) break;
      const engine::Vec3 simulated = plane->transform().Position();
      render::SurfacePtr plain = renderer.RenderImage(*app.scene);
      render::SurfacePtr shown;
      engine::Vec3 drawn;
      {
        engine::Scene::InterpolatedPoses poses(*app.scene);
        shown = renderer.RenderImage(*app.scene);
        drawn = plane->transform().Position();
      }
      ++frames;
      repeatsPlain += Same(plain.get(), lastPlain.get());
      repeatsShown += Same(shown.get(), lastShown.get());
      const float stepMove = std::abs(simulated.x - lastX);
      if (stepMove > 1e-4f) worstLagSteps = std::max(worstLagSteps, double(std::abs(simulated.x - drawn.x)) / stepMove);
      lastX = simulated.x;
      lastPlain = std::move(plain);
      lastShown = std::move(shown);
    }
  }
  state.counters["frames"] = frames;
  state.counters["repeats_simulated_poses"] = repeatsPlain;
  state.counters["repeats_interpolated"] = repeatsShown;
  state.counters["repeat_ratio"] = repeatsPlain ? double(repeatsShown) / repeatsPlain : 0;
  // The shown plane's distance behind the simulated one, over its motion in the frame's one step (a 60 Hz frame
  // holds at most one 50 Hz step): target at most one step.
  state.counters["worst_lag_steps"] = worstLagSteps;
}
BENCHMARK(BM_PlaneWarFrameRepeats)->Unit(benchmark::kSecond)->Iterations(1);

// A tick of a still screen (the empty UI) beside a tick of Plane War in play, as a ratio.
void BM_StillUiTickAgainstGameTick(benchmark::State& state) {
  App ui("UI_None");
  App game("PlaneWar");
  for (int i = 0; i < 600; ++i) {
    ui.scene->Tick(kDisplayFrame);
    game.scene->Tick(kDisplayFrame);
    game.Shield();
  }
  double uiSeconds = 0, gameSeconds = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) ui.scene->Tick(kDisplayFrame);
    auto b = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
      game.scene->Tick(kDisplayFrame);
      game.Shield();
    }
    auto c = std::chrono::steady_clock::now();
    uiSeconds += std::chrono::duration<double>(b - a).count();
    gameSeconds += std::chrono::duration<double>(c - b).count();
    ticks += 50;
  }
  state.counters["ui_tick_us"] = uiSeconds / ticks * 1e6;
  state.counters["game_tick_us"] = gameSeconds / ticks * 1e6;
  state.counters["ui_over_game"] = gameSeconds > 0 ? uiSeconds / gameSeconds : 0;
}
BENCHMARK(BM_StillUiTickAgainstGameTick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
