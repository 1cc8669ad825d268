// Frame cost of the renderer at 1280x720 on one core: a busy 2D game screen and the UI-heavy demo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "render/SceneRenderer.h"
#include "render/TextCache.h"
#include "render/UiPainter.h"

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
    // Twenty sprites to a row: sprite 199 is column 19 of row 9, at x 8.6 and y 4.05. The three z
    // values give sprites with the same sorting order different depths.
    o.transform().localPosition = {-8.5f + (i % 20) * 0.9f, -4.5f + (i / 20) * 0.95f, (i % 3) * 0.1f};
    o.transform().SetEulerAngles({0, 0, float(i * 7 % 360)});
    auto& s = o.AddComponent<SpriteRenderer>();
    // Sorting order repeats every 4 sprites and shape kind every 3, so each kind occurs in each
    // order.
    s.sortingOrder = i % 4;
    Shape sh;
    // Red runs from 40 to 239 and blue from 250 down to 51, so the channels stay within 0 to 255
    // for any sprite count.
    sh.fill = Color::Rgb(40 + i % 200, 120, 250 - i % 200);
    switch (i % 3) {
      case 0:
        sh.kind = Shape::Kind::Circle;
        sh.radius = 0.35f;
        break;
      case 1:
        // The kind is left at Shape's default here, and this is the only case with a stroke.
        sh.size = {0.7f, 0.5f};
        sh.stroke = {1, 1, 1, 1};
        sh.strokeWidth = 0.04f;
        break;
      default:
        sh.kind = Shape::Kind::Polygon;
        for (int k = 0; k < 10; ++k) {
          // Ten points 36 degrees apart alternate between the outer radius 0.4 and the inner 0.16.
          // With sine on x and cosine on y, point 0 is (0, 0.4), so one tip lies on the positive y
          // axis.
          const float r = k % 2 ? 0.16f : 0.4f, a = k * kPi / 5;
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
    // Four labels to a row: label 39 sits at offset 950, 632 and ends at 1250, 692, so 40 labels
    // fit a 1280x720 canvas without overlapping.
    l.AddComponent<RectTransform>().SetFixed({0, 0}, {20.f + (i % 4) * 310, 20.f + (i / 4) * 68}, {300, 60});
    auto& t = l.AddComponent<Text>();
    // The number differs for each label, so no two share a string and each needs its own text
    // layout.
    t.text = (i % 2 ? "分数 Score " : "时间 Time ") + std::to_string(i * 37);
    t.fontSize = 26;
    t.color = {1, 1, 1, 1};
  }
}

// The caller must already have set the scene's screen size to 1280x720, the size of the surface
// made here.
void RenderFrames(benchmark::State& state, Scene& scene) {
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(scene, cr.get());  // fonts and layouts loaded before timing, as after the first frame
  for (auto _ : state) {
    scene.Tick(0.016);
    renderer.Render(scene, cr.get());
    // Flushing makes cairo finish any pending drawing inside the iteration that caused it.
    cairo_surface_flush(surface.get());
  }
  state.counters["sprites"] = renderer.LastFrame().world.sprites;
  state.counters["texts"] = renderer.LastFrame().ui.texts;
}

