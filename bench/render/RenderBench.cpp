// Frame cost of the renderer at 1280x720 on one core: a busy 2D game screen and the UI-heavy demo.
#include <benchmark/benchmark.h>

#include <string>

#include "app/demo/DemoScene.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "render/SceneRenderer.h"

using namespace engine;

namespace {

// Sprites (balls, outlined boxes, five-pointed stars) over the screen and text labels on a canvas.
void BuildBusyScene(Scene& scene, int sprites, int labels) {
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0, 0, -10};
  cam.AddComponent<Camera>().orthographicSize = 5;
  for (int i = 0; i < sprites; ++i) {
    GameObject& o = scene.CreateObject("Sprite" + std::to_string(i));
    o.transform().localPosition = {-8.5f + (i % 20) * 0.9f, -4.5f + (i / 20) * 0.95f, (i % 3) * 0.1f};
    o.transform().SetEulerAngles({0, 0, float(i * 7 % 360)});
    auto& s = o.AddComponent<SpriteRenderer>();
    s.sortingOrder = i % 4;
    Shape sh;
    sh.fill = Color::Rgb(40 + i % 200, 120, 250 - i % 200);
    switch (i % 3) {
      case 0:
        sh.kind = Shape::Kind::Circle;
        sh.radius = 0.35f;
        break;
      case 1:
        sh.size = {0.7f, 0.5f};
        sh.stroke = {1, 1, 1, 1};
        sh.strokeWidth = 0.04f;
        break;
      default:
        sh.kind = Shape::Kind::Polygon;
        for (int k = 0; k < 10; ++k) {
          const float r = k % 2 ? 0.16f : 0.4f, a = k * 3.14159265f / 5;
          sh.points.push_back({r * std::sin(a), r * std::cos(a)});
        }
    }
    s.shapes.push_back(sh);
  }
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>().Stretch();
  canvas.AddComponent<Canvas>();
  for (int i = 0; i < labels; ++i) {
    GameObject& l = canvas.AddChild("Label" + std::to_string(i));
    l.AddComponent<RectTransform>().SetFixed({0, 0}, {20.f + (i % 4) * 310, 20.f + (i / 4) * 68}, {300, 60});
    auto& t = l.AddComponent<Text>();
    t.text = (i % 2 ? "分数 Score " : "时间 Time ") + std::to_string(i * 37);
    t.fontSize = 26;
    t.color = {1, 1, 1, 1};
  }
}

void RenderFrames(benchmark::State& state, Scene& scene) {
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(scene, cr.get());  // fonts and layouts loaded before timing, as after the first frame
  for (auto _ : state) {
    scene.Tick(0.016);
    renderer.Render(scene, cr.get());
    cairo_surface_flush(surface.get());
  }
  state.counters["sprites"] = renderer.LastFrame().world.sprites;
  state.counters["texts"] = renderer.LastFrame().ui.texts;
}

void BM_BusyGameFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  BuildBusyScene(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RenderFrames(state, scene);
}
// The target case first, then its two halves to show where the time goes.
BENCHMARK(BM_BusyGameFrame)->Args({200, 40})->Args({200, 0})->Args({0, 40})->Unit(benchmark::kMillisecond);

void BM_DemoUiFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  demo::RegisterTemplates(scene.templates());
  scene.Instantiate("demo");
  // The drop-down open and a field focused: every control kind on screen.
  RenderFrames(state, scene);
}
BENCHMARK(BM_DemoUiFrame)->Unit(benchmark::kMillisecond);

// A timer label that changes every frame: its layout is shaped anew each time.
void BM_ChangingLabelFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>().Stretch();
  canvas.AddComponent<Canvas>();
  GameObject& l = canvas.AddChild("Timer");
  l.AddComponent<RectTransform>().SetFixed({0.5f, 0.5f}, {0, 0}, {600, 80});
  auto& t = l.AddComponent<Text>();
  t.fontSize = 48;
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  int n = 0;
  for (auto _ : state) {
    t.text = "用时 Time 00:" + std::to_string(n++);
    renderer.Render(scene, cr.get());
  }
}
BENCHMARK(BM_ChangingLabelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
