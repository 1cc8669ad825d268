#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "render/PixelProbe.h"

using namespace engine;
using probe::Box;
using probe::Rgb;

namespace {

// A 640x360 screen with a canvas of the same reference size: one canvas unit is one pixel, and a rectangle
// (x, y, w, h) in canvas units (origin bottom-left) covers pixels x..x+w, 360-y-h..360-y.
class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kW = 640, kH = 360;
  RenderTest() {
    log.Capture();
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
  }
  GameObject& MakeCanvas() {
    GameObject& c = scene->CreateObject("Canvas");
    c.AddComponent<RectTransform>().Stretch();
    c.AddComponent<Canvas>().referenceResolution = {float(kW), float(kH)};
    return c;
  }
  static GameObject& Place(GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = parent.AddChild(name);
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetFixed({0, 0}, {r.x, r.y}, {r.width, r.height});
    return o;
  }
  static Box PixelsOf(Rect r) {
    return {int(r.x), int(kH - r.y - r.height), int(r.x + r.width), int(kH - r.y)};
  }
  probe::Frame Render() { return probe::Frame(renderer.RenderImage(*scene)); }
  void Tick() { scene->Tick(0.016); }

  const Rgb kBackground = probe::ToRgb(render::SceneRenderer::kNoCameraBackground);
  Log log;
  std::unique_ptr<Scene> scene;
  render::SceneRenderer renderer;
};

TEST_F(RenderTest, EmptySceneIsBackgroundOfScreenSize) {
  scene->SetScreenSize(320, 200);
  auto f = Render();
  ASSERT_EQ(f.Width(), 320);
  ASSERT_EQ(f.Height(), 200);
  EXPECT_EQ(f.Coverage(f.All(), kBackground, 0), 0);
}

TEST_F(RenderTest, CameraBackgroundFillsScreen) {
  GameObject& cam = scene->CreateObject("Cam");
  cam.AddComponent<Camera>().background = Color::Rgb(200, 10, 10);
  auto f = Render();
  EXPECT_EQ(f.Coverage(f.All(), {200, 10, 10}, 1), 0);
}

struct StateCase {
  const char* name;
  std::function<void(Scene&, Button&, Vec2 centerPx)> drive;
  Color block;
};

TEST_F(RenderTest, ButtonImageIsTintedByItsColourBlockState) {
  const Rect rect{200, 150, 160, 60};
  const Color base = Color::Rgb(60, 140, 240);
  ColorBlock block;
  block.normal = {1, 1, 1, 1};
  block.highlighted = {1, 0.5f, 1, 1};
  block.pressed = {0.5f, 0.5f, 0.5f, 1};
  block.disabled = {0.3f, 1, 0.3f, 1};
  const Vec2 center{rect.x + rect.width / 2, kH - rect.y - rect.height / 2};
  const StateCase cases[] = {
      {"normal", [](Scene&, Button&, Vec2) {}, block.normal},
      {"highlighted",
       [](Scene& s, Button&, Vec2 c) { s.InjectPointer({PointerEvent::Type::Move, c.x, c.y}); }, block.highlighted},
      {"pressed",
       [](Scene& s, Button&, Vec2 c) {
         s.InjectPointer({PointerEvent::Type::Move, c.x, c.y});
         s.InjectPointer({PointerEvent::Type::Down, c.x, c.y});
       },
       block.pressed},
      {"disabled", [](Scene&, Button& b, Vec2) { b.interactable = false; }, block.disabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    GameObject& o = Place(MakeCanvas(), "Button", rect);
    o.AddComponent<Image>().color = base;
    auto& button = o.AddComponent<Button>();
    button.colors = block;
    c.drive(*scene, button, center);
    Tick();
    auto f = Render();
    f.Keep(std::string("button_") + c.name);
    EXPECT_LE(f.At(int(center.x), int(center.y)).DistanceTo(probe::ToRgb(base * c.block)), 4);
    // The whole face has the colour, not just its middle.
    EXPECT_LE(f.At(int(rect.x) + 8, int(center.y) - 20).DistanceTo(probe::ToRgb(base * c.block)), 4);
  }
}

TEST_F(RenderTest, ReleasingOverTheButtonClicksItAndLeavesItHighlighted) {
  const Rect rect{40, 40, 120, 50};
  GameObject& o = Place(MakeCanvas(), "Button", rect);
  o.AddComponent<Image>().color = {1, 1, 1, 1};
  auto& button = o.AddComponent<Button>();
  button.colors.highlighted = {0.2f, 0.9f, 0.2f, 1};
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  const float x = 100, y = kH - 65;
  scene->InjectPointer({PointerEvent::Type::Move, x, y});
  scene->InjectPointer({PointerEvent::Type::Down, x, y});
  scene->InjectPointer({PointerEvent::Type::Up, x, y});
  Tick();
  EXPECT_EQ(clicks, 1);
  EXPECT_LE(Render().At(int(x), int(y)).DistanceTo(probe::ToRgb(button.colors.highlighted)), 4);
}

struct AlignCase {
  Text::Align align;
  const char* name;
  int expectLeft;    // -1: ink starts near the left edge, 0: centred, 1: ends near the right edge
  int expectTop;
};

TEST_F(RenderTest, TextIsDrawnInsideItsRectAtItsAlignment) {
  const Rect rect{100, 100, 360, 120};
  const Box px = PixelsOf(rect);
  const AlignCase cases[] = {
      {Text::Align::UpperLeft, "upper_left", -1, -1},     {Text::Align::MiddleCenter, "middle_center", 0, 0},
      {Text::Align::LowerRight, "lower_right", 1, 1},     {Text::Align::UpperRight, "upper_right", 1, -1},
      {Text::Align::LowerLeft, "lower_left", -1, 1},      {Text::Align::MiddleLeft, "middle_left", -1, 0},
  };
  for (const auto& c : cases) {
    for (bool wrap : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (wrap ? " wrapped" : " single line"));
      scene = std::make_unique<Scene>(SceneServices{&log});
      scene->SetScreenSize(kW, kH);
      auto& t = Place(MakeCanvas(), "Label", rect).AddComponent<Text>();
      t.text = "Hello 你好";
      t.fontSize = 28;
      t.color = {1, 1, 1, 1};
      t.alignment = c.align;
      t.wrap = wrap;
      auto f = Render();
      const Box ink = f.InkBounds(f.All(), kBackground);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.x0, px.x0);
      EXPECT_LE(ink.x1, px.x1);
      EXPECT_GE(ink.y0, px.y0);
      EXPECT_LE(ink.y1, px.y1);
      if (c.expectLeft < 0) {
        EXPECT_LE(ink.x0 - px.x0, 6);
      } else if (c.expectLeft > 0) {
        EXPECT_LE(px.x1 - ink.x1, 6);
      } else {
        EXPECT_NEAR(ink.CenterX(), (px.x0 + px.x1) / 2.0, 4);
      }
      if (c.expectTop < 0) {
        EXPECT_LE(ink.y0 - px.y0, 14);
      } else if (c.expectTop > 0) {
        EXPECT_LE(px.y1 - ink.y1, 14);
      } else {
        EXPECT_NEAR(ink.CenterY(), (px.y0 + px.y1) / 2.0, 8);
      }
    }
  }
}

