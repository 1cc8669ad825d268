/*
 * Tests how the brick ball moves: what turns it, at what speed it goes on, and what each contact
 * does to score and sound. The usual pattern is to start the game, clear the bricks, take away the
 * paddle's collider, place the ball just short of a contact, and run one step that carries it in.
 * Distances are derived from the current field size, so the screen size has to be set before the
 * game starts. Sounds and scores are counted through the shared test world.
 */
#include "app/games/brickball/BB_Ball.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/framework/score/FB_GameEnd.h"
#include "app/games/brickball/BrickBallWorld.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Speed(engine::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The direction from the brick's centre to the ball falls into one of four quarter turns, and each
// quarter owns its clockwise edge. The right side thus runs from -pi/4 inclusive to pi/4
// exclusive, so (1, 1) is the top and (1, -1) the right. For (5, 1) the angle is about 0.2, well
// under pi/4 at 0.785, so it is a side hit.
TEST(BB_BallSectors, SidesAndTopsMeetAtTheDiagonals) {
  const struct {
    float dx, dy;
    bool side;
    const char* what;
  } rows[] = {
      {1, 0, true, "straight from the right"},
      {-1, 0, true, "straight from the left"},
      {0, 1, false, "from above"},
      {0, -1, false, "from below"},
      {1, 1, false, "a = pi/4 belongs to the top"},
      {1, -1, true, "a = -pi/4 belongs to the right"},
      {-1, 1, true, "a = 3pi/4 belongs to the left"},
      {-1, -1, false, "a = -3pi/4 belongs to the bottom"},
      {std::cos(kPi / 4 - 0.01f), std::sin(kPi / 4 - 0.01f), true, "just below the upper right diagonal"},
      {std::cos(-kPi / 4 - 0.01f), std::sin(-kPi / 4 - 0.01f), false, "just below the lower right diagonal"},
      {5, 1, true, "a wide brick's bottom corner still counts by angle, not by the brick's shape"},
  };
  for (const auto& r : rows) EXPECT_EQ(BB_Ball::FromTheSide(r.dx, r.dy), r.side) << r.what;
}

using TheBall = BrickBallWorld;

// With bricks and paddle out of the way only the middle line and the field's edges act on the
// ball, so each change of speed has a single cause.
TEST_F(TheBall, StartsStraightUpAtThreeRunsAtSixInTheUpperHalfAndThreeAgainBelow) {
  scene->SetScreenSize(1280, 720);
  StartGame();
  ClearField();
  RemovePaddleCollider();
  BB_Ball& ball = Ball();
  EXPECT_FLOAT_EQ(ball.Velocity().x, 0);
  EXPECT_FLOAT_EQ(ball.Velocity().y, 3);
  EXPECT_FLOAT_EQ(BallDiameter(), 0.05f * HalfWidth());
  // The limits apply to the ball's centre and lie half a diameter inside the edge, so that its rim
  // is what meets the wall.
  EXPECT_FLOAT_EQ(ball.x_max, HalfWidth() - BallDiameter() / 2);
  EXPECT_FLOAT_EQ(ball.y_max, HalfHeight() - BallDiameter() / 2);
  // The ball is destroyed when the game ends. This reference turns false then, and the loops test
  // it before they touch the ball.
  engine::WeakRef<BB_Ball> alive(&ball);
  // Steps until the condition holds, for at most 1000 ticks or ten seconds. It gives false when
  // the ball is gone or time runs out, so a stuck ball fails the test and does not hang it.
  auto runUntil = [&](auto done) {
    for (int i = 0; i < 1000 && alive && !done(); ++i) scene->Tick(0.01);
    return alive && done();
  };
  ASSERT_TRUE(runUntil([&] { return ball.transform().Position().y >= 0; }));
  EXPECT_FLOAT_EQ(Speed(ball.Velocity()), 6) << "crossed the middle going up";
  ASSERT_TRUE(runUntil([&] { return ball.Velocity().y < 0; }));
  EXPECT_FLOAT_EQ(Speed(ball.Velocity()), 6) << "the top edge turns it, at the same speed";
  EXPECT_EQ(Played("point"), 1u);
  ASSERT_TRUE(runUntil([&] { return ball.transform().Position().y <= 0; }));
  EXPECT_FLOAT_EQ(Speed(ball.Velocity()), 3) << "back in the lower half";
  for (int i = 0; i < 500 && alive; ++i) scene->Tick(0.01);
  EXPECT_FALSE(alive) << "missed at the bottom: the game ends";
  Run(0.1);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
}

