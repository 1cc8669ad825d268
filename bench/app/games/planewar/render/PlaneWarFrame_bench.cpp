// Paints Plane War's busiest frame (the most sprites on screen during a 60 s play with the simulated stepper)
// into a 1280x720 image, as the window does every frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/SceneRenderer.h"

namespace {

// Plays one game to its end panel to learn which frame holds the most sprites, then plays it again
// with the same seed up to that frame and paints the halted scene over and over. Both runs go
// through the same step, which also keeps the plane from being hit, so they follow the same
// course. The first play must be gone before the second is built, because each resets the shared
// device singletons at both ends of its life.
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
    settings.Set("pwSeed", "3");
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-planewar-bench-outbox.json").string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    planewar::RegisterTemplates(scene->templates());
    scene->Instantiate("PlaneWar", &scene->CreateObject("Screens"));
  }
  ~Play() {
    scene.reset();
    DeviceSingletons::Reset();
  }
  // One frame; false once the game is over.
  bool Step() {
    scene->Tick(0.01);
    // The plane may not exist yet, so it is looked up after each tick; with its collider off, no
    // hit can end the play early.
    if (auto* plane = scene->FindObjectOfType<PW_Plane>())
      if (auto* c = plane->gameObject().GetComponent<engine::BoxCollider2D>()) c->enabled = false;
    return !scene->FindObjectOfType<PWUI_GameEnd>();
  }
  size_t Sprites() const { return scene->FindObjectsOfType<engine::SpriteRenderer>().size(); }
};

void BM_PlaneWarBusiestFrame(benchmark::State& state) {
  int busiest = 0;
  size_t most = 0;
  {
    Play first;
    // The step runs before the count, so frame equals the ticks done, and the tick that brings up
    // the end panel is left out.
    for (int frame = 1; first.Step(); ++frame)
      if (first.Sprites() > most) most = first.Sprites(), busiest = frame;
  }
  Play replay;
  for (int frame = 1; frame <= busiest; ++frame) replay.Step();
  render::SceneRenderer renderer;
  for (auto _ : state) {
    auto image = renderer.RenderImage(*replay.scene);
    benchmark::DoNotOptimize(image.get());
  }
  state.counters["sprites"] = static_cast<double>(replay.Sprites());
  // Counted from opening the game at 0.01 s a tick: frame 2500 reads 25 s.
  state.counters["at_s"] = busiest * 0.01;
}

}  // namespace

BENCHMARK(BM_PlaneWarBusiestFrame)->Unit(benchmark::kMillisecond);