TEST_F(RenderTest, LongTextWrapsInsideItsWidth) {
  const Rect rect{100, 40, 160, 280};
  auto& t = Place(MakeCanvas(), "Label", rect).AddComponent<Text>();
  t.text = "训练 exercise 数据 records 上传 upload 每周 weekly 统计";
  t.fontSize = 24;
  t.color = {1, 1, 1, 1};
  auto f = Render();
  const Box ink = f.InkBounds(f.All(), kBackground);
  EXPECT_GE(ink.x0, 100);
  EXPECT_LE(ink.x1, 260);
  EXPECT_GT(ink.y1 - ink.y0, 3 * 24) << "several lines";
}

TEST_F(RenderTest, ChineseTextHasRealGlyphsNotBoxes) {
  render::TextStyle style;
  style.sizePx = 40;
  EXPECT_EQ(renderer.Text().UnknownGlyphs("中文汉字 设备 训练 English", style), 0);
  // The check itself can fail: a private-use code point has no glyph anywhere.
  EXPECT_GT(renderer.Text().UnknownGlyphs("\xF4\x8F\xBF\xBD", style), 0);

  auto inkOf = [&](const std::string& text) {
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    auto& t = Place(MakeCanvas(), "Label", {100, 100, 200, 100}).AddComponent<Text>();
    t.text = text;
    t.fontSize = 64;
    t.color = {1, 1, 1, 1};
    return Render();
  };
  const auto empty = inkOf(""), chinese = inkOf("中"), tofu = inkOf("\xF4\x8F\xBF\xBD");
  const Box area = PixelsOf({100, 100, 200, 100});
  chinese.Keep("cjk_glyph");
  tofu.Keep("missing_glyph");
  EXPECT_EQ(empty.Coverage(area, kBackground), 0);
  EXPECT_GT(chinese.Coverage(area, kBackground), 0.03);
  const Box diff = chinese.DiffBounds(tofu, area);
  ASSERT_FALSE(diff.Empty()) << "the glyph for 中 looks like the missing-glyph box";
  EXPECT_GT(diff.x1 - diff.x0, 20);
}

