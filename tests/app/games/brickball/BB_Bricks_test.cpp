/*
 * Checks that the brick field lays out an 11 by 11 grid, columns -5 to 5 and rows -3 to 7 around
 * the field's origin, and presses the rows together where the screen is too low for square
 * spacing. The first tests start a whole game and read the bricks back through a map keyed by grid
 * place. The squeeze formula is then tested as plain arithmetic, and a second fixture builds a
 * field without a game so that camera height and brick templates can be chosen freely.
 */
#include "app/games/brickball/BB_Bricks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/games/brickball/BrickBallWorld.h"

namespace {

// Two bricks on the same place share one key and leave one entry, so a size of 121 proves that no
// places overlap.
struct Grid {
  std::map<std::pair<long, long>, engine::GameObject*> at;  // by (column, row) in pitch units
  float pitch = 0;
};

Grid GridOf(const BB_Bricks& field) {
  Grid g;
  g.pitch = BB_Bricks::kPitch * field.screenWidth;
  for (auto* t : field.gameObject().transform().Children()) {
    const engine::Vec3 p = t->Position();
    // Dividing y by the squeezed pitch gives whole row numbers at any squeeze. Rounding absorbs
    // float error, so exact positions need their own checks.
    g.at[{std::lround(p.x / g.pitch), std::lround(p.y / (g.pitch * field.scare_y))}] = &t->gameObject();
  }
  return g;
}

using BrickField = BrickBallWorld;

TEST_F(BrickField, Lays121BricksOnTheirPitchEachEightyPercentOfIt) {
  scene->SetScreenSize(1280, 720);
  StartGame();
  const BB_Bricks& field = Field();
  const float w = 2 * HalfWidth();
  EXPECT_FLOAT_EQ(field.screenWidth, w);
  EXPECT_EQ(Count<BB_Brick>(), 121u);
  const Grid g = GridOf(field);
  ASSERT_EQ(g.at.size(), 121u) << "every brick on its own grid place";
  // The factors are written out instead of taken from the constants, so a changed constant fails
  // here. Five columns of 0.09 plus half a brick of 0.036 reach 0.486 of the width, just inside
  // the edge at 0.5.
  const float s = 0.09f * w * 0.8f;
  for (long i = -5; i <= 5; ++i)
    for (long j = -3; j <= 7; ++j) {
      auto it = g.at.find({i, j});
      ASSERT_NE(it, g.at.end()) << i << "," << j;
      const engine::Transform& t = it->second->transform();
      EXPECT_NEAR(t.Position().x, 0.09f * w * i, 1e-4f);
      EXPECT_NEAR(t.Position().y, field.scare_y * 0.09f * w * j, 1e-4f);
      EXPECT_FLOAT_EQ(t.localScale.x, s);
      EXPECT_FLOAT_EQ(t.localScale.y, s * field.scare_y);
      EXPECT_NE(it->second->name.find("Brick"), std::string::npos) << "the ball knows bricks by their name";
    }
}

TEST_F(BrickField, PortraitIsSquarePitchedAndWideScreensPressTheRowsTogether) {
  const struct {
    int w, h;
    bool squeezed;
  } screens[] = {  // 600 x 1000: W is exactly b, not greater
      {720, 1280, false}, {600, 1000, false}, {1280, 720, true}, {2560, 720, true}};
  for (const auto& s : screens) {
    // The screen size must be set before the field is built, so each size gets a new scene.
    Restart();
    scene->SetScreenSize(s.w, s.h);
    StartGame();
    // The rows get the screen height less 2 units at top and bottom. With a half height of 5 that
    // is 6, so a width of 6 stays square.
    const float w = 2 * HalfWidth(), b = (HalfHeight() - 2) * 2;
    EXPECT_EQ(w > b, s.squeezed) << s.w << "x" << s.h;
    EXPECT_FLOAT_EQ(Field().scare_y, s.squeezed ? b / w : 1.f) << s.w << "x" << s.h;
    EXPECT_EQ(Count<BB_Brick>(), 121u);
  }
}

TEST(BrickFieldSqueeze, ShortScreensKeepTheGridUprightAndInsideTheScreen) {
  const float widths[] = {1, 4, 10, 40};
  const float halfHeights[] = {0.5f, 1, 1.5f, 2, 2.5f, 4, 5, 8};
  for (float w : widths)
    for (float h : halfHeights) {
      const float sy = BB_Bricks::RowSqueeze(w, h);
      // At half heights up to 2 the full margin would leave zero or less: 1.5 gives (1.5 - 2) x 2
      // = -1, which would turn the rows upside down.
      EXPECT_GT(sy, 0) << "w " << w << " h " << h << ": a collapsed or flipped grid";
      EXPECT_LE(sy, 1) << "w " << w << " h " << h;
      // The top row's upper edge and the bottom row's lower edge stay inside the screen.
      const float pitch = BB_Bricks::kPitch * w * sy;
      const float half = pitch * BB_Bricks::kFill / 2;
      // Width 40 and half height 8 come closest: the squeeze is 12 / 40 = 0.3, the pitch 1.08, and
      // the top edge 7 x 1.08 + 0.432 = 7.992.
      EXPECT_LT(BB_Bricks::kRowLast * pitch + half, h) << "w " << w << " h " << h;
      EXPECT_GT(BB_Bricks::kRowFirst * pitch - half, -h) << "w " << w << " h " << h;
    }
  // From a half height of 5 on the margin is the full 2 units.
  EXPECT_FLOAT_EQ(BB_Bricks::RowSqueeze(20, 5), 6.f / 20);
  EXPECT_FLOAT_EQ(BB_Bricks::RowSqueeze(20, 8), 12.f / 20);
  EXPECT_FLOAT_EQ(BB_Bricks::RowSqueeze(5, 8), 1.f);
}

// StartGame is not called here, so main stays null and helpers that go through it, such as
// Field(), must not be used.
class FieldOnItsOwn : public BrickBallWorld {
 protected:
  // A field under a camera of this half height, with these brick templates.
  BB_Bricks& Build(float halfHeight, std::vector<engine::Template> bricks) {
    engine::Template t("Field", [halfHeight, bricks](engine::GameObject& root) {
      root.AddChild("Cam").AddComponent<engine::Camera>().orthographicSize = halfHeight;
      root.AddChild("BB_Bricks").AddComponent<BB_Bricks>().p_Brick_s = bricks;
    });
    // The bricks are in place when this returns; the tests count them without a tick.
    engine::GameObject* o = scene->Instantiate(t, screens);
    return *o->Find("BB_Bricks")->GetComponent<BB_Bricks>();
  }
  engine::Template Brick() {
    return engine::Template("Brick", [](engine::GameObject& r) { r.AddComponent<BB_Brick>(); });
  }
};

TEST_F(FieldOnItsOwn, OnAVeryShortScreenTheRowsStayInOrderAndApart) {
  scene->SetScreenSize(1280, 720);
  BB_Bricks& field = Build(1.5f, {Brick()});
  ASSERT_GT(field.scare_y, 0);
  const Grid g = GridOf(field);
  ASSERT_EQ(g.at.size(), 121u);
  for (long j = -3; j < 7; ++j) {
    const auto& lower = g.at.at({0, j})->transform();
    const auto& upper = g.at.at({0, j + 1})->transform();
    // Compares facing edges, not centres, so bricks that overlap fail even when their order is
    // right.
    EXPECT_GT(upper.Position().y - upper.localScale.y / 2, lower.Position().y + lower.localScale.y / 2)
        << "row " << j + 1 << " lies above row " << j << " with a gap";
  }
}

TEST_F(FieldOnItsOwn, NoUsableBrickTemplateLeavesAnEmptyFieldAndSaysSo) {
  for (auto list : {std::vector<engine::Template>{}, std::vector<engine::Template>{engine::Template()}}) {
    BB_Bricks& field = Build(5, list);
    EXPECT_EQ(field.gameObject().transform().ChildCount(), 0);
    EXPECT_TRUE(log.Contains("no brick templates"));
    // Takes the camera away together with the field, so the next pass starts without either.
    field.gameObject().Parent()->Destroy();
    scene->Tick(0);
  }
}

TEST_F(FieldOnItsOwn, EmptyTemplatesInTheListAreSkippedNotPicked) {
  // Empty entries on both sides of the usable one: a single pick of either would leave fewer than
  // 121 bricks.
  BB_Bricks& field = Build(5, {engine::Template(), Brick(), engine::Template()});
  EXPECT_EQ(field.gameObject().transform().ChildCount(), 121);
}

}  // namespace