// A wall acts only on a ball beyond the limit and still heading out. Without the direction test, a
// ball not yet back inside would be turned again on the next frame. In the corner row only the
// sideways speed turns, since one tick handles one wall.
TEST_F(TheBall, WallsTurnItOnlyWhenMovingOutwardAndTheFirstMatchWins) {
  StartGame();
  ClearField();
  RemovePaddleCollider();
  BB_Ball& ball = Ball();
  const float xm = ball.x_max, ym = ball.y_max;
  const struct {
    float x, y;
    engine::Vec2 v, after;
    bool sound;
    const char* what;
  } rows[] = {
      {xm + 0.05f, -1, {1, 0.5f}, {-1, 0.5f}, true, "right wall, moving right"},
      {-xm - 0.05f, -1, {-1, 0.5f}, {1, 0.5f}, true, "left wall, moving left"},
      {xm + 0.05f, -1, {-1, 0.5f}, {-1, 0.5f}, false, "beyond the right wall but moving in: left alone"},
      {-xm - 0.05f, -1, {1, -0.5f}, {1, -0.5f}, false, "beyond the left wall but moving in: left alone"},
      {0.5f, ym + 0.05f, {0.5f, 1}, {0.5f, -1}, true, "top, moving up"},
      {0.5f, ym + 0.05f, {0.5f, -1}, {0.5f, -1}, false, "above the top but coming down"},
      {xm + 0.05f, ym + 0.05f, {1, 1}, {-1, 1}, true, "a corner turns the side only: the first match"},
  };
  for (const auto& r : rows) {
    // Played counts from the start of the test, so each row looks at the difference.
    const size_t before = Played("point");
    PlaceBall(r.x, r.y, r.v);
    scene->Tick(0.01);
    EXPECT_FLOAT_EQ(ball.Velocity().x, r.after.x) << r.what;
    EXPECT_FLOAT_EQ(ball.Velocity().y, r.after.y) << r.what;
    EXPECT_EQ(Played("point") - before, r.sound ? 1u : 0u) << r.what;
  }
  EXPECT_EQ(Count<FB_GameEnd>(), 0u);
}

class BallAndBricks : public BrickBallWorld {
 protected:
  // Lets the ball, placed a little below `gap` of touching, run one physics step straight up at speed 3.
  void ShootUpInto(float x, float brickBottom) {
    // The ball starts 0.03 short of touching and covers 3 * 0.02 = 0.06 in the step, so it ends
    // 0.03 inside the brick.
    PlaceBall(x, brickBottom - BallDiameter() / 2 - 0.03f, {0, 3});
    scene->Tick(0.02);
  }
};

TEST_F(BallAndBricks, ABrickHitFromBelowTurnsTheBallDownScoresAndBreaks) {
  StartGame();
  ClearField();
  RemovePaddleCollider();
  engine::GameObject& brick = PlaceBrick(0, -2);
  engine::WeakRef<engine::GameObject> b(&brick);
  ShootUpInto(0, -2 - brick.transform().localScale.y / 2);
  EXPECT_FLOAT_EQ(Ball().Velocity().x, 0);
  EXPECT_FLOAT_EQ(Ball().Velocity().y, -3);
  EXPECT_EQ(PW_Score::GameScore, 1);
  EXPECT_EQ(Played("point"), 1u);
  // A tick of no length lets the pending destruction finish without moving the ball any further.
  scene->Tick(0);
  EXPECT_FALSE(b) << "the brick is broken";
}

TEST_F(BallAndBricks, ABrickHitFromTheSideTurnsTheSidewaysSpeed) {
  StartGame();
  ClearField();
  RemovePaddleCollider();
  engine::GameObject& brick = PlaceBrick(0, -2);
  // The distance between the two centres at which ball and brick just touch. Placed 0.02 short of
  // it and moving 2 * 0.02 = 0.04, the ball overlaps by 0.02 after the step.
  const float reach = brick.transform().localScale.x / 2 + BallDiameter() / 2;
  PlaceBall(-reach - 0.02f, -2, {2, 0.5f});
  scene->Tick(0.02);
  EXPECT_FLOAT_EQ(Ball().Velocity().x, -2);
  EXPECT_FLOAT_EQ(Ball().Velocity().y, 0.5f);
  EXPECT_EQ(PW_Score::GameScore, 1);
}