class WorldTest : public RenderTest {
 protected:
  Camera& MakeCamera(bool orthographic) {
    GameObject& o = scene->CreateObject("Main Camera");
    o.tag = "MainCamera";
    Camera& c = o.AddComponent<Camera>();
    c.orthographic = orthographic;
    c.background = {0, 0, 0, 1};
    if (orthographic) o.transform().localPosition = {0, 0, -10};
    return c;
  }
  MeshRenderer& MakeMesh(Vec3 at, Color color, MeshRenderer::Primitive kind = MeshRenderer::Primitive::Cube,
                         Vec3 scale = {1, 1, 1}) {
    GameObject& o = scene->CreateObject("Mesh");
    o.transform().localPosition = at;
    o.transform().localScale = scale;
    auto& m = o.AddComponent<MeshRenderer>();
    m.primitive = kind;
    m.color = color;
    return m;
  }
  SpriteRenderer& MakeSprite(Vec3 at, Color color, Vec2 size = {1, 1}) {
    GameObject& o = scene->CreateObject("Sprite");
    o.transform().localPosition = at;
    auto& s = o.AddComponent<SpriteRenderer>();
    Shape r;
    r.size = size;
    r.fill = color;
    s.shapes.push_back(r);
    return s;
  }
  static constexpr Rgb kBlack{0, 0, 0};
  // Screen pixels per world unit at depth z for the default 60 degree camera on a 360 pixel high screen.
  static double PerUnit(double z) { return 1.0 / std::tan(30 * 3.14159265 / 180) / z * kH / 2; }
};

TEST_F(WorldTest, BoxInFrontOfPerspectiveCameraProjectsToExpectedSquare) {
  MakeCamera(false);
  MakeMesh({0, 0, 5}, {1, 0, 0, 1});
  auto f = Render();
  f.Keep("box_front");
  const Box ink = f.InkBounds(f.All(), kBlack, 8);
  const double half = 0.5 * PerUnit(4.5);  // the front face is half a unit nearer than the centre
  EXPECT_NEAR(ink.x0, kW / 2 - half, 2);
  EXPECT_NEAR(ink.x1, kW / 2 + half, 2);
  EXPECT_NEAR(ink.y0, kH / 2 - half, 2);
  EXPECT_NEAR(ink.y1, kH / 2 + half, 2);
  // Only the face toward the camera is seen, in one flat shade darker than the full colour.
  const Rgb mid = f.At(kW / 2, kH / 2);
  EXPECT_GT(mid.r, 60);
  EXPECT_LT(mid.r, 250);
  EXPECT_EQ(mid.g, 0);
}

TEST_F(WorldTest, BoxOffAxisAndCameraRotationMoveTheProjection) {
  Camera& cam = MakeCamera(false);
  MakeMesh({2, 1, 8}, {0, 1, 0, 1});
  auto f = Render();
  const Box ink = f.InkBounds(f.All(), kBlack, 8);
  EXPECT_NEAR(ink.CenterX(), kW / 2 + 2 * PerUnit(8), 6);
  EXPECT_NEAR(ink.CenterY(), kH / 2 - 1 * PerUnit(8), 6);
  // Turning the camera to look at the box brings it to the middle.
  cam.transform().SetEulerAngles({0, std::atan2(2.f, 8.f) * 57.29578f, 0});
  auto g = Render();
  EXPECT_NEAR(g.InkBounds(g.All(), kBlack, 8).CenterX(), kW / 2, 6);
}

TEST_F(WorldTest, TurnedBoxShowsFacesInDifferentShades) {
  MakeCamera(false);
  auto& m = MakeMesh({0, 0, 5}, {0.9f, 0.9f, 0.9f, 1});
  m.transform().localRotation = Quat::FromEuler({-30, 40, 0});
  auto f = Render();
  f.Keep("box_turned");
  std::map<int, int> shades;  // grey level -> pixel count
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (const Rgb p = f.At(x, y); p.r > 8) ++shades[p.r / 8];
  int big = 0;
  for (auto& [level, n] : shades) big += n > 300;
  EXPECT_GE(big, 2);
}

TEST_F(WorldTest, NearerBoxCoversFartherWhateverTheCreationOrder) {
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near created first" : "far created first");
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    MakeCamera(false);
    if (nearFirst) MakeMesh({0, 0, 4}, {0, 1, 0, 1});
    MakeMesh({0, 0, 9}, {0, 0, 1, 1}, MeshRenderer::Primitive::Cube, {4, 4, 4});
    if (!nearFirst) MakeMesh({0, 0, 4}, {0, 1, 0, 1});
    auto f = Render();
    const Rgb mid = f.At(kW / 2, kH / 2);
    EXPECT_GT(mid.g, 40);
    EXPECT_EQ(mid.b, 0);
    EXPECT_GT(f.At(kW / 2 + 60, kH / 2).b, 40) << "the far box shows around the near one";
  }
}

