// A whole 60 s Plane War play, headless at 100 frames per second with the simulated stepper, from opening the
// game (the simulated device connects first) to its end panel. Reports simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {

void BM_PlaneWarFullPlay(benchmark::State& state) {
  const bool shielded = state.range(0) != 0;
  double simulated = 0, wall = 0, enemies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    engine::Log log;
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    engine::Prefs prefs(log);
    Settings settings(log);
    settings.Set("device", "sim");
    // The panel opens the upload outbox; keep the user's own out of a benchmark.
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-planewar-bench-outbox.json").string());
    settings.Set("pwSeed", "3");
    auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
    scene->services().Set<Settings>(&settings);
    planewar::RegisterTemplates(scene->templates());
    engine::GameObject& screens = scene->CreateObject("Screens");
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    scene->Instantiate("PlaneWar", &screens);
    bool shieldedYet = false;
    int frames = 0;
    while (!scene->FindObjectOfType<PWUI_GameEnd>() && frames < 8000) {
      scene->Tick(0.01);
      ++frames;
      if (shielded && !shieldedYet)
        if (auto* plane = scene->FindObjectOfType<PW_Plane>()) {
          plane->gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false;
          shieldedYet = true;
        }
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += scene->time().time;
    enemies += PW_Score::GameScore;

    state.PauseTiming();
    scene.reset();
    DeviceSingletons::Reset();
    state.ResumeTiming();
  }
  state.counters["sim_s_per_play"] = simulated / static_cast<double>(state.iterations());
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
  state.counters["shot_down"] = enemies / static_cast<double>(state.iterations());
}

}  // namespace

// 1: the plane cannot be rammed, so every play runs the full 60 s; 0: as played, ending when the plane is hit.
BENCHMARK(BM_PlaneWarFullPlay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