// The floor under our renderer: the same scene's sprites and labels rasterised once, before timing, and copied
// onto the frame by a plain cairo loop each frame.
class PreRasterisedFrame {
 public:
  // Needs a main camera and at least one shape on each sprite, since both are used unchecked.
  // Sprites become pieces first and labels after them, so Paint puts the text on top.
  explicit PreRasterisedFrame(Scene& scene) {
    const CameraView view = scene.MainCamera()->View(scene.ScreenWidth(), scene.ScreenHeight());
    struct Found {
      const SpriteRenderer* s;
      float depth;
    };
    std::vector<Found> sprites;
    for (auto* s : scene.FindObjectsOfType<SpriteRenderer>())
      sprites.push_back({s, view.ToView(s->transform().Position()).z});
    // Lower sorting order is painted first; within one order the greater depth goes first, so
    // nearer sprites cover farther ones. The stable sort keeps the found order for full ties.
    std::stable_sort(sprites.begin(), sprites.end(), [](const Found& a, const Found& b) {
      return a.s->sortingOrder != b.s->sortingOrder ? a.s->sortingOrder < b.s->sortingOrder : a.depth > b.depth;
    });
    for (const Found& f : sprites) {
      const Transform& t = f.s->transform();
      const Vec2 o = view.WorldToScreen(t.Position());
      // ex and ey are the local unit axes measured in screen pixels. They carry the sprite's
      // rotation and scale, the camera's zoom and any axis flip into the cairo matrix below.
      const Vec2 ex = view.WorldToScreen(t.TransformPoint({1, 0, 0})) - o;
      const Vec2 ey = view.WorldToScreen(t.TransformPoint({0, 1, 0})) - o;
      constexpr int kSide = 80;
      render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide));
      render::CairoPtr cr(cairo_create(surface.get()));
      cairo_matrix_t m;
      // Local (0, 0) lands on the tile's centre (40, 40) and local (1, 0) on the centre plus ex.
      // Whatever reaches beyond the 80 pixel tile is cut off.
      cairo_matrix_init(&m, ex.x, ex.y, ey.x, ey.y, kSide / 2, kSide / 2);
      cairo_transform(cr.get(), &m);
      // Only the first shape is drawn, which is enough for BuildBusyScene because it gives each
      // sprite exactly one.
      const Shape& sh = f.s->shapes.front();
      if (sh.kind == Shape::Kind::Circle) cairo_arc(cr.get(), 0, 0, sh.radius, 0, 2 * kPi);
      else if (sh.kind == Shape::Kind::Rect) cairo_rectangle(cr.get(), -sh.size.x / 2, -sh.size.y / 2, sh.size.x, sh.size.y);
      else {
        cairo_move_to(cr.get(), sh.points[0].x, sh.points[0].y);
        for (const Vec2& p : sh.points) cairo_line_to(cr.get(), p.x, p.y);
        cairo_close_path(cr.get());
      }
      cairo_set_source_rgba(cr.get(), sh.fill.r, sh.fill.g, sh.fill.b, sh.fill.a);
      // The path has to survive the fill, or the stroke below would have nothing to draw.
      cairo_fill_preserve(cr.get());
      if (sh.strokeWidth > 0) {
        // The width is in local units and goes through the same matrix, so outlines scale with the
        // sprite.
        cairo_set_line_width(cr.get(), sh.strokeWidth);
        cairo_set_source_rgba(cr.get(), sh.stroke.r, sh.stroke.g, sh.stroke.b, sh.stroke.a);
        cairo_stroke(cr.get());
      }
      // The tile is shifted back by half its side to centre it on the sprite: a centre at x 100.4
      // puts the left edge at 60. Whole pixels let Paint copy tiles without resampling.
      pieces_.push_back({std::move(surface), std::lround(o.x) - kSide / 2, std::lround(o.y) - kSide / 2});
    }
    // The cache is needed only while the labels are drawn; the pieces keep finished pixels, so it
    // can go when the constructor returns.
    render::TextCache text;
    for (auto* t : scene.FindObjectsOfType<Text>()) {
      const render::PixelRect r = render::UiPixelRect(t->gameObject());
      render::TextStyle style;
      style.sizePx = t->fontSize * render::UiScale(t->gameObject());
      const render::TextBox& box = text.Get(t->text, style);
      // Rounding up keeps the last partly covered column and row: a box 120.3 wide gets 121
      // pixels.
      render::SurfacePtr surface(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(box.width)), int(std::ceil(box.height))));
      render::CairoPtr cr(cairo_create(surface.get()));
      cairo_set_source_rgba(cr.get(), t->color.r, t->color.g, t->color.b, t->color.a);
      pango_cairo_show_layout(cr.get(), box.layout);
      // The text starts at the rectangle's left edge and is centred vertically: a box 36 high in a
      // 60 high rectangle starts 12 pixels down.
      pieces_.push_back({std::move(surface), std::lround(r.x), std::lround(r.y + (r.height - box.height) / 2)});
    }
    background_ = scene.MainCamera()->background;
  }
  void Paint(cairo_t* cr) const {
    cairo_set_source_rgb(cr, background_.r, background_.g, background_.b);
    // SOURCE replaces the previous frame's pixels outright. OVER must be back before the pieces
    // are drawn, because their tiles are transparent around the shape and would otherwise erase
    // what lies beneath.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Piece& p : pieces_) {
      cairo_set_source_surface(cr, p.surface.get(), p.x, p.y);
      cairo_paint(cr);
    }
  }

 private:
  // A finished raster and the frame pixel where its top left corner goes.
  struct Piece {
    render::SurfacePtr surface;
    long x, y;
  };
  // Kept in paint order, back to front.
  std::vector<Piece> pieces_;
  Color background_;
};