TEST_F(WorldTest, BoxesBehindOrThroughTheCameraAreClipped) {
  MakeCamera(false);
  MakeMesh({0, 0, -5}, {1, 0, 0, 1});
  auto behind = Render();
  EXPECT_EQ(behind.Coverage(behind.All(), kBlack, 8), 0);
  // A floor that reaches from behind the camera far ahead: its top is cut at the near plane, not folded over.
  MakeMesh({0, -1, 5}, {0, 1, 0, 1}, MeshRenderer::Primitive::Cube, {4, 0.2f, 12});
  auto through = Render();
  through.Keep("floor_through_near_plane");
  EXPECT_EQ(cairo_surface_status(through.Surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(through.At(kW / 2, kH - 2).g, 40) << "the floor reaches the bottom of the screen";
  EXPECT_EQ(through.Coverage({0, 0, kW, kH / 2 - 2}, kBlack, 8), 0) << "nothing above the horizon";
}

TEST_F(WorldTest, SphereIsADiscOfItsProjectedRadius) {
  MakeCamera(false);
  MakeMesh({0, 0, 5}, {1, 0.5f, 0, 1}, MeshRenderer::Primitive::Sphere);
  auto f = Render();
  f.Keep("sphere");
  const Box ink = f.InkBounds(f.All(), kBlack, 8);
  EXPECT_NEAR(ink.x1 - ink.x0, 2 * 0.5 * PerUnit(5), 3);
  EXPECT_NEAR(ink.CenterX(), kW / 2, 2);
  // Shaded: the upper left is lit more than the lower right.
  EXPECT_GT(f.At(kW / 2 - 8, kH / 2 - 8).r, f.At(kW / 2 + 20, kH / 2 + 20).r);
}

TEST_F(WorldTest, OrthographicSpriteLandsAtItsWorldPosition) {
  MakeCamera(true);
  MakeSprite({2, 1, 0}, {1, 0, 0, 1});
  auto f = Render();
  const Box ink = f.InkBounds(f.All(), kBlack, 8);
  const double perUnit = kH / 10.0;  // orthographic size 5: ten units over the screen height
  EXPECT_NEAR(ink.CenterX(), kW / 2 + 2 * perUnit, 1);
  EXPECT_NEAR(ink.CenterY(), kH / 2 - 1 * perUnit, 1);
  EXPECT_NEAR(ink.x1 - ink.x0, perUnit, 1.5);
}

TEST_F(WorldTest, ScreenAspectChangesTheOrthographicView) {
  MakeCamera(true);
  MakeSprite({4, 0, 0}, {1, 0, 0, 1});
  const double wide = Render().InkBounds({0, 0, kW, kH}, kBlack, 8).CenterX();
  scene->SetScreenSize(360, 360);  // half width shrinks from 8.9 to 5 units
  auto f = Render();
  EXPECT_NEAR(wide, kW / 2 + 4 * 36, 1);
  EXPECT_NEAR(f.InkBounds(f.All(), kBlack, 8).CenterX(), 180 + 4 * 36, 1);
}

TEST_F(WorldTest, RotatedAndScaledSpriteFollowsItsTransform) {
  MakeCamera(true);
  auto& s = MakeSprite({0, 0, 0}, {1, 1, 0, 1}, {2, 0.5f});
  s.transform().SetEulerAngles({0, 0, 90});
  s.transform().localScale = {1.5f, 1.5f, 1};
  auto f = Render();
  const Box ink = f.InkBounds(f.All(), kBlack, 8);
  EXPECT_NEAR(ink.x1 - ink.x0, 0.5 * 1.5 * 36, 1.5);
  EXPECT_NEAR(ink.y1 - ink.y0, 2 * 1.5 * 36, 1.5);
}

struct OrderCase {
  const char* name;
  int orderA, orderB;
  float zA, zB;
  bool aOnTop;
};

TEST_F(WorldTest, SpritesSortBySortingOrderThenDepth) {
  const OrderCase cases[] = {
      {"higher order on top", 1, 0, 0, 0, true},
      {"lower order under, even when nearer", 0, 1, -3, 0, false},
      {"same order: nearer on top", 0, 0, -1, 0, true},
      {"same order: farther under", 0, 0, 2, 0, false},
  };
  for (const auto& c : cases)
    for (bool aFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (aFirst ? ", A created first" : ", B created first"));
      scene = std::make_unique<Scene>(SceneServices{&log});
      scene->SetScreenSize(kW, kH);
      MakeCamera(true);
      auto make = [&](bool a) {
        auto& s = MakeSprite({0, 0, a ? c.zA : c.zB}, a ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}, {2, 2});
        s.sortingOrder = a ? c.orderA : c.orderB;
      };
      make(aFirst);
      make(!aFirst);
      const Rgb mid = Render().At(kW / 2, kH / 2);
      EXPECT_EQ(mid.r > 200, c.aOnTop);
      EXPECT_EQ(mid.b > 200, !c.aOnTop);
    }
}