TEST_F(BallAndBricks, TwoBricksMetInOneStepBothBreakAndTheBallTurnsOnce) {
  // The ball is wider than the gap between two bricks side by side and meets both at their seam in one step.
  // Portrait (square pitch) they both send it back down; on a wide screen the flat bricks' sectors both say
  // "from the side", so the sideways speed turns, once, and the ball goes on up.
  const struct {
    int w, h;
    float below;  // ball centre under the bricks' lower edge before the step
    float shift;  // ball centre left of the seam before the step
    engine::Vec2 v, after;
  } rows[] = {{720, 1280, 0.07f, 0, {0, 3}, {0, -3}}, {1280, 720, 0.2f, 0.02f, {2, 6}, {-2, 6}}};
  for (const auto& r : rows) {
    Restart();
    // The tallies are static, so without this the second row would add to the two points of the
    // first.
    PW_Score::InitAll();
    scene->SetScreenSize(r.w, r.h);
    StartGame();
    ClearField();
    RemovePaddleCollider();
    const float pitch = BB_Bricks::kPitch * Field().screenWidth;
    // The part of the pitch that a brick does not fill is the gap. The ball must be wider than it
    // to meet both bricks at once, and the rows only make sense if that holds.
    ASSERT_GT(BallDiameter(), pitch * (1 - BB_Bricks::kFill));
    engine::GameObject& left = PlaceBrick(0, -2);
    PlaceBrick(pitch, -2);
    const float edge = -2 - left.transform().localScale.y / 2;
    // The seam lies half a pitch from the left brick's centre. In the wide row the step is 0.04
    // sideways and 0.12 up, which takes the centre from 0.02 left of the seam to 0.02 right of it
    // and from 0.2 to 0.08 under the edge.
    PlaceBall(pitch / 2 - r.shift, edge - r.below, r.v);
    scene->Tick(0.02);
    EXPECT_EQ(PW_Score::GameScore, 2) << r.w << "x" << r.h << ": both bricks break";
    EXPECT_FLOAT_EQ(Ball().Velocity().x, r.after.x) << r.w << "x" << r.h;
    // If each of the two contacts turned the ball, the turns would cancel and the velocity would
    // be the one it came with.
    EXPECT_FLOAT_EQ(Ball().Velocity().y, r.after.y) << r.w << "x" << r.h;
    scene->Tick(0);
    EXPECT_EQ(Count<BB_Brick>(), 0u);
  }
}

// The paddle sets the velocity anew and does not mirror it, so arriving at 6 or 1.5 still leaves
// at 3. Hitting at 0.1 of the half width gives an angle of 0.2, which makes about 0.596 sideways
// and 2.940 up.
TEST_F(TheBall, ThePaddleSendsItUpAtThreeAngledByWhereItHit) {
  StartGame(0);
  ClearField();
  Run(0.5);  // the paddle stands at the middle with the stepper at 0
  BB_Capsule& paddle = Paddle();
  // With the paddle at x = 0 the ball's x is also its offset from the paddle, which the angle
  // computed below relies on.
  ASSERT_NEAR(paddle.transform().Position().x, 0, 1e-4f);
  const float hw = HalfWidth();
  const float top = paddle.pos_y + paddle.transform().localScale.y / 2;
  const struct {
    float offset;  // of the half width
    float speedBefore;
  } rows[] = {{0, 3}, {0.1f, 3}, {-0.12f, 6}, {0.12f, 1.5f}};
  for (const auto& r : rows) {
    const size_t hits = Played("hit");
    const float x = r.offset * hw;
    // Starts 0.01 above touching. Even the slowest row, at 1.5, falls 0.03 in the step and so
    // reaches the paddle.
    PlaceBall(x, top + BallDiameter() / 2 + 0.01f, {0, -r.speedBefore});
    scene->Tick(0.02);
    const float angle = 2 * x / hw;
    EXPECT_NEAR(Ball().Velocity().x, 3 * std::sin(angle), 1e-4f) << "offset " << r.offset;
    EXPECT_NEAR(Ball().Velocity().y, 3 * std::cos(angle), 1e-4f) << "offset " << r.offset;
    EXPECT_EQ(Played("hit") - hits, 1u) << "the paddle plays the hit sound";
    // Off the paddle again before the next row.
    PlaceBall(0, 0, {0, 0});
    scene->Tick(0.02);
  }
  EXPECT_EQ(PW_Score::GameScore, 0) << "the paddle is not a brick";
}

TEST_F(TheBall, ContactsAddNoExerciseTimeOfTheirOwn) {
  StartGame(0);
  engine::WeakRef<BB_GameMain> game(main);
  Run(12);
  ASSERT_TRUE(game) << "with the paddle under it the ball comes back every time";
  // Makes sure there were plenty of brick and paddle contacts, as the time check below would prove
  // nothing without them.
  ASSERT_GT(PW_Score::GameScore, 3);
  ASSERT_GT(Played("hit"), 3u);
  EXPECT_NEAR(PW_Score::SportTime, 12.0f, 0.005f) << "only the score display's frame time";
}

}  // namespace
