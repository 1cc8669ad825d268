/*
 * Flies the plane through its two controllers, chosen by the mode word. The stepper one maps a
 * reading to a position and fires on a timer; the grip one steers towards an enemy and fires on
 * squeezes. After the first test, each stops enemy spawning and shields the plane before it
 * measures, and readings are set before the tick that should see them.
 */
#include <gtest/gtest.h>

#include "app/framework/PW_Calibration.h"
#include "app/games/planewar/PW_PlaneGrip.h"
#include "app/games/planewar/PW_PlaneStepper.h"
#include "app/games/planewar/PlaneWarWorld.h"

namespace {

using PlaneWarControl = PlaneWarWorld;

TEST_F(PlaneWarControl, TheModeWordChoosesTheController) {
  const struct {
    const char* mode;
    bool stepper;
  } rows[] = {{"Stepper", true}, {"HandGrip", false}, {"", false}, {"stepper", false}, {"Keyboard_Run", false}};
  // The match is exact and case-sensitive: "stepper" gets the grip controller, as does any other
  // word in the table.
  for (const auto& r : rows) {
    PW_GameMain& main = StartGame(r.mode);
    EXPECT_EQ(main.Controller()->GetComponent<PW_PlaneStepper>() != nullptr, r.stepper) << r.mode;
    EXPECT_EQ(main.Controller()->GetComponent<PW_PlaneGrip>() != nullptr, !r.stepper) << r.mode;
    // The old game is destroyed and given a frame to go before the next row starts its own.
    main.gameObject().Destroy();
    Run(0.02);
  }
}

TEST_F(PlaneWarControl, TheSteppingPlaneFiresByItselfEveryThreeTenthsOfASecond) {
  PW_GameMain& main = StartGame("Stepper", 0);
  StopSpawning(main);
  ShieldPlane();
  std::vector<double> shots;
  size_t seen = CountShots();
  for (int i = 0; i < 300; ++i) {  // 6 s, one physics step per frame, the stepper standing still
    scene->Tick(0.02);
    // A change in the running total marks a shot in this frame, which is stamped with physics time
    // because the interval is counted in physics steps.
    if (CountShots() != seen) {
      seen = CountShots();
      shots.push_back(scene->time().fixedTime);
    }
  }
  // 6 s at 0.3 s apart allow 20 shots; at 0.32 s, one step later, 18 still fit.
  ASSERT_GE(shots.size(), 18u);
  EXPECT_LE(shots.size(), 20u);
  for (size_t i = 1; i < shots.size(); ++i) {
    // 0.3 s is 15 steps of 0.02 s, and rounding may push a shot to the 16th, at 0.32 s. The 1e-6
    // absorbs error in the summed times.
    EXPECT_GT(shots[i] - shots[i - 1], 0.3 - 1e-6);
    EXPECT_LE(shots[i] - shots[i - 1], 0.32 + 1e-6);
  }
}

struct SwingCase {
  const char* name;
  std::vector<int> readings;  // each held for a second, far enough to reach the screen edge
  int32_t count;
};
void PrintTo(const SwingCase& c, std::ostream* os) { *os << c.name; }

// PlaneWarWorld is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Swings : public PlaneWarWorld, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(Swings, CountOneMovementPerSwingPastThirtyPercentOnTheOtherSide) {
  PW_GameMain& main = StartGame("Stepper", 0);
  StopSpawning(main);
  ShieldPlane();
  for (int reading : GetParam().readings) {
    SetReading(1, reading);
    Run(1.0, 0.02);
  }
  EXPECT_EQ(PW_Score::SportCount, GetParam().count);
}

