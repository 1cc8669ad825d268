/*
 * Draws small scenes through SceneRenderer and probes the frames to see which object covers which,
 * for boxes, sprites and mixtures of them. The caching tests also read the counters of the last
 * frame, which tell whether a sprite was rasterised anew or copied, so they must be read before
 * the next Render. Still frames are therefore often drawn twice: once to fill the cache and once
 * to use it. The last tests drive SpriteCache alone, for its eviction and its content hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/PixelProbe.h"
#include "render/SceneRenderer.h"
#include "render/SpriteCache.h"

using namespace engine;
using probe::Rgb;

namespace {

constexpr Rgb kRed{255, 0, 0};

// The limits leave room for a face dimmed by the light but not for a mixture: an even blend of red
// and blue, (128, 0, 128), is neither Reddish nor Bluish.
bool Reddish(Rgb c) { return c.r > 80 && c.g < 40 && c.b < 40; }
bool Bluish(Rgb c) { return c.b > 80 && c.r < 40 && c.g < 40; }
bool Greenish(Rgb c) { return c.g > 80 && c.r < 40 && c.b < 40; }

// An 800x450 screen; the 3D cases look at the blocks the way a jumping game does, from above and behind.
class WorldOrder : public ::testing::Test {
 protected:
  static constexpr int kW = 800, kH = 450;
  WorldOrder() {
    log.Capture();
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
  }
  // Places the camera 11.3 units back along the yaw and 5 above the target. At yaw 45 the offset
  // is about (-8, 5, -8), and the pitch of 24 degrees matches atan(5 / 11.3), so the target lands
  // near the middle of the screen. Larger x and z are then farther away.
  Camera& GameCamera(Vec3 target, float yaw = 45) {
    GameObject& o = scene->CreateObject("Main Camera");
    o.tag = "MainCamera";
    Camera& c = o.AddComponent<Camera>();
    c.orthographic = false;
    c.background = {0, 0, 0, 1};
    const float r = yaw * kPi / 180;
    o.transform().localPosition = target + Vec3{-11.3f * std::sin(r), 5, -11.3f * std::cos(r)};
    o.transform().localRotation = Quat::FromEuler({24, yaw, 0});
    return c;
  }
  // Leaves the projection at the Camera's defaults. The tests count on these being orthographic
  // with 10 units over the screen height, which makes 45 pixels per unit and puts the world origin
  // at pixel (400, 225).
  Camera& FlatCamera() {
    GameObject& o = scene->CreateObject("Main Camera");
    o.tag = "MainCamera";
    Camera& c = o.AddComponent<Camera>();
    c.background = {0, 0, 0, 1};
    o.transform().localPosition = {0, 0, -10};
    return c;
  }
  // The position is the box's centre and the scale its full edge lengths, so a box meant to stand
  // on something must be raised by half its height.
  MeshRenderer& Box(Vec3 at, Vec3 scale, Color color) {
    GameObject& o = scene->CreateObject("Box");
    o.transform().localPosition = at;
    o.transform().localScale = scale;
    auto& m = o.AddComponent<MeshRenderer>();
    m.color = color;
    return m;
  }
  // The size goes into the shape and the transform keeps a scale of 1, so tests can change either
  // one separately.
  SpriteRenderer& Sprite(Vec3 at, Color color, Vec2 size = {1, 1}) {
    GameObject& o = scene->CreateObject("Sprite");
    o.transform().localPosition = at;
    auto& s = o.AddComponent<SpriteRenderer>();
    Shape r;
    r.size = size;
    r.fill = color;
    s.shapes.push_back(r);
    return s;
  }
  // Needs a main camera in the scene, which is why the camera helpers set the tag. The inputs are
  // world points, so a test can name a spot on an object without working out its pixel.
  Rgb PixelAt(const probe::Frame& f, Vec3 world) {
    const Vec3 s = scene->MainCamera()->WorldToScreenPoint(world);
    return f.At(int(std::lround(s.x)), int(std::lround(s.y)));
  }
  probe::Frame Render() { return probe::Frame(renderer.RenderImage(*scene)); }
  const render::WorldPainter::Counts& Counts() const { return renderer.LastFrame().world; }

  Log log;
  std::unique_ptr<Scene> scene;
  render::SceneRenderer renderer;
};

TEST_F(WorldOrder, ABoxHidesASpriteBehindItAndASpriteInFrontHidesTheBox) {
  struct Case {
    const char* name;
    bool perspective;
    float spriteZ;  // the box spans z 4.5..5.5 (perspective) or -0.5..0.5 (orthographic)
    bool spriteOnTop;
  };
  const Case cases[] = {{"perspective, sprite in front", true, 3.5f, true},
                        {"perspective, sprite behind", true, 7, false},
                        {"orthographic, sprite in front", false, -1, true},
                        {"orthographic, sprite behind", false, 1, false}};
  for (const Case& c : cases)
    for (bool spriteFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (spriteFirst ? ", sprite created first" : ", box created first"));
      // A new scene for each case keeps the objects of the previous one out of the picture, while
      // the renderer and whatever it has cached carry on.
      scene = std::make_unique<Scene>(SceneServices{&log});
      scene->SetScreenSize(kW, kH);
      if (c.perspective) {
        GameObject& o = scene->CreateObject("Main Camera");
        o.AddComponent<Camera>().orthographic = false;
      } else {
        FlatCamera();
      }
      const float boxZ = c.perspective ? 5 : 0;
      auto makeSprite = [&] { Sprite({0, 0, c.spriteZ}, {0, 0, 1, 1}, {0.6f, 0.6f}); };
      // Each depth is tried with both creation orders, so a renderer that simply painted in
      // creation order would fail half of the cases.
      if (spriteFirst) makeSprite();
      Box({0, 0, boxZ}, {1, 1, 1}, {1, 0, 0, 1});
      if (!spriteFirst) makeSprite();
      auto f = Render();
      f.Keep(std::string("order_") + (c.perspective ? "persp_" : "ortho_") + (c.spriteOnTop ? "front" : "behind"));
      const Rgb mid = f.At(kW / 2, kH / 2);
      // Exactly one of the two colours must match, so a blend of sprite and box fails as well as
      // the wrong order.
      EXPECT_EQ(Bluish(mid), c.spriteOnTop) << mid.r << "," << mid.g << "," << mid.b;
      EXPECT_EQ(Reddish(mid), !c.spriteOnTop) << mid.r << "," << mid.g << "," << mid.b;
    }
}

// A long platform's centre is nearer to the camera than a piece standing on its far end, so ordering by centre
// depth would paint the platform's top over the piece's feet.
TEST_F(WorldOrder, PieceOnTheFarEndOfALongPlatformStaysInFrontOfIt) {
  struct Case {
    const char* name;
    Vec3 platformScale, jumperAt;
    float yaw;
  };
  // The jumper stands on the top face (y 0.25) two units from the platform's middle, toward its far end.
  const Case cases[] = {{"along x", {7, 0.5f, 1.5f}, {2, 0.25f, 0}, 45},
                        {"along z", {1.5f, 0.5f, 7}, {0, 0.25f, 2}, 45},
                        {"along x, turned view", {7, 0.5f, 1.5f}, {2, 0.25f, 0}, 30},
                        {"along z, turned view", {1.5f, 0.5f, 7}, {0, 0.25f, 2}, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    GameCamera({0, 0, 0}, c.yaw);
    Box({0, 0, 0}, c.platformScale, {0.9f, 0.9f, 0.9f, 1});
    // The jumper's position names its feet. The box is 0.5 high, so its centre goes 0.25 above
    // them and it spans y 0.25 to 0.75.
    Box(c.jumperAt + Vec3{0, 0.25f, 0}, {0.3f, 0.5f, 0.3f}, {0, 0, 1, 1});
    auto f = Render();
    f.Keep(std::string("long_platform_") + c.name);
    // The jumper's foot, just above the top face, and its middle show the jumper.
    EXPECT_TRUE(Bluish(PixelAt(f, c.jumperAt + Vec3{0, 0.03f, 0})));
    EXPECT_TRUE(Bluish(PixelAt(f, c.jumperAt + Vec3{0, 0.25f, 0})));
    // The platform's near end is still drawn.
    EXPECT_GT(PixelAt(f, Vec3{0, 0.25f, 0}).DistanceTo({0, 0, 0}), 60);
  }
}

// The opposite of the case above: here the piece is on the camera's side. The platform spans x
// -0.5..0.5 and the piece x -1.5..-0.9, so they do not touch.
TEST_F(WorldOrder, PieceInFrontOfALongPlatformCoversIt) {
  GameCamera({0, 0, 0});
  Box({0, 0, 2}, {1, 0.5f, 7}, {0.9f, 0.9f, 0.9f, 1});
  // On the ground beside the platform's near end, toward the camera.
  Box({-1.2f, 0.25f, -1}, {0.6f, 1.5f, 0.6f}, {0, 0, 1, 1});
  auto f = Render();
  f.Keep("long_platform_behind");
  // Both points have the platform behind them as the camera sees it, its side for this one and its
  // top face for the higher one, so a wrong order would show pale grey instead of blue.
  EXPECT_TRUE(Bluish(PixelAt(f, {-1.2f, 0.6f, -1})));
  EXPECT_TRUE(Bluish(PixelAt(f, {-1.2f, 0.9f, -1})));
}

TEST_F(WorldOrder, EachFaceGetsItsOwnColourUnderTheLight) {
  GameCamera({0, 0, 0});
  auto& m = Box({0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1});
  // +x, -x, +y, -y, +z, -z: the camera at -x -z above sees the top, -x and -z faces.
  m.faceColors = {Color{1, 1, 0, 1}, Color{0, 1, 0, 1}, Color{1, 0, 0, 1}, Color{1, 1, 0, 1}, Color{1, 1, 0, 1},
                  Color{0, 0, 1, 1}};
  auto f = Render();
  f.Keep("face_colours");
  const Rgb top = PixelAt(f, {0, 1, 0}), left = PixelAt(f, {-1, 0, 0}), front = PixelAt(f, {0, 0, -1});
  EXPECT_TRUE(Reddish(top)) << top.r << "," << top.g << "," << top.b;
  EXPECT_TRUE(Greenish(left)) << left.r << "," << left.g << "," << left.b;
  EXPECT_TRUE(Bluish(front)) << front.r << "," << front.g << "," << front.b;
  // Lit from above: the top is the brightest face.
  EXPECT_GT(top.r, left.g);
  EXPECT_GT(top.r, front.b);
  // A list shorter than six leaves the rest in the mesh colour.
  m.faceColors = {Color{0, 0, 0, 1}};
  // The list now covers only +x, which is out of sight. The top has index 2, so it must fall back
  // to this green.
  m.color = {0, 1, 0, 1};
  auto g = Render();
  EXPECT_TRUE(Greenish(PixelAt(g, {0, 1, 0})));
}

TEST_F(WorldOrder, StillSpritesAreRasterisedOnceAndCopied) {
  FlatCamera();
  // 45 pixels per unit: a 1 x 1 red square at (1, 1) covers x 422.5..467.5, y 157.5..202.5.
  auto& s = Sprite({1, 1, 0}, {1, 0, 0, 1});
  auto first = Render();
  // The first frame finds nothing cached and has to make the raster; the next one may only copy
  // it.
  EXPECT_EQ(Counts().rasterised, 1);
  auto second = Render();
  EXPECT_EQ(Counts().rasterised, 0);
  EXPECT_EQ(Counts().copied, 1);
  const probe::Box ink = second.InkBounds(second.All(), {0, 0, 0});
  EXPECT_NEAR(ink.x0, 422.5, 1);
  EXPECT_NEAR(ink.x1, 467.5, 1);
  EXPECT_NEAR(ink.y0, 157.5, 1);
  EXPECT_NEAR(ink.y1, 202.5, 1);
  // Moving only copies the same raster elsewhere, at a whole pixel.
  s.transform().localPosition = {1 + 10.3f / 45, 1, 0};
  // The move is 10.3 pixels, but a copy lands on whole pixels, so the left edge is expected to
  // shift by 10.
  auto moved = Render();
  EXPECT_EQ(Counts().rasterised, 0);
  EXPECT_NEAR(moved.InkBounds(moved.All(), {0, 0, 0}).x0, ink.x0 + 10, 0.5);
  EXPECT_TRUE(Reddish(moved.At(ink.x0 + 11, 180)));
  // This column was inside the square before the move and is now left of it, so the old position
  // must have been cleared.
  EXPECT_FALSE(Reddish(moved.At(ink.x0 + 8, 180)));
}

TEST_F(WorldOrder, AChangeOfShapeColourScaleOrTurnDrawsANewRaster) {
  // The counter shows that a new raster was made and the second function that it holds the changed
  // picture; neither alone would prove both.
  struct Case {
    const char* name;
    std::function<void(SpriteRenderer&)> change;
    std::function<bool(const probe::Frame&)> shows;
  };
  // The probes are chosen to tell old from new. The plain square reaches 22.5 pixels from the
  // centre, so 45 is red only once it is three units wide. Turned by 45 degrees it reaches 31.8
  // along the axis, so 23 becomes red, while the point 17 across and 17 up, once inside, falls
  // outside because 17 + 17 exceeds 31.8.
  const Case cases[] = {
      {"colour", [](SpriteRenderer& s) { s.color = {0.5f, 1, 1, 1}; },
       [](const probe::Frame& f) { return std::abs(f.At(400, 225).r - 128) < 5; }},
      {"shape fill", [](SpriteRenderer& s) { s.shapes[0].fill = {0, 1, 0, 1}; },
       [](const probe::Frame& f) { return Greenish(f.At(400, 225)); }},
      {"shape size", [](SpriteRenderer& s) { s.shapes[0].size = {3, 1}; },
       [](const probe::Frame& f) { return Reddish(f.At(400 + 45, 225)); }},
      {"scale", [](SpriteRenderer& s) { s.transform().localScale = {3, 1, 1}; },
       [](const probe::Frame& f) { return Reddish(f.At(400 + 45, 225)); }},
      {"turn", [](SpriteRenderer& s) { s.transform().SetEulerAngles({0, 0, 45}); },
       // A square turned by 45 degrees reaches further along the diagonal's axis.
       [](const probe::Frame& f) { return Reddish(f.At(400 + 23, 225)) && !Reddish(f.At(400 + 17, 225 - 17)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene = std::make_unique<Scene>(SceneServices{&log});
    scene->SetScreenSize(kW, kH);
    FlatCamera();
    auto& s = Sprite({0, 0, 0}, {1, 1, 1, 1});
    s.shapes[0].fill = {1, 0, 0, 1};
    Render();
    Render();
    // The change is only meaningful against a filled cache, so a sprite that is still being
    // rasterised ends the test here.
    ASSERT_EQ(Counts().rasterised, 0);
    c.change(s);
    auto f = Render();
    EXPECT_EQ(Counts().rasterised, 1);
    EXPECT_TRUE(c.shows(f));
  }
}

TEST_F(WorldOrder, FadingReusesTheRasterAndBlends) {
  FlatCamera();
  auto& s = Sprite({0, 0, 0}, {1, 0, 0, 1});
  Render();
  s.color.a = 0.5f;
  auto f = Render();
  // Alpha is applied while copying and is not part of the raster, so a fade costs no new one. Half
  // of 255 over black gives the 128 expected below.
  EXPECT_EQ(Counts().rasterised, 0);
  EXPECT_NEAR(f.At(400, 225).r, 128, 3);
  s.color.a = 0;
  auto g = Render();
  EXPECT_EQ(g.At(400, 225).r, 0);
}

TEST_F(WorldOrder, ASpriteChangingEveryFrameIsDrawnDirectlyAndStillRight) {
  FlatCamera();
  auto& s = Sprite({0, 0, 0}, {1, 0, 0, 1});
  int rasters = 0;
  for (int i = 0; i < 20; ++i) {
    // A new angle each frame makes the previous raster useless. The square turns about its centre,
    // so the middle pixel stays red at each angle.
    s.transform().SetEulerAngles({0, 0, float(i * 7)});
    auto f = Render();
    rasters += Counts().rasterised;
    EXPECT_EQ(Counts().sprites, 1);
    EXPECT_TRUE(Reddish(f.At(400, 225)));
  }
  // A few rasters are allowed before the renderer switches to drawing directly; caching each angle
  // would have taken 20.
  EXPECT_LE(rasters, 4);
  // Once it holds still it is cached again.
  Render();
  Render();
  // Two frames without a change are needed: the first may still have to make the raster that the
  // second copies.
  EXPECT_EQ(Counts().copied, 1);
}

TEST_F(WorldOrder, TextAndPicturelessSpritesAreRasterisedWithTheirShapes) {
  FlatCamera();
  GameObject& o = scene->CreateObject("Label");
  auto& s = o.AddComponent<SpriteRenderer>();
  Shape t;
  t.kind = Shape::Kind::Text;
  t.text = "SCORE 120";
  t.size = {1, 1};
  t.fill = {1, 1, 1, 1};
  s.shapes.push_back(t);
  auto direct = Render();
  auto copied = Render();
  EXPECT_EQ(Counts().copied, 1);
  const probe::Box a = direct.InkBounds(direct.All(), {0, 0, 0}), b = copied.InkBounds(copied.All(), {0, 0, 0});
  EXPECT_FALSE(b.Empty());
  // The shape's size of 1 x 1 would be only 45 pixels wide, so the raster has to be measured from
  // the text.
  EXPECT_GT(b.x1 - b.x0, 100);  // a line of text, not clipped to a square
  EXPECT_NEAR(a.x0, b.x0, 1);
  EXPECT_NEAR(a.x1, b.x1, 1);
}

TEST_F(WorldOrder, FarAwayAndHugeSpritesAreDrawnDirectlyWithoutOverflow) {
  FlatCamera();
  struct Case {
    const char* name;
    Vec3 at, scale;
    Vec2 shapeCenter;
  };
  // At 45 pixels per unit the first two lie at about 4.5e10 and 1.8e10 pixels, beyond a 32-bit
  // integer. The huge one is 4.5e7 pixels on a side, some 2e15 pixels in all, far too many to hold
  // as a raster.
  const Case cases[] = {{"far right", {1e9f, 0, 0}, {1, 1, 1}, {0, 0}},
                        {"far shape offset", {0, 0, 0}, {1, 1, 1}, {4e8f, 0}},
                        {"huge", {0, 0, 0}, {1e6f, 1e6f, 1}, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = Sprite(c.at, {1, 0, 0, 1});
    s.transform().localScale = c.scale;
    s.shapes[0].center = c.shapeCenter;
    auto f = Render();
    EXPECT_EQ(Counts().rasterised, 0);
    // Only the huge one covers the middle of the screen.
    EXPECT_EQ(Reddish(f.At(400, 225)), std::string(c.name) == "huge");
    // The cases share one scene, so each sprite is hidden before the next is judged.
    s.visible = false;
  }
}

TEST_F(WorldOrder, OpaqueBackdropsAreCopiedPlainAndSeeThroughOnesBlend) {
  FlatCamera();
  // A small blue sprite under a 10 x 6 unit backdrop (450 x 270 pixels around the centre).
  Sprite({0, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f});
  // At z 0 the backdrop is nearer to the camera at z -10 than the blue sprite at z 1, so it is
  // drawn over it.
  auto& backdrop = Sprite({0, 0, 0}, {1, 1, 1, 1}, {10, 6});
  backdrop.shapes[0].fill = {1, 0, 0, 1};
  backdrop.shapes.push_back(Shape::MakeRect({3, 1}, {1, 1}, {0, 1, 0, 1}));
  Render();
  auto f = Render();
  EXPECT_EQ(Counts().copied, 2);
  EXPECT_TRUE(Reddish(f.At(400, 225)));                  // the sprite underneath is covered
  EXPECT_TRUE(Greenish(f.At(400 + 135, 225 - 45)));      // the detail on the backdrop is kept
  const probe::Box ink = f.InkBounds(f.All(), {0, 0, 0});
  EXPECT_NEAR(ink.x0, 400 - 225, 1);
  EXPECT_NEAR(ink.x1, 400 + 225, 1);
  EXPECT_NEAR(ink.y0, 225 - 135, 1);
  EXPECT_NEAR(ink.y1, 225 + 135, 1);
  EXPECT_TRUE(Reddish(f.At(ink.x0 + 1, ink.y0 + 1)));   // the rim is drawn too
  // Everything inside is the backdrop's red but its 45 x 45 pixel green square.
  EXPECT_NEAR(f.Coverage({ink.x0, ink.y0, ink.x1, ink.y1}, kRed, 40), 45.0 * 45 / (450 * 270), 0.004);
  // Half see-through: the sprite underneath shows.
  backdrop.shapes[0].fill = {1, 0, 0, 0.5f};
  // The changed fill needs a new raster, so this frame makes it and the one below tests the copy.
  Render();
  auto g = Render();
  // Half red over full blue gives about 128 in both channels. A backdrop copied without blending
  // would leave no blue.
  const Rgb mid = g.At(400, 225);
  EXPECT_GT(mid.b, 80);
  EXPECT_GT(mid.r, 80);
}

TEST(SpriteCacheTest, IdleEntriesGoAndTheBudgetHolds) {
  render::SpriteCache cache;
  auto make = [] { return render::SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64)); };
  // The two keys differ only in the first argument, so the entries must be kept apart by that
  // alone.
  const auto keyA = render::SpriteCache::MakeKey(1, {10, 0}, {0, -10});
  const auto keyB = render::SpriteCache::MakeKey(2, {10, 0}, {0, -10});
  cache.Insert(keyA, make(), 0, 0);
  cache.Insert(keyB, make(), 0, 0);
  // ARGB32 takes 4 bytes a pixel, so each surface counts as 16384 bytes and the pair as 32768.
  EXPECT_EQ(cache.Bytes(), 2u * 64 * 64 * 4);
  // A differs from a key whose axes moved by more than the quantum.
  EXPECT_EQ(cache.Find(render::SpriteCache::MakeKey(1, {10.1f, 0}, {0, -10})), nullptr);
  // Finding an entry counts as using it, so A stays fresh while B is left idle. The 40 extra
  // frames take B well past the limit instead of testing the exact frame on which it goes.
  for (int i = 0; i < render::SpriteCache::kIdleFrames + 40; ++i) {
    ASSERT_NE(cache.Find(keyA), nullptr);
    cache.EndFrame();
  }
  EXPECT_NE(cache.Find(keyA), nullptr);
  EXPECT_EQ(cache.Find(keyB), nullptr);
  EXPECT_EQ(cache.Entries(), 1u);
  // The byte count must fall along with the entry, or the cache would go on charging for a surface
  // it has dropped.
  EXPECT_EQ(cache.Bytes(), 64u * 64 * 4);
}

TEST(SpriteCacheTest, ContentHashSeesEveryShapeFieldButNotTheAlpha) {
  auto fill = [](SpriteRenderer& s) {
    s.shapes = {Shape::MakePolygon({{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1})};
    s.color = {1, 1, 1, 1};
  };
  // Built without a GameObject, so the hash has to come from the renderer's own fields and not
  // from a transform.
  SpriteRenderer s;
  fill(s);
  const uint64_t h = render::SpriteCache::ContentHash(s, false);
  // Builds a second sprite equal to the first, applies one edit and compares the hashes, so a
  // difference can only come from that edit.
  auto changed = [&](auto edit) {
    SpriteRenderer t;
    fill(t);
    edit(t);
    return render::SpriteCache::ContentHash(t, false) != h;
  };
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.shapes[0].points[1].x = 1.01f; }));
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.shapes[0].stroke = {0, 0, 0, 1}; }));
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.shapes[0].strokeWidth = 0.1f; }));
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.shapes[0].kind = Shape::Kind::Circle; }));
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.shapes.push_back(Shape::MakeCircle({0, 0}, 1, {1, 1, 1, 1})); }));
  EXPECT_TRUE(changed([](SpriteRenderer& t) { t.color.g = 0.5f; }));
  // Must stay false for fading to reuse its raster: with alpha in the hash, each step of a fade
  // would need a new entry.
  EXPECT_FALSE(changed([](SpriteRenderer& t) { t.color.a = 0.5f; }));
  // The flag is part of the hash too, so the same sprite gets separate entries for its two values.
  EXPECT_NE(render::SpriteCache::ContentHash(s, true), h);
}

}  // namespace