TEST_F(WorldTest, HiddenSpritesAreNotDrawn) {
  MakeCamera(true);
  auto& a = MakeSprite({-3, 0, 0}, {1, 0, 0, 1});
  auto& b = MakeSprite({0, 0, 0}, {1, 0, 0, 1});
  auto& c = MakeSprite({3, 0, 0}, {1, 0, 0, 1});
  a.visible = false;
  b.enabled = false;
  c.gameObject().SetActive(false);
  auto f = Render();
  EXPECT_EQ(f.Coverage(f.All(), kBlack, 8), 0);
}

TEST_F(WorldTest, SpriteShapesCirclesPolygonsStrokesAndText) {
  MakeCamera(true);
  GameObject& o = scene->CreateObject("Shapes");
  auto& s = o.AddComponent<SpriteRenderer>();
  Shape circle;
  circle.kind = Shape::Kind::Circle;
  circle.center = {-4, 0};
  circle.radius = 1;
  circle.fill = {0, 1, 0, 1};
  Shape tri;
  tri.kind = Shape::Kind::Polygon;
  tri.points = {{0, 1}, {1, -1}, {-1, -1}};
  tri.fill = {0, 0, 0, 0};
  tri.stroke = {1, 1, 1, 1};
  tri.strokeWidth = 0.1f;
  Shape label;
  label.kind = Shape::Kind::Text;
  label.center = {4, 0};
  label.size = {3, 1};
  label.text = "分数 42";
  label.fill = {1, 1, 0, 1};
  s.shapes = {circle, tri, label};
  auto f = Render();
  f.Keep("sprite_shapes");
  const Box green = f.ColorBounds({0, 255, 0}, 30);
  EXPECT_NEAR(green.CenterX(), kW / 2 - 4 * 36, 1.5);
  EXPECT_NEAR(green.x1 - green.x0, 72, 2);
  // The triangle is only outlined: its middle stays background, its edge is white.
  EXPECT_EQ(f.At(kW / 2, kH / 2).DistanceTo(kBlack), 0);
  EXPECT_GT(f.Coverage({kW / 2 - 40, kH / 2 - 40, kW / 2 + 40, kH / 2 + 40}, kBlack, 60), 0.02);
  const Box text = f.InkBounds({kW / 2 + 2 * 36, 0, kW, kH}, kBlack, 60);
  EXPECT_NEAR(text.CenterX(), kW / 2 + 4 * 36, 8);
  EXPECT_NEAR(text.CenterY(), kH / 2, 8);
}

struct OutlineCase {
  const char* name;
  Shape::Kind kind;
  float fillAlpha;
};