// The sides must alternate, beginning with the right. In the second row the plane only returns to
// the middle, so later moves right add nothing; in the last, the opening -1000 is ignored and 1000
// counts as the first.
INSTANTIATE_TEST_SUITE_P(Table, Swings,
                         ::testing::Values(SwingCase{"RightLeftRight", {1000, -1000, 1000}, 3},
                                           SwingCase{"BackAndForthOnTheRightOnly", {1000, 0, 1000, 0, 1000}, 1},
                                           SwingCase{"SmallMovesAroundTheMiddle", {1, -1, 1, -1}, 0},
                                           SwingCase{"TheFirstCountNeedsASwingRight", {-1000, -1000}, 0},
                                           SwingCase{"LeftThenRight", {-1000, 1000}, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlaneWarControl, WithoutCalibrationTheRawReadingIsClampedToTheScreen) {
  PW_GameMain& main = StartGame("Stepper", 3);
  StopSpawning(main);
  ShieldPlane();
  // The position is smoothed, so 3 seconds pass before it is compared with its final value.
  Run(3, 0.02);
  PW_Plane& plane = Plane();
  EXPECT_NEAR(plane.transform().Position().x, 3 * plane.pos_scare, 0.01);
  SetReading(1, 30000);
  Run(3, 0.02);
  EXPECT_NEAR(plane.transform().Position().x, plane.x_max, 0.01);
}

TEST_F(PlaneWarControl, TheStoredCalibrationMapsTheReading) {
  // (260 - 200) * 0.05 = 3, the same position that the raw reading 3 gives without calibration.
  // The values are stored before the game starts so that the controller finds them.
  PW_Calibration{200, 0.05f}.Store(prefs);
  PW_GameMain& main = StartGame("Stepper", 260);
  StopSpawning(main);
  ShieldPlane();
  Run(3, 0.02);
  auto* c = main.Controller()->GetComponent<PW_PlaneStepper>();
  EXPECT_FLOAT_EQ(c->x_offset, 200);
  EXPECT_FLOAT_EQ(c->x_scale, 0.05f);
  EXPECT_NEAR(Plane().transform().Position().x, 3 * Plane().pos_scare, 0.01);
}

TEST_F(PlaneWarControl, EachGripSqueezeFiresOnceAndTwoInOneStepFireTwice) {
  ScriptSlot(2, "HandGrip", 0);
  PW_GameMain& main = StartGame("HandGrip", 0);
  StopSpawning(main);
  ShieldPlane();
  Run(0.1, 0.02);
  const size_t base = CountShots();
  // Both grips rise from 0 before a single tick, so one step has to handle two squeezes.
  SetReading(1, 1);
  SetReading(2, 1);
  scene->Tick(0.02);
  EXPECT_EQ(CountShots() - base, 2u);
  EXPECT_EQ(PW_Score::SportCount, 2);
  Run(1, 0.02);
  EXPECT_EQ(CountShots() - base, 2u) << "holding does not fire again";
  SetReading(1, 0);
  scene->Tick(0.02);
  SetReading(1, 1);
  scene->Tick(0.02);
  EXPECT_EQ(CountShots() - base, 3u);
  // Slot 2 has stayed at 1 since the first squeeze. Neither tightening to 2 nor easing back to 1
  // fires, since a squeeze has to start from 0.
  SetReading(2, 2);
  scene->Tick(0.02);
  SetReading(2, 1);
  scene->Tick(0.02);
  EXPECT_EQ(CountShots() - base, 3u) << "2 to 1 is no squeeze";
  EXPECT_EQ(PW_Score::SportCount, 3);
}

TEST_F(PlaneWarControl, TheGripPlaneFollowsTheOldestEnemyAndStaysPutWithoutOne) {
  PW_GameMain& main = StartGame("HandGrip", 0);
  StopSpawning(main);
  ShieldPlane();
  Run(1, 0.02);
  const float rest = Plane().transform().Position().x;
  EXPECT_EQ(rest, 0);
  // Creation order matters: this enemy comes first and sits on the right, so a plane following the
  // newer one at -4 would end up on the left.
  PW_Enemy& oldest = PlaceEnemy(main, 2.5f, -1.5f);
  PlaceEnemy(main, -4, 2);
  Run(3, 0.02);
  EXPECT_GT(oldest.transform().Position().x, 1) << "still on the right; low enemies drift slowly";
  EXPECT_NEAR(Plane().transform().Position().x, oldest.transform().Position().x * Plane().pos_scare, 0.1);
  auto* grip = main.Controller()->GetComponent<PW_PlaneGrip>();
  // This is the square of 2 * 2 pi, about 12.566, so the bandwidth here is 2.
  EXPECT_NEAR(grip->filter.kp, 157.91368f, 1e-3) << "the near enemy gives full speed";
  for (auto* c : EnemyContainer(main).transform().Children()) c->gameObject().Destroy();
  // The cleared enemies need frames to disappear, or an older one could still be the target
  // instead of the next one placed.
  Run(0.1, 0.02);
  PlaceEnemy(main, -3, 4 + Plane().y + 6);  // 10 units above the plane
  scene->Tick(0.02);
  // At distance 10 the bandwidth is 2 / 10 = 0.2, so w is about 1.257 and kp about 1.58, a
  // hundredth of the near value.
  const float w = 0.2f * 6.2831855f;
  EXPECT_NEAR(grip->filter.kp, w * w, 1e-3) << "bandwidth 2/d for a distant enemy";
  for (auto* c : EnemyContainer(main).transform().Children()) c->gameObject().Destroy();
  Run(0.1, 0.02);
  const float x = Plane().transform().Position().x;
  Run(1, 0.02);
  // The comparison is exact: with no enemy left, the plane may not drift at all.
  EXPECT_EQ(Plane().transform().Position().x, x);
}

}  // namespace
