/*
 * Checks the jumper's cycle of standing, charging, flying and landing, and the ways a jump can
 * fail. Holding a grip or W builds force_time, letting go launches toward the target block, and
 * contact is sorted into landing, tipping over an edge or dropping. The simulated pos and the
 * shown transform are separate, and the shown one trails behind, so tests that put the jumper
 * somewhere by hand may have to set both. The fixture keeps each word the jumper reports in heard,
 * with its time and shown position. Tests clear that list before the part they watch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GripJumpWorld.h"
#include "engine/Audio.h"

namespace {

using Kind = GJ_Jumper::Landing::Kind;

// dx and dz are the jumper's offset from the block's centre. The tilt values give the axis and
// sense of the turn over the edge, and stay 0 unless the jumper tips.
struct LandingCase {
  const char* what;
  float dx, dz;
  Kind kind;
  float tiltX, tiltZ;
};

TEST(GJ_JumperLanding, OnTheFacePastAnEdgeOrFarOff) {
  // With a half width of 0.5, an offset of exactly 0.5 still lands. An overhang of 0.17 tips and
  // one of 0.2 drops. At a corner both overhangs count together: 0.1 and 0.1 make about 0.14 and
  // tip, while 0.15 and 0.15 make about 0.21 and drop. The larger overhang picks the edge, and
  // equal ones go to z.
  const LandingCase cases[] = {
      {"centre", 0, 0, Kind::Land, 0, 0},
      {"on the +x edge", 0.5f, 0, Kind::Land, 0, 0},
      {"inside a corner", -0.5f, 0.5f, Kind::Land, 0, 0},
      {"past +x", 0.6f, 0, Kind::Tilt, 0, -1},
      {"past -x", -0.6f, 0.2f, Kind::Tilt, 0, 1},
      {"past +z", 0.3f, 0.6f, Kind::Tilt, 1, 0},
      {"past -z", 0, -0.6f, Kind::Tilt, -1, 0},
      {"past +x nearly by the margin", 0.67f, 0, Kind::Tilt, 0, -1},
      {"past +x beyond the margin", 0.7f, 0, Kind::Drop, 0, 0},
      {"past -z beyond the margin", 0.1f, -0.7f, Kind::Drop, 0, 0},
      {"corner tie goes to the z edge", 0.6f, 0.6f, Kind::Tilt, 1, 0},
      {"corner tie on the -x -z side", -0.6f, -0.6f, Kind::Tilt, -1, 0},
      {"corner with more x overhang", 0.62f, 0.55f, Kind::Tilt, 0, -1},
      {"corner with more z overhang", -0.55f, 0.62f, Kind::Tilt, 1, 0},
      {"corner beyond the margin", 0.65f, 0.65f, Kind::Drop, 0, 0},
      {"far off", 3, 0, Kind::Drop, 0, 0},
  };
  for (const auto& c : cases) {
    const auto out = GJ_Jumper::Classify(c.dx, c.dz, 0.5f);
    EXPECT_EQ(out.kind, c.kind) << c.what;
    // Compared exactly, since the tilt is one of -1, 0 and 1 and is not computed from the offsets.
    EXPECT_EQ(out.tilt.x, c.tiltX) << c.what;
    EXPECT_EQ(out.tilt.z, c.tiltZ) << c.what;
    EXPECT_EQ(out.tilt.y, 0) << c.what;
  }
}

class GJ_JumperTest : public GripJumpWorld {};

TEST_F(GJ_JumperTest, TheFirstFallLandsOnTheCentreOfTheFirstBlockAndScoresTwo) {
  StartGame();
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_FLOAT_EQ(jumper->pos.y, 2);
  GJ_Cube* first = jumper->tgt_cube.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().Parent(), main->Cubes());
  EXPECT_EQ(CubeCount(), 1);
  // The game begins in the air, so the first landing needs no squeeze. That is why points are
  // scored while SportCount stays 0.
  ASSERT_TRUE(RunUntil([&] { return jumper->state == E_JumperState::stand; }, 2));
  EXPECT_EQ(Words(), std::vector<std::string>{"stand"});
  EXPECT_EQ(PW_Score::GameScore, 2);
  EXPECT_EQ(PW_Score::SportCount, 0);
  EXPECT_FLOAT_EQ(jumper->pos.y, jumper->h_cube);
  EXPECT_EQ(CubeCount(), 2) << "a landing places the next block";
  EXPECT_EQ(jumper->last_cube.Get(), first);
  // On landing the block just reached becomes last_cube and the newly placed one becomes the
  // target.
  EXPECT_NE(jumper->tgt_cube.Get(), first);
  EXPECT_EQ(audio.History().back().clip, "perfect");
}

TEST_F(GJ_JumperTest, ChargingSquashesTheJumperAndItsBlockAndSetsTheLaunchSpeed) {
  StartAndLand();
  GJ_Cube* under = jumper->last_cube.Get();
  ASSERT_NE(under, nullptr);
  for (float t : {0.f, 0.5f, 1.f, 3.f}) {
    jumper->SetHeight(t);
    // The squash factor is 1 without a charge, 0.7 after one second and 0.55 after three, and it
    // approaches 0.4 without reaching it. The launch speed has no such limit and grows by 4 for
    // each second.
    const float f = 0.6f / (t + 1) + 0.4f;
    EXPECT_FLOAT_EQ(jumper->jump_speed, 4 * t) << t;
    EXPECT_FLOAT_EQ(jumper->transform().localScale.y, f * 0.35f) << t;
    EXPECT_FLOAT_EQ(jumper->transform().Position().y, f * jumper->h_cube) << t;
    EXPECT_FLOAT_EQ(under->transform().localScale.y, f * 0.05f) << t;
    // Only the shown height sinks with the block. If the simulated position sank as well, the jump
    // would start too low.
    EXPECT_FLOAT_EQ(jumper->pos.y, jumper->h_cube) << "the simulated position stays";
  }
  jumper->Fly();
  EXPECT_FLOAT_EQ(jumper->transform().localScale.y, 0.35f);
  EXPECT_FLOAT_EQ(under->transform().localScale.y, 0.05f);
}

TEST_F(GJ_JumperTest, HoldingPastTheOverChargeTimeKeepsChargingWithoutALimit) {
  StartAndLand();
  auto* gjAudio = GJ_Audio::Instance(*scene);
  ASSERT_NE(gjAudio, nullptr);
  Key("W", true);
  // The two runs stop at 2.05 s and 2.15 s, one on each side of the change, so the looping sound
  // must begin between them.
  Run(2.05);
  EXPECT_EQ(jumper->state, E_JumperState::charge);
  EXPECT_FALSE(gjAudio->Effects()->IsPlaying());
  Run(0.1);
  EXPECT_EQ(jumper->state, E_JumperState::over_charge) << "after 2.1 s";
  EXPECT_TRUE(gjAudio->Effects()->IsPlaying());
  EXPECT_EQ(gjAudio->Effects()->clip, "scale_loop");
  EXPECT_TRUE(gjAudio->Effects()->loop);
  Run(2);
  EXPECT_EQ(jumper->state, E_JumperState::over_charge);
  // The held time keeps growing in the second state, 2.05 + 0.1 + 2 = 4.15 s, which gives a launch
  // speed of about 16.6.
  EXPECT_NEAR(jumper->force_time, 4.15, 0.02);
  EXPECT_NEAR(jumper->jump_speed, 4 * 4.15, 0.1) << "no cap on the charge";
  EXPECT_EQ(PW_Score::SportCount, 1) << "one squeeze, however long";
  Key("W", false);
  scene->Tick(0.01);
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_EQ(jumper->force_time, 0);
  EXPECT_FALSE(gjAudio->Effects()->IsPlaying()) << "the launch stops the effects player";
}

TEST_F(GJ_JumperTest, AChargeCountsWhenItStartsAndAHeldGripChargesAgainRightAfterLanding) {
  StartAndLand();
  PlaceTarget(1.4f, 0);
  SetReading(1, 1);
  scene->Tick(0.01);
  EXPECT_EQ(jumper->state, E_JumperState::charge);
  EXPECT_EQ(PW_Score::SportCount, 1) << "counted at the start of the charge, before any launch";
  EXPECT_EQ(audio.History().back().clip, "scale_intro");
  // With the first frame this makes 0.5 s of charge, good for about 1.43 units, so the jumper
  // comes down near the middle of a target 1.4 away.
  Run(0.49);
  SetReading(1, 0);
  scene->Tick(0.01);
  ASSERT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_EQ(PW_Score::SportCount, 1);
  // Squeezed again in the air and held: the level, not an edge, starts the next charge on landing.
  SetReading(2, 1);
  // The grip is squeezed while the jumper is in the air, where it starts nothing. Clearing the
  // list leaves only the words of the coming landing.
  heard.clear();
  ASSERT_TRUE(RunUntil([&] { return jumper->state != E_JumperState::flay; }, 2));
  EXPECT_EQ(Words(), std::vector<std::string>{"stand"});
  EXPECT_EQ(jumper->state, E_JumperState::charge) << "in the frame of the landing";
  EXPECT_EQ(PW_Score::SportCount, 2);
}

TEST_F(GJ_JumperTest, BothGripsAndWTogetherMakeOneCharge) {
  StartAndLand();
  SetReading(1, 1);
  SetReading(2, 3);
  Key("W", true);
  Run(0.3);
  EXPECT_EQ(jumper->state, E_JumperState::charge);
  EXPECT_EQ(PW_Score::SportCount, 1);
  // Time added separately for each of the three inputs would give about 0.9. The tolerance covers
  // one frame more or less.
  EXPECT_NEAR(jumper->force_time, 0.3, 0.011) << "the frame time is added once a frame";
  SetReading(1, 0);
  Run(0.1);
  EXPECT_EQ(jumper->state, E_JumperState::charge) << "still squeezed by the other grip and W";
  SetReading(2, 0);
  Key("W", false);
  scene->Tick(0.01);
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_EQ(PW_Score::SportCount, 1);
}

TEST_F(GJ_JumperTest, AStepperReadingIsNoSqueezeButWStillCharges) {
  StartAndLand();
  // Both slots hold readings above zero, which would be squeezes in grip mode. The mode of the
  // slot decides, not the number.
  ScriptSlot(1, "Stepper", 300);
  ScriptSlot(2, "Stepper", 1);
  Run(0.5);
  EXPECT_EQ(jumper->state, E_JumperState::stand);
  EXPECT_EQ(PW_Score::SportCount, 0);
  Key("W", true);
  Run(0.2);
  EXPECT_EQ(jumper->state, E_JumperState::charge);
  Key("W", false);
  scene->Tick(0.01);
  EXPECT_EQ(jumper->state, E_JumperState::flay);
}

struct RangeCase {
  double charge;
  float expected;  // about 2.857 x charge
};

// Rising at 7 against a pull of 19.6 takes 2 * 7 / 19.6 = 0.714 s to come back to the same height.
// The horizontal speed is 4 times the charge, so the range is 2.857 times the charge: 0.35 s gives
// 1 unit and 1.05 s gives 3. At 504 degrees a second the somersault makes one full turn in that
// time.
TEST_F(GJ_JumperTest, TheRangeGrowsWithTheChargeAndTheFlightTakesAFixedTime) {
  StartAndLand();
  for (const RangeCase c : {RangeCase{0.35, 1.0f}, RangeCase{1.05, 3.0f}, RangeCase{0.7, 2.0f}}) {
    SCOPED_TRACE(c.charge);
    PlaceTarget(c.expected, 0);
    const engine::Vec3 from = jumper->pos;
    HoldW(c.charge);
    EXPECT_NEAR(jumper->jump_speed, 4 * c.charge, 0.011);
    // The launch happens in the frame after W is let go, so the launch time and speeds can be read
    // only after this tick.
    scene->Tick(0.01);
    ASSERT_EQ(jumper->state, E_JumperState::flay);
    const double launched = scene->time().time;
    EXPECT_FLOAT_EQ(jumper->speed.y, 7);
    EXPECT_FLOAT_EQ(jumper->acc_y, -19.6f);
    EXPECT_FLOAT_EQ(jumper->angle_speed.z, -504) << "dx > dz: the somersault turns about z";
    heard.clear();
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }, 2));
    EXPECT_NEAR(heard[0].time - launched, 0.714, 0.03);
    // 4 x charge per second for 0.714 s, less what the fixed steps cut off the end of the arc.
    EXPECT_NEAR(jumper->pos.x - from.x, 2.857 * c.charge, 0.03 * 2.857 * c.charge + 0.01);
    // The shown position trails the simulated one by part of each step, so it gets a wider
    // tolerance than pos.
    EXPECT_NEAR(heard[0].shown.x - from.x, c.expected, 0.2) << "the shown position lags a little";
    EXPECT_NEAR(heard[0].shown.z - from.z, 0, 1e-4);
    ASSERT_EQ(heard[0].word, "stand");
    ASSERT_EQ(jumper->state, E_JumperState::stand);
  }
}

TEST_F(GJ_JumperTest, TheShownPositionFollowsBy30TimesTheStepOfTheWayEachStep) {
  for (float step : {0.02f, 0.01f, 0.05f}) {
    SCOPED_TRACE(step);
    scene->SetFixedDeltaTime(step);
    // Only the first round starts a game. The later ones jump on from wherever the last landing
    // left the jumper, with the new step length.
    if (!main) StartAndLand();
    PlaceTarget(1.5f, 0.5f);
    // A charge of 0.6 s reaches about 1.71 units and the target is about 1.58 away, so each flight
    // ends on the block.
    jumper->SetHeight(0.6f);
    jumper->Fly();
    // The shares are 0.6, 0.3 and, for the longest step, 1.5 cut to 1. There the shown position
    // meets the simulated one in each step; without the cut it would overshoot.
    const float k = std::min(1.f, step * 30);
    for (int i = 0; i < 10; ++i) {
      const engine::Vec3 shown = jumper->transform().Position();
      const int64_t steps = scene->time().fixedStepCount;
      scene->Tick(step);
      // The formula holds for one physics step. Two steps in a tick would apply the share twice
      // and the comparison would mean nothing.
      ASSERT_EQ(scene->time().fixedStepCount, steps + 1);
      const engine::Vec3 now = jumper->transform().Position();
      EXPECT_NEAR(now.x, shown.x + (jumper->pos.x - shown.x) * k, 1e-4);
      EXPECT_NEAR(now.y, shown.y + (jumper->pos.y - shown.y) * k, 1e-4);
      EXPECT_NEAR(now.z, shown.z + (jumper->pos.z - shown.z) * k, 1e-4);
    }
    ASSERT_TRUE(RunUntil([&] { return jumper->state == E_JumperState::stand; }, 2, step));
  }
}

TEST_F(GJ_JumperTest, ASomersaultAlongZTurnsAboutX) {
  StartAndLand();
  PlaceTarget(0, 2);
  HoldW(0.7);
  scene->Tick(0.01);
  EXPECT_FLOAT_EQ(jumper->angle_speed.x, 504);
  EXPECT_EQ(jumper->angle_speed.z, 0);
  // A charge of 0.7 s gives a speed of about 2.8, all of it along z.
  EXPECT_GT(jumper->speed.z, 2.7f);
  EXPECT_NEAR(jumper->speed.x, 0, 1e-4);
}

TEST_F(GJ_JumperTest, AShortJumpDownOnItsOwnBlockDropsForOnlyTheTargetIsTested) {
  StartAndLand();
  PlaceTarget(2.5f, 0);
  // The jump covers about 0.29 units, less than half a block, while the target is 2.5 away. The
  // jumper is therefore still above its old block when it comes down.
  HoldW(0.1);
  ASSERT_TRUE(RunUntil([&] { return !heard.empty() && heard.back().word != "stand"; }, 2));
  EXPECT_EQ(heard.back().word, "drop");
  EXPECT_LT(heard.back().shown.x - jumper->last_cube.Get()->transform().Position().x, 0.5f)
      << "it came down over the block it left";
  EXPECT_EQ(PW_Score::GameScore, 2) << "only the first landing scored";
  ASSERT_TRUE(RunUntil([&] { return heard.back().word == "fail"; }, 2));
  EXPECT_LT(jumper->pos.y, jumper->h_ground);
  // Speed and pull are both cleared at the ground, so the jumper does not go on falling while the
  // end of the game is pending.
  EXPECT_EQ(jumper->speed, (engine::Vec3{}));
  EXPECT_EQ(jumper->acc_y, 0);
}

TEST_F(GJ_JumperTest, LandingNearTheCentreScoresTwoOtherwiseOne) {
  struct Case {
    float dx, dz;
    int points;
    const char* clip;
  };
  StartAndLand();
  // The distance from the centre counts, not each axis alone. The offsets 0.08 and 0.08 are about
  // 0.113 away and score one point, although 0.07 on one axis still scores two.
  for (const Case c : {Case{0.05f, 0, 2, "perfect"}, Case{0, -0.07f, 2, "perfect"}, Case{0.1f, 0, 1, "success"},
                       Case{0.08f, 0.08f, 1, "success"}, Case{-0.3f, 0.4f, 1, "success"}}) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
    // At a whole-numbered place the offsets are exact, 0.1 included.
    Target().SetPos({0, 1, 4}, 1);
    const engine::Vec3 at = Target().transform().Position() + engine::Vec3{c.dx, 0, c.dz};
    jumper->transform().SetPosition({at.x, 0.6f, at.z});
    // Contact is reported by hand, so the state is set to flight first, as it would be at the end
    // of a real jump.
    jumper->state = E_JumperState::flay;
    // The score carries on from one case to the next, so each case looks at the difference.
    const int before = PW_Score::GameScore;
    jumper->OnColision();
    EXPECT_EQ(jumper->state, E_JumperState::stand);
    EXPECT_EQ(PW_Score::GameScore - before, c.points);
    EXPECT_EQ(audio.History().back().clip, c.clip);
  }
}

TEST_F(GJ_JumperTest, ATipOverAnEdgeTurnsAt350UntilPast120AndAHalfDegrees) {
  StartAndLand();
  const engine::Vec3 c = Target().transform().Position();
  // Both positions are set to the same place, just past the +x edge. If they differed, the shown
  // jumper would slide toward pos during the tip.
  jumper->transform().SetPosition({c.x + 0.6f, 0.6f, c.z});
  jumper->pos = {c.x + 0.6f, 0.6f, c.z};
  jumper->state = E_JumperState::flay;
  jumper->OnColision();
  EXPECT_EQ(jumper->state, E_JumperState::tilt);
  EXPECT_EQ(jumper->angle_speed, (engine::Vec3{0, 0, -350}));
  EXPECT_FLOAT_EQ(jumper->pos.y, jumper->h_cube);
  EXPECT_EQ(audio.History().back().clip, "combo1");
  heard.clear();
  ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }, 1));
  EXPECT_EQ(heard[0].word, "fail");
  EXPECT_GT(std::fabs(jumper->angle.z), 120.5f);
  // A step of 0.02 s turns the jumper by 7 degrees, so the angle can pass the limit by no more
  // than that, plus a little for rounding. Reaching it takes about 0.35 s, well inside the one
  // second allowed.
  EXPECT_LT(std::fabs(jumper->angle.z), 120.5f + 350 * 0.02f + 0.01f);
  EXPECT_EQ(jumper->angle_speed, (engine::Vec3{}));
}

TEST_F(GJ_JumperTest, AFlightToATargetStraightBelowStaysFinite) {
  StartAndLand();
  PlaceTarget(0, 0);
  // The target lies exactly below, so the horizontal direction has no length. Scaling it to length
  // one would divide by zero, and the bad numbers would spread into position and angle.
  jumper->pos = Target().transform().Position() + engine::Vec3{0, jumper->h_cube, 0};
  Press("B");
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_EQ(jumper->speed.x, 0);
  EXPECT_EQ(jumper->speed.z, 0);
  for (int i = 0; i < 100; ++i) {
    scene->Tick(0.01);
    ASSERT_TRUE(Finite(jumper->pos));
    ASSERT_TRUE(Finite(jumper->transform().Position()));
    ASSERT_TRUE(Finite(jumper->angle));
  }
  EXPECT_EQ(jumper->state, E_JumperState::stand) << "straight up and down onto the same spot";
}

TEST_F(GJ_JumperTest, KeyBBeforeTheFirstLandingFliesWithoutALastBlock) {
  StartGame();
  // No landing has happened yet, so there is no block to restore at launch. The jumper has to fly
  // all the same.
  ASSERT_FALSE(jumper->last_cube);
  GJ_Cube& first = Target();
  Press("B");
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_FLOAT_EQ(jumper->speed.y, 7);
  EXPECT_FLOAT_EQ(first.transform().localScale.y, 0.05f) << "the target is not restored as if it were the last";
  ASSERT_TRUE(RunUntil([&] { return jumper->state == E_JumperState::stand; }, 3));
}

TEST_F(GJ_JumperTest, KeyBWhileChargingGoesThroughTheLaunch) {
  StartAndLand();
  auto* gjAudio = GJ_Audio::Instance(*scene);
  Key("W", true);
  // After 2.3 s the launch speed is about 9.2 and the range about 6.6 units, more than twice the
  // largest distance at which a block is placed.
  Run(2.3);
  ASSERT_EQ(jumper->state, E_JumperState::over_charge);
  Press("B");
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_EQ(jumper->force_time, 0) << "the next charge starts from nothing";
  EXPECT_FALSE(gjAudio->Effects()->IsPlaying());
  EXPECT_FLOAT_EQ(jumper->transform().localScale.y, 0.35f);
  Key("W", false);
  // Far too long a jump: it falls, so no charge follows.
  ASSERT_TRUE(RunUntil([&] { return jumper->state != E_JumperState::flay; }, 2));
  EXPECT_EQ(jumper->state, E_JumperState::drop);
}

TEST_F(GJ_JumperTest, KeyCMakesATestJumpOnTheSpot) {
  StartAndLand();
  SetReading(1, 1);
  Run(0.3);
  ASSERT_EQ(jumper->state, E_JumperState::charge);
  Press("C");
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  // Rising at 5 against the pull of 19.6 gives a flight of about 0.51 s. A turn of 705.6 degrees a
  // second makes one full somersault in that time.
  EXPECT_FLOAT_EQ(jumper->speed.y, 5);
  EXPECT_FLOAT_EQ(jumper->acc_y, -19.6f);
  EXPECT_NEAR(jumper->angle_speed.x, -705.6f, 0.01f);
  EXPECT_EQ(jumper->force_time, 0) << "the cut charge is not carried into the next one";
  EXPECT_FLOAT_EQ(jumper->last_cube.Get()->transform().localScale.y, 0.05f);
  // The grip is opened in the air, so a squeeze still held cannot play a part in what follows the
  // flight.
  SetReading(1, 0);
  ASSERT_TRUE(RunUntil([&] { return jumper->state != E_JumperState::flay; }, 2));
  EXPECT_EQ(jumper->state, E_JumperState::drop) << "the spot is not on the target block";
}

}  // namespace