TEST_F(WorldTest, OutlinesSitCentredOnTheEdgeOfTheShape) {
  // 36 pixels per unit: a 4x2 box (or a circle of radius 2) with a half-unit line has its line from 1.75 to
  // 2.25 units from the centre, 63 to 81 pixels.
  const OutlineCase cases[] = {{"opaque box", Shape::Kind::Rect, 1},
                               {"opaque circle", Shape::Kind::Circle, 1},
                               {"see-through box", Shape::Kind::Rect, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    MakeCamera(true);
    auto& s = scene->CreateObject("Outlined").AddComponent<SpriteRenderer>();
    Shape sh;
    sh.kind = c.kind;
    sh.size = {4, 2};
    sh.radius = 2;
    sh.fill = {0, 0, 1, c.fillAlpha};
    sh.stroke = {1, 1, 0, 1};
    sh.strokeWidth = 0.5f;
    s.shapes.push_back(sh);
    auto f = Render();
    f.Keep(std::string("outline_") + c.name);
    const int cx = kW / 2, cy = kH / 2;
    EXPECT_LE(f.At(cx + 72, cy).DistanceTo({255, 255, 0}), 6) << "on the line";
    EXPECT_LE(f.At(cx - 72, cy).DistanceTo({255, 255, 0}), 6);
    EXPECT_LE(f.At(cx + 50, cy).DistanceTo(c.fillAlpha > 0 ? Rgb{0, 0, 255} : kBlack), 6) << "inside";
    EXPECT_LE(f.At(cx + 90, cy).DistanceTo(kBlack), 6) << "outside";
    const Box line = f.ColorBounds({255, 255, 0}, 60);
    EXPECT_NEAR(line.x1 - cx, 81, 2);
  }
}

TEST_F(WorldTest, PictureReplacesShapesAndAMissingOneFallsBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("bx_render_pic_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "red.png").string();
  {
    render::SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
    render::CairoPtr cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_paint(cr.get());
    ASSERT_EQ(cairo_surface_write_to_png(s.get(), file.c_str()), CAIRO_STATUS_SUCCESS);
  }
  MakeCamera(true);
  auto& withPicture = MakeSprite({-2, 0, 0}, {0, 0, 1, 1});
  withPicture.picture = file;
  withPicture.pictureSize = {2, 2};
  auto& missing = MakeSprite({2, 0, 0}, {0, 0, 1, 1});
  missing.picture = (dir / "nope.png").string();
  auto f = Render();
  Render();
  EXPECT_GT(f.At(kW / 2 - 72, kH / 2).r, 240);
  EXPECT_NEAR(f.ColorBounds({255, 0, 0}, 30).x1 - f.ColorBounds({255, 0, 0}, 30).x0, 72, 2);
  EXPECT_GT(f.At(kW / 2 + 72, kH / 2).b, 240) << "shapes drawn when the picture is missing";
  int reports = 0;
  for (auto& e : log.Captured()) reports += e.text.find("nope.png") != std::string::npos;
  EXPECT_EQ(reports, 1) << "a missing picture is reported once, not every frame";
  std::filesystem::remove_all(dir);
}

TEST_F(WorldTest, BrokenTransformsAndCamerasDrawNothingAndBreakNothing) {
  Camera& cam = MakeCamera(true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  MakeSprite({nan, 0, 0}, {1, 0, 0, 1});
  MakeSprite({0, 0, 0}, {1, 0, 0, 1}).transform().localScale = {0, 0, 0};
  MakeMesh({0, nan, 5}, {1, 0, 0, 1});
  MakeSprite({0, -3, 0}, {0, 1, 0, 1});  // a good sprite after the bad ones still shows
  auto f = Render();
  EXPECT_EQ(cairo_surface_status(f.Surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(f.ColorBounds({255, 0, 0}, 30).Empty(), true);
  EXPECT_FALSE(f.ColorBounds({0, 255, 0}, 30).Empty());
  cam.orthographicSize = 0;
  auto g = Render();
  EXPECT_EQ(cairo_surface_status(g.Surface()), CAIRO_STATUS_SUCCESS);
}

class ControlTest : public RenderTest {
 protected:
  InputField& MakeField(GameObject& canvas, Rect r, const std::string& text,
                        InputField::ContentType type = InputField::ContentType::Standard) {
    GameObject& o = Place(canvas, "Field", r);
    o.AddComponent<Image>().color = {1, 1, 1, 1};
    auto& f = o.AddComponent<InputField>();
    f.contentType = type;
    f.SetText(text);
    return f;
  }
  probe::Frame RenderField(const std::string& text, InputField::ContentType type, bool focused,
                           const std::string& preedit = "") {
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    auto& f = MakeField(MakeCanvas(), kFieldRect, "", type);
    if (focused) f.Focus();
    f.InsertText(text);
    f.preedit = preedit;
    if (!focused) f.EndEdit();
    return Render();
  }
  static constexpr Rect kFieldRect{100, 150, 300, 50};
  const Rgb kWhite{255, 255, 255};
  // The field's inside, clear of its border.
  Box Inner() const {
    Box b = PixelsOf(kFieldRect);
    return {b.x0 + 4, b.y0 + 4, b.x1 - 4, b.y1 - 4};
  }
};

TEST_F(ControlTest, PasswordIsDrawnMasked) {
  const auto masked = RenderField("abc", InputField::ContentType::Password, false);
  const auto stars = RenderField("***", InputField::ContentType::Standard, false);
  const auto plain = RenderField("abc", InputField::ContentType::Standard, false);
  masked.Keep("password");
  EXPECT_TRUE(masked.DiffBounds(stars, masked.All()).Empty());
  EXPECT_FALSE(masked.DiffBounds(plain, masked.All()).Empty());
  EXPECT_GT(masked.Coverage(Inner(), kWhite), 0.003);
}

TEST_F(ControlTest, FocusedFieldShowsCaretAfterTheTextAndAnAccentBorder) {
  const auto idle = RenderField("ab", InputField::ContentType::Standard, false);
  const auto focused = RenderField("ab", InputField::ContentType::Standard, true);
  focused.Keep("field_focused");
  const Box text = idle.InkBounds(Inner(), kWhite);
  const Box caret = focused.DiffBounds(idle, Inner());
  ASSERT_FALSE(caret.Empty());
  EXPECT_LE(caret.x1 - caret.x0, 4) << "a thin bar";
  EXPECT_GE(caret.x0, text.x1 - 1) << "at the end of the text";
  EXPECT_LE(caret.x0, text.x1 + 6);
  const Box border = PixelsOf(kFieldRect);
  EXPECT_LE(focused.At(border.x0 + 1, (border.y0 + border.y1) / 2).DistanceTo({66, 133, 244}), 40);
}

TEST_F(ControlTest, PreeditIsShownAtTheCaretAndUnderlined) {
  const auto composing = RenderField("ab", InputField::ContentType::Standard, true, "zh");
  const auto committed = RenderField("abzh", InputField::ContentType::Standard, true);
  composing.Keep("field_preedit");
  const Box underline = composing.DiffBounds(committed, Inner());
  ASSERT_FALSE(underline.Empty()) << "composition looks the same as committed text";
  EXPECT_LE(underline.y1 - underline.y0, 4);
  const Box text = committed.InkBounds(Inner(), kWhite);
  EXPECT_GE(underline.y0, text.y1 - 6) << "below the text";
  const Box ab = RenderField("ab", InputField::ContentType::Standard, false).InkBounds(Inner(), kWhite);
  EXPECT_GE(underline.x0, ab.x1 - 3) << "under the composed part only";
}

TEST_F(ControlTest, PlaceholderShowsOnlyWhileEmpty) {
  scene->SetScreenSize(kW, kH);
  auto& f = MakeField(MakeCanvas(), kFieldRect, "");
  f.placeholder = "名字 Name";
  const auto empty = Render();
  const Box ink = empty.InkBounds(Inner(), kWhite);
  ASSERT_FALSE(ink.Empty());
  // Placeholder ink is grey, lighter than typed text.
  int darkest = 255;
  for (int y = ink.y0; y < ink.y1; ++y)
    for (int x = ink.x0; x < ink.x1; ++x) darkest = std::min(darkest, empty.At(x, y).r);
  EXPECT_GT(darkest, 90);
  f.SetText("x");
  const auto filled = Render();
  EXPECT_LT(filled.Coverage(Inner(), kWhite), empty.Coverage(Inner(), kWhite));
}

TEST_F(ControlTest, LongTextScrollsSoTheCaretStaysInside) {
  const auto f = RenderField(std::string(80, 'W'), InputField::ContentType::Standard, true);
  const Box field = PixelsOf(kFieldRect);
  const Box ink = f.InkBounds({0, 0, kW, kH}, kBackground);
  EXPECT_GE(ink.x0, field.x0);
  EXPECT_LE(ink.x1, field.x1);
  // The text ends at the caret near the right edge: the field is inked up to there.
  EXPECT_GT(f.Coverage({field.x1 - 40, field.y0 + 8, field.x1 - 12, field.y1 - 8}, kWhite), 0.1);
}

TEST_F(ControlTest, OpenDropdownListIsDrawnOverLaterControls) {
  GameObject& canvas = MakeCanvas();
  GameObject& o = Place(canvas, "Dropdown", {100, 200, 200, 40});
  o.AddComponent<Image>().color = {1, 1, 1, 1};
  auto& d = o.AddComponent<Dropdown>();
  d.options = {"中文", "English", "Third"};
  d.SetValueWithoutNotify(1);
  // Drawn after the drop-down, right where its list opens.
  Place(canvas, "Blocker", {100, 80, 200, 120}).AddComponent<Image>().color = {1, 0, 0, 1};
  const Box item0 = PixelsOf(d.ItemRect(0)), item1 = PixelsOf(d.ItemRect(1));
  auto closed = Render();
  EXPECT_GT(closed.At(item0.x0 + 150, int(item0.CenterY())).r, 240);
  EXPECT_LT(closed.At(item0.x0 + 150, int(item0.CenterY())).g, 10);
  d.Show();
  auto open = Render();
  open.Keep("dropdown_open");
  const Rgb row0 = open.At(item0.x0 + 150, int(item0.CenterY()));
  const Rgb row1 = open.At(item1.x0 + 150, int(item1.CenterY()));
  EXPECT_EQ(row0.DistanceTo({255, 255, 255}), 0) << "options cover the red box";
  EXPECT_LE(row1.DistanceTo({232, 240, 254}), 3) << "the chosen option is marked";
  EXPECT_GT(open.Coverage({item0.x0, item0.y0, item0.x0 + 100, item0.y1}, {255, 255, 255}), 0.02) << "option text";
}

TEST_F(ControlTest, ToggleBoxShowsItsState) {
  GameObject& o = Place(MakeCanvas(), "Toggle", {100, 100, 200, 40});
  auto& t = o.AddComponent<Toggle>();
  const int cx = 100 + 20, cy = kH - 120;
  auto off = Render();
  EXPECT_LE(off.At(cx, cy).DistanceTo({255, 255, 255}), 3);
  t.SetIsOn(true);
  auto on = Render();
  on.Keep("toggle_on");
  EXPECT_LE(on.At(cx - 6, cy - 6).DistanceTo({66, 133, 244}), 6);
}

TEST_F(ControlTest, ScrollListClipsItsContentToItsRect) {
  const Rect listRect{100, 100, 200, 120};
  GameObject& lo = Place(MakeCanvas(), "List", listRect);
  lo.AddComponent<Image>().color = {1, 1, 1, 1};
  auto& list = lo.AddComponent<ScrollList>();
  for (int i = 0; i < 6; ++i) {
    GameObject& item = list.Content().AddChild("Item" + std::to_string(i));
    item.AddComponent<RectTransform>().sizeDelta = {0, 40};
    item.AddComponent<Image>().color = {1, 0, 0, 1};
  }
  list.Layout();
  const Box inside = PixelsOf(listRect);
  for (float offset : {0.f, 60.f, 1000.f}) {
    SCOPED_TRACE(offset);
    list.scrollOffset = offset;
    list.Layout();
    auto f = Render();
    const Box red = f.ColorBounds({255, 0, 0}, 30);
    ASSERT_FALSE(red.Empty());
    EXPECT_GE(red.y0, inside.y0);
    EXPECT_LE(red.y1, inside.y1);
    EXPECT_GE(red.x0, inside.x0);
    EXPECT_LE(red.x1, inside.x1);
  }
  // Scrolled to the end, the bar sits at the bottom of the list.
  auto end = Render();
  end.Keep("scroll_end");
  const Box bar = end.InkBounds({inside.x1 - 7, inside.y0, inside.x1 - 3, inside.y1}, {255, 255, 255}, 60);
  ASSERT_FALSE(bar.Empty());
  EXPECT_GT(bar.y0, int(inside.CenterY()));
  EXPECT_GE(bar.y1, inside.y1 - 4);
}

TEST_F(ControlTest, DisabledAndInactiveUiIsNotDrawn) {
  GameObject& canvas = MakeCanvas();
  auto& t = Place(canvas, "Text", {10, 10, 200, 60}).AddComponent<Text>();
  t.text = "hidden";
  t.color = {1, 1, 1, 1};
  t.enabled = false;
  Place(canvas, "Box", {300, 10, 100, 100}).AddComponent<Image>().color = {1, 1, 1, 1};
  canvas.Find("Box")->SetActive(false);
  auto f = Render();
  EXPECT_EQ(f.Coverage(f.All(), kBackground, 0), 0);
}

TEST_F(ControlTest, BrokenTextAndRectsDoNotBreakTheFrame) {
  GameObject& canvas = MakeCanvas();
  auto& bad = Place(canvas, "Bad", {10, 10, 300, 60}).AddComponent<Text>();
  bad.text = "ok \xff\xfe\xc3 broken";
  bad.color = {1, 1, 1, 1};
  auto& huge = Place(canvas, "Huge", {0, 0, 0, 0}).AddComponent<Text>();
  huge.text = "巨";
  huge.fontSize = 4000;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& nanText = Place(canvas, "Nan", {nan, 10, 100, 40}).AddComponent<Text>();
  nanText.text = "nan";
  Place(canvas, "After", {400, 200, 100, 100}).AddComponent<Image>().color = {0, 1, 0, 1};
  auto f = Render();
  EXPECT_EQ(cairo_surface_status(f.Surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_LE(f.At(450, kH - 250).DistanceTo({0, 255, 0}), 3) << "controls after the broken ones still draw";
}

TEST_F(RenderTest, WritePngWritesTheFrameAndReportsFailures) {
  const auto dir = std::filesystem::temp_directory_path() / ("bx_render_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  scene->SetScreenSize(200, 100);
  GameObject& canvas = MakeCanvas();
  canvas.GetComponent<Canvas>()->referenceResolution = {200, 100};
  Place(canvas, "Box", {0, 0, 100, 100}).AddComponent<Image>().color = {0, 1, 0, 1};
  const std::string file = (dir / "frame.png").string();
  std::string error;
  ASSERT_TRUE(renderer.WritePng(*scene, file, &error)) << error;
  render::SurfacePtr back(cairo_image_surface_create_from_png(file.c_str()));
  ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
  probe::Frame f(std::move(back));
  EXPECT_EQ(f.Width(), 200);
  EXPECT_EQ(f.Height(), 100);
  EXPECT_LE(f.At(50, 50).DistanceTo({0, 255, 0}), 2);
  EXPECT_FALSE(std::filesystem::exists(file + ".part"));

  const std::string nowhere = (dir / "missing-folder" / "frame.png").string();
  EXPECT_FALSE(renderer.WritePng(*scene, nowhere, &error));
  EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  EXPECT_FALSE(renderer.WritePng(*scene, "", &error));
  std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, StatsCountWhatWasDrawn) {
  GameObject& canvas = MakeCanvas();
  for (int i = 0; i < 3; ++i) {
    auto& t = Place(canvas, "T" + std::to_string(i), {10, 10.f + 50 * i, 200, 40}).AddComponent<Text>();
    t.text = "label " + std::to_string(i);
  }
  Render();
  EXPECT_EQ(renderer.LastFrame().ui.texts, 3);
  EXPECT_EQ(renderer.LastFrame().ui.objects, 4);
}

}  // namespace