using Clock = std::chrono::steady_clock;

// To look at the frames: BX_BENCH_CAPTURE_DIR=folder writes each benchmark's last frame there.
void KeepFrame(render::SceneRenderer& renderer, Scene& scene, const std::string& name) {
  // An unset or an empty variable writes nothing.
  if (const char* dir = std::getenv("BX_BENCH_CAPTURE_DIR"); dir && *dir)
    renderer.WritePng(scene, std::string(dir) + "/" + name + ".png");
}

void BM_BusyGameFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  // Must match the surface size below, because the baseline's camera view is built from the
  // scene's screen size.
  scene.SetScreenSize(1280, 720);
  BuildBusyScene(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(scene, cr.get());  // fonts, layouts and sprite rasters made before timing, as after frame one
  int64_t frames = 0;
  // The loop is also timed by hand, since the ratio to the baseline needs the mean frame time
  // while the benchmark is still running.
  const auto began = Clock::now();
  for (auto _ : state) {
    scene.Tick(0.016);
    renderer.Render(scene, cr.get());
    cairo_surface_flush(surface.get());
    ++frames;
  }
  const double ours = std::chrono::duration<double, std::milli>(Clock::now() - began).count() / std::max<int64_t>(1, frames);
  state.counters["sprites"] = renderer.LastFrame().world.sprites;
  state.counters["texts"] = renderer.LastFrame().ui.texts;
  // The cases with only sprites or only labels stop here and report no baseline.
  if (state.range(0) == 0 || state.range(1) == 0) return;
  KeepFrame(renderer, scene, "busy_2d");
  // The baseline runs as many frames as the renderer did, in the same process and on the same surface.
  const PreRasterisedFrame baseline(scene);
  // One paint before the clock starts, matching the untimed first render above.
  baseline.Paint(cr.get());
  const auto baseBegan = Clock::now();
  for (int64_t i = 0; i < frames; ++i) {
    baseline.Paint(cr.get());
    cairo_surface_flush(surface.get());
  }
  const double base =
      std::chrono::duration<double, std::milli>(Clock::now() - baseBegan).count() / std::max<int64_t>(1, frames);
  state.counters["baseline_ms"] = base;
  // A 6 ms frame against a 3 ms baseline gives 2. The renderer's time includes scene.Tick; the
  // baseline's is painting and flushing alone.
  state.counters["ratio_to_baseline"] = base > 0 ? ours / base : 0;
}
// The target case first, then its two halves to show where the time goes.
BENCHMARK(BM_BusyGameFrame)->Args({200, 40})->Args({200, 0})->Args({0, 40})->Unit(benchmark::kMillisecond);

// The same busy frame with the caches cold between frames, as the app sees them (the window, the toolkit and
// the game run between two paints), beside the baseline cold too: the in-app cost of a memory-bound frame.
void BM_BusyGameFrameColdCache(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  BuildBusyScene(scene, 200, 40);
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(scene, cr.get());
  std::vector<unsigned char> flush(48u << 20);  // more than the last-level cache
  auto chill = [&flush] {
    for (size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<unsigned char>(flush[i] + 1);
    benchmark::DoNotOptimize(flush.data());
  };
  const PreRasterisedFrame baseline(scene);
  double ours = 0, base = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    chill();
    state.ResumeTiming();
    const auto a = Clock::now();
    scene.Tick(0.016);
    renderer.Render(scene, cr.get());
    cairo_surface_flush(surface.get());
    ours += std::chrono::duration<double, std::milli>(Clock::now() - a).count();
    state.PauseTiming();
    chill();
    const auto b = Clock::now();
    baseline.Paint(cr.get());
    cairo_surface_flush(surface.get());
    base += std::chrono::duration<double, std::milli>(Clock::now() - b).count();
    state.ResumeTiming();
    ++frames;
  }
  state.counters["cold_ms"] = ours / std::max<int64_t>(1, frames);
  state.counters["cold_baseline_ms"] = base / std::max<int64_t>(1, frames);
  state.counters["ratio_to_baseline"] = base > 0 ? ours / base : 0;
}
BENCHMARK(BM_BusyGameFrameColdCache)->Unit(benchmark::kMillisecond);

