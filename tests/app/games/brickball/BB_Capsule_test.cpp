/*
 * Checks how the paddle turns stepper readings into a position and into counted movements. A
 * reading is calibrated if a calibration is stored, limited to the half width and smoothed; travel
 * is counted on that smoothed value, while the paddle is drawn at 0.8 of it. The first test drives
 * the counter alone, the others run a started game.
 */
#include "app/games/brickball/BB_Capsule.h"

#include <gtest/gtest.h>

#include "app/framework/PW_Calibration.h"
#include "app/games/brickball/BrickBallWorld.h"

namespace {

TEST(BB_CapsuleTravel, AWidthOfTwiceTheHalfWidthExactlyCountsNothingYetAndJustMoreCountsOne) {
  BB_Capsule paddle;
  paddle.screenWidth = 4;
  paddle.Travel(4);
  // Out to 4 and back gathers 8, which equals 2 x 4 and does not count. The next 0.5 makes 8.5,
  // which counts, and the excess is dropped.
  paddle.Travel(0);
  EXPECT_FLOAT_EQ(paddle.pos_count, 8);
  EXPECT_EQ(PW_Score::SportCount, 0) << "exactly 2 x half width is not more than it";
  paddle.Travel(0.5f);
  EXPECT_EQ(PW_Score::SportCount, 1);
  EXPECT_FLOAT_EQ(paddle.pos_count, 0) << "the gathering restarts from 0";
  paddle.Travel(-3.5f);
  EXPECT_FLOAT_EQ(paddle.pos_count, 4) << "travel in any direction gathers";
  EXPECT_FLOAT_EQ(paddle.pos_last, -3.5f);
  // The score is static and this test has no fixture, so it clears what it counted.
  PW_Score::InitAll();
}

using ThePaddle = BrickBallWorld;

TEST_F(ThePaddle, LiesOnItsSideNearTheBottomWithTheFiltersBandwidthFive) {
  StartGame();
  BB_Capsule& p = Paddle();
  const float hw = HalfWidth();
  EXPECT_FLOAT_EQ(p.transform().localScale.x, 0.25f * hw) << "wide across the screen";
  EXPECT_FLOAT_EQ(p.transform().localScale.y, 0.05f * hw);
  EXPECT_FLOAT_EQ(p.pos_y, -0.9f * HalfHeight());
  EXPECT_FLOAT_EQ(p.transform().Position().y, -0.9f * HalfHeight());
  EXPECT_FLOAT_EQ(p.screenWidth, hw);
  // kp is the square of 2 pi x 5, about 31.416 squared; kd is -1.99 times that same 31.416.
  EXPECT_NEAR(p.filter.kp, 986.9605f, 1e-2f);
  EXPECT_NEAR(p.filter.kd, -62.517696f, 1e-4f);
  EXPECT_EQ(p.gameObject().name.find("Brick"), std::string::npos);
  EXPECT_EQ(p.gameObject().name.find("Border"), std::string::npos);
}

TEST_F(ThePaddle, UncalibratedTheRawReadingLimitedToTheHalfWidthDrivesItDrawnAtEightyPercent) {
  StartGame(1000);
  ClearField();
  Run(2);
  const BB_Capsule& p = Paddle();
  const float hw = HalfWidth();
  EXPECT_NEAR(p.pos_last, hw, 1e-3f) << "the travel is counted on the smoothed target";
  EXPECT_NEAR(p.transform().Position().x, 0.8f * hw, 1e-3f) << "the paddle is drawn at 0.8 of it";
  SetReading(1, -3);
  Run(2);
  EXPECT_NEAR(p.pos_last, -3, 1e-3f);
  EXPECT_NEAR(p.transform().Position().x, -2.4f, 1e-3f);
}

TEST_F(ThePaddle, FollowsTheStoredCalibration) {
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  ASSERT_TRUE((PW_Calibration{180, 0.05f}.Store(prefs)));
  StartGame(200);
  ClearField();
  Run(2);
  EXPECT_NEAR(Paddle().pos_last, 1.0f, 1e-3f) << "(200 - 180) x 0.05";
  EXPECT_NEAR(Paddle().transform().Position().x, 0.8f, 1e-3f);
}

TEST_F(ThePaddle, SwingsFromEdgeToEdgeCountOneMovementPerScreenWidthOfTravel) {
  StartGame(0);
  ClearField();
  RemovePaddleCollider();
  // Keep the ball out of the way so the game runs on.
  Ball().enabled = false;
  const float hw = HalfWidth();
  // Each swing gets 1.5 seconds so that the smoothed target reaches the edge before the reading
  // turns.
  for (int swing = 0; swing < 6; ++swing) {
    SetReading(1, swing % 2 ? -1000 : 1000);
    Run(1.5);
  }
  // hw to the right, then five swings of 2 hw: 11 hw of travel, a count at each 2 hw passed (and a little).
  EXPECT_NEAR(Paddle().pos_last, -hw, 1e-3f);
  // 11 hw / 2 hw is 5.5; the spare half covers the excess dropped at each count.
  EXPECT_EQ(PW_Score::SportCount, 5);
}

}  // namespace
