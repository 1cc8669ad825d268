// 60 s of Grip Jump headless at 100 frames per second, played by the simulated person on a grip from opening
// the game (the simulated device connects first) through every fall, end panel and restart. Reports simulated
// seconds per wall second, and the same against a baseline in the same run: 60 s of a scene with the same
// services and the simulated device but no game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Play {
  engine::Log log;
  engine::Prefs prefs{log};
  engine::RecordingShell shell;
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;

  explicit Play(bool game) {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    settings.Set("device", "sim");
    settings.Set("simMode", "grip");
    settings.Set("simPattern", "person");
    settings.Set("simSeed", "4");
    settings.Set("gjSeed", "4");
    // The panel opens the upload outbox; keep the user's own out of a benchmark.
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-gripjump-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    scene->services().Set<Settings>(&settings);
    auto& reg = scene->templates();
    gripjump::RegisterTemplates(reg);
    // The baseline connects the same simulated device and then shows nothing.
    SimConnectBootstrap::Register(reg, "Idle", [](engine::GameObject&) {});
    scene->Instantiate(game ? "GripJump" : "Idle", &scene->CreateObject("Screens"));
  }
  ~Play() {
    scene.reset();
    DeviceSingletons::Reset();
  }
  // Seconds of wall time for `seconds` of frames.
  double Run(double seconds) {
    const auto began = Clock::now();
    const int frames = static_cast<int>(seconds / 0.01 + 0.5);
    for (int i = 0; i < frames; ++i) scene->Tick(0.01);
    return std::chrono::duration<double>(Clock::now() - began).count();
  }
};

void BM_GripJumpPlay60s(benchmark::State& state) {
  double wall = 0, baseWall = 0, plays = 0, points = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto play = std::make_unique<Play>(true);
    state.ResumeTiming();
    wall += play->Run(60);
    state.PauseTiming();
    plays += static_cast<double>(play->shell.reports.size());
    points += PW_Score::GameScore_sum + PW_Score::GameScore;
    play.reset();
    Play idle(false);
    baseWall += idle.Run(60);
    ++runs;
    state.ResumeTiming();
  }
  const double simulated = 60.0 * static_cast<double>(runs);
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
  state.counters["baseline_x_real_time"] = baseWall > 0 ? simulated / baseWall : 0;
  state.counters["cost_vs_baseline"] = baseWall > 0 ? wall / baseWall : 0;
  state.counters["panels_per_60s"] = plays / static_cast<double>(runs);
  state.counters["points_per_60s"] = points / static_cast<double>(runs);
}

}  // namespace

BENCHMARK(BM_GripJumpPlay60s)->Unit(benchmark::kMillisecond);
