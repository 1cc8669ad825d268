// 70 s of headless Plane War at 100 frames per second steered by the simulated person stepper (simPattern
// person), panels and restarts included, as `brevantix-play --scene PlaneWar --seconds 70 --set simPattern=person`
// runs it. Baseline in the same run: the same scene stepped with the fixed stepper readings. Reports the moves
// and score of the person's play, the speed against real time of each (target at least 500x) and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PlaneWarTemplates.h"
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

Play PlaySeventySeconds(const char* pattern) {
  DeviceSingletons::Reset();
  PW_Score::InitAll();
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  log.Capture();
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("device", "sim");
  settings.Set("simPattern", pattern);
  settings.Set("simSeed", "11");
  settings.Set("pwSeed", "3");
  settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-planewar-person-bench-outbox.json").string());
  auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
  scene->services().Set<Settings>(&settings);
  planewar::RegisterTemplates(scene->templates());
  engine::GameObject& screens = scene->CreateObject("Screens");

  Play p;
  const auto start = std::chrono::steady_clock::now();
  scene->Instantiate("PlaneWar", &screens);
  for (int frame = 0; frame < 7000; ++frame) scene->Tick(0.01);
  p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.simulated = scene->time().time;
  // The sums hold every finished game; a game still running has not been added yet.
  const bool onPanel = scene->FindObjectOfType<PWUI_GameEnd>() != nullptr;
  p.moves = PW_Score::SportCount_sum + (onPanel ? 0 : PW_Score::SportCount);
  p.score = PW_Score::GameScore_sum + (onPanel ? 0 : PW_Score::GameScore);
  scene.reset();
  DeviceSingletons::Reset();
  return p;
}

void BM_PlaneWarPersonStepper70s(benchmark::State& state) {
  Play person, fixed;
  for (auto _ : state) {
    const Play a = PlaySeventySeconds("person");
    const Play b = PlaySeventySeconds("fixed");
    person.wall += a.wall;
    person.simulated += a.simulated;
    person.moves = a.moves;
    person.score = a.score;
    fixed.wall += b.wall;
    fixed.simulated += b.simulated;
  }
  const double personSpeed = person.wall > 0 ? person.simulated / person.wall : 0;
  const double fixedSpeed = fixed.wall > 0 ? fixed.simulated / fixed.wall : 0;
  state.counters["moves"] = person.moves;
  state.counters["score"] = person.score;
  state.counters["x_real_time"] = personSpeed;
  state.counters["baseline_fixed_x_real_time"] = fixedSpeed;
  state.counters["speed_vs_baseline"] = fixedSpeed > 0 ? personSpeed / fixedSpeed : 0;
}

}  // namespace

BENCHMARK(BM_PlaneWarPersonStepper70s)->Unit(benchmark::kMillisecond);
