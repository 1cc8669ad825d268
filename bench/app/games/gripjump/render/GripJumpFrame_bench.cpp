// Paints a Grip Jump frame at 1280x720 as the window does every frame: seven blocks, the jumper in mid
// somersault, the ground and the score display. The baseline, in the same run and on the same surface, paints
// the same frame with its 3D pieces hidden (only the sky and the score display), so the ratio
// shows what the 3D scene costs on top.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/games/gripjump/GJ_GameMain.h"
#include "app/games/gripjump/GJ_Jumper.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/E_BleDeviceState.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/CairoHandles.h"
#include "render/SceneRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;

  Frame() {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    log.SetMinLevel(engine::LogLevel::Error);
    log.Capture();
    settings.Set("device", "scripted");
    settings.Set("gjSeed", "2");
    settings.Set("outboxFile", (std::filesystem::temp_directory_path() / "bx-gripjump-bench-outbox.json").string());
    BleDevice& d = BleDeviceControll::GetInstance().decice_1;
    d.State = E_BleDeviceState::Connected;
    d.dataMode.gameMode = "HandGrip";
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->SetScreenSize(1280, 720);
    scene->services().Set<Settings>(&settings);
    gripjump::RegisterTemplates(scene->templates());
    scene->Instantiate("GripJump", &scene->CreateObject("Screens"));
    auto* main = scene->FindObjectOfType<GJ_GameMain>();
    GJ_Jumper& jumper = *main->Jumper();
    // Six jumps, each charged for just the distance to the next block, so seven blocks stand.
    for (int jump = 0; jump <= 6; ++jump) {
      for (int i = 0; i < 150 && jumper.state != E_JumperState::stand; ++i) scene->Tick(0.01);
      for (int i = 0; i < 100; ++i) scene->Tick(0.01);  // the camera settles
      const engine::Vec3 to = jumper.tgt_cube->transform().Position() - jumper.pos;
      jumper.SetHeight(std::sqrt(to.x * to.x + to.z * to.z) / (4 * 0.7f));
      jumper.Fly();
    }
    for (int i = 0; i < 30; ++i) scene->Tick(0.01);  // high in the arc of the seventh, half way round
  }
  ~Frame() {
    scene.reset();
    DeviceSingletons::Reset();
  }
};

void BM_GripJumpFrame(benchmark::State& state) {
  Frame frame;
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(*frame.scene, cr.get());  // fonts and layouts made before timing, as after frame one
  if (const char* dir = std::getenv("BX_BENCH_CAPTURE_DIR"); dir && *dir)
    renderer.WritePng(*frame.scene, std::string(dir) + "/gripjump_3d.png");
  int64_t frames = 0;
  const auto began = Clock::now();
  for (auto _ : state) {
    renderer.Render(*frame.scene, cr.get());
    cairo_surface_flush(surface.get());
    ++frames;
  }
  const double ours = std::chrono::duration<double, std::milli>(Clock::now() - began).count() / std::max<int64_t>(1, frames);
  state.counters["faces"] = renderer.LastFrame().world.faces;
  state.counters["spheres"] = renderer.LastFrame().world.spheres;

  for (auto* m : frame.scene->FindObjectsOfType<engine::MeshRenderer>()) m->visible = false;
  renderer.Render(*frame.scene, cr.get());
  const auto baseBegan = Clock::now();
  for (int64_t i = 0; i < frames; ++i) {
    renderer.Render(*frame.scene, cr.get());
    cairo_surface_flush(surface.get());
  }
  const double base =
      std::chrono::duration<double, std::milli>(Clock::now() - baseBegan).count() / std::max<int64_t>(1, frames);
  state.counters["frame_ms"] = ours;
  state.counters["baseline_ms"] = base;
  state.counters["ratio_to_baseline"] = base > 0 ? ours / base : 0;
}

}  // namespace

BENCHMARK(BM_GripJumpFrame)->Unit(benchmark::kMillisecond);