// A jumping game's view: 60 flat blocks (some long platforms) seen from above and behind by a perspective
// camera, and a jumper standing on one of them.
void BM_Boxes3dFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {-8 + 4, 5, -8 + 4};
  cam.transform().localRotation = Quat::FromEuler({23.8f, 45, 0});
  Camera& c = cam.AddComponent<Camera>();
  c.orthographic = false;
  c.fieldOfView = 60;
  // Rows of single blocks alternate with rows of long platforms, none touching another: 4 x (10 + 5) = 60.
  int made = 0;
  // Even rows hold ten blocks and odd rows five.
  for (int row = 0; row < 8; ++row) {
    const bool longRow = row % 2 == 1;
    for (int k = 0; k < (longRow ? 5 : 10); ++k) {
      GameObject& b = scene.CreateObject("Cube" + std::to_string(made));
      // Single blocks are 1.6 apart and at most 1.2 wide, long ones 3.2 apart and 2.9 wide, and
      // rows are 1.6 apart with a depth of 1, which leaves gaps of at least 0.3.
      b.transform().localPosition = {longRow ? k * 3.2f - 3.2f : k * 1.6f - 4, 0.5f, row * 1.6f - 4};
      b.transform().localScale = {longRow ? 2.9f : 1.0f + (k % 3) * 0.1f, 0.5f, 1.0f};
      auto& m = b.AddComponent<MeshRenderer>();
      // made reaches 59, so green falls no lower than 62 and blue rises no higher than 199.
      m.color = Color::Rgb(200, 180 - 2 * made, 140 + made);
      m.faceColors = {Color::Rgb(230, 230, 230), Color::Rgb(230, 230, 230), Color::Rgb(255, 255, 255)};
      ++made;
    }
  }
  GameObject& jumper = scene.CreateObject("Jumper");
  // The block top is at 0.5 + 0.25 = 0.75, and the jumper, 0.7 high, has its underside at 1.1 -
  // 0.35 = 0.75. It stands on the second platform of row 3, which spans x from -1.45 to 1.45 at z
  // 0.8.
  jumper.transform().localPosition = {0.8f, 1.1f, 0.8f};
  jumper.transform().localScale = {0.3f, 0.35f * 2, 0.3f};
  jumper.AddComponent<MeshRenderer>().color = Color::Rgb(60, 60, 90);
  render::SceneRenderer renderer;
  render::SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720));
  render::CairoPtr cr(cairo_create(surface.get()));
  renderer.Render(scene, cr.get());
  for (auto _ : state) {
    scene.Tick(0.016);
    renderer.Render(scene, cr.get());
    cairo_surface_flush(surface.get());
  }
  state.counters["faces"] = renderer.LastFrame().world.faces;
  KeepFrame(renderer, scene, "boxes_3d");
}
BENCHMARK(BM_Boxes3dFrame)->Unit(benchmark::kMillisecond);

void BM_DemoUiFrame(benchmark::State& state) {
  Log log;
  log.Capture();
  Scene scene(SceneServices{&log});
  scene.SetScreenSize(1280, 720);
  // The templates must be registered before "demo" can be instantiated by name.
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
  // Nothing is rendered before the loop, so the first iteration also bears the one-time font
  // loading.
  int n = 0;
  for (auto _ : state) {
    // The counter never repeats, so a layout cached for an earlier string cannot be reused. The
    // scene is not ticked here, which leaves the render as the main cost.
    t.text = "用时 Time 00:" + std::to_string(n++);
    renderer.Render(scene, cr.get());
  }
}
BENCHMARK(BM_ChangingLabelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
