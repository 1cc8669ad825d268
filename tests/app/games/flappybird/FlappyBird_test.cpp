#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/framework/PW_Calibration.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "app/games/flappybird/FB_AddPipe.h"
#include "app/games/flappybird/FB_Base.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FB_BirdGrip.h"
#include "app/games/flappybird/FB_BirdStepper.h"
#include "app/games/flappybird/FB_GameMain.h"
#include "app/games/flappybird/FB_Pipe.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

namespace {

// Has no behaviour, so an object made from the UIG_ModeSlect template adds nothing to a test
// beyond being there.
class FlappyMenuStandIn : public engine::Component {};

class FlappyBirdWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    // The base set-up runs before anything here writes to the inherited settings and scene.
    ScoreTestWorld::SetUp();
    PW_Score::gameType = "FlappyBird";
    PW_Score::sportType = "HandGrip";
    settings.Set("fbSeed", "5");
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<FlappyMenuStandIn>(); });
    flappybird::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }
  // The reading is in place before the game exists, so a controller finds it from its first frame.
  // Stepper tests pass 180, the middle value their crossings are measured from.
  FB_GameMain& Start(const std::string& mode, int32_t reading = 0) {
    ScriptSlot(1, mode, reading);
    engine::GameObject* o = scene->Instantiate("FlappyBird", screens);
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<FB_GameMain>();
  }
  FB_Bird& Bird() { return *scene->FindObjectOfType<FB_Bird>(); }
  // Bars pass through the bird without a crash: for tests of what happens while the game runs.
  void ShieldBird() { Bird().gameObject().GetComponent<engine::BoxCollider2D>()->enabled = false; }
  // Keeps new pairs from appearing but leaves those already in the scene. The timer has to climb
  // above the interval, and at -1e9 neighbouring floats are 64 apart, so adding a frame of 0.01 s
  // does not move it at all.
  void StopBars(FB_GameMain& main) {
    main.gameObject().Find("Pipes")->GetComponent<FB_AddPipe>()->time = -1e9f;
  }
  // The full width in world units. A bird at pos_x 0.25 stands a quarter of the screen to the
  // right of the centre.
  float W() { return 2 * scene->MainCamera()->HalfWidth(); }
  float HalfHeight() { return scene->MainCamera()->HalfHeight(); }
  // Press and release fall in separate frames, so the press is seen before it is undone. A tap
  // therefore moves the game on by 0.02 s, which matters to a test that compares speeds or times.
  void Tap() {
    scene->InjectPointer({engine::PointerEvent::Type::Down, 640, 360, 0, 0});
    scene->Tick(0.01);
    scene->InjectPointer({engine::PointerEvent::Type::Up, 640, 360, 0, 0});
    scene->Tick(0.01);
  }
  // A still bar pair of the game's own template with its gap at mx (in W) and the pair's bars at the bird's height.
  FB_Pipe& PlacePair(FB_GameMain& main, float mx, float dx) {
    engine::GameObject* o = scene->Instantiate(main.gameObject().Find("Pipes")->GetComponent<FB_AddPipe>()->p_Pipe,
                                               main.gameObject().Find("Pipes"));
    auto* pipe = o->GetComponent<FB_Pipe>();
    pipe->SetPos(mx, dx);
    // With no speed the pair stays beside the bird for as long as a test needs it. The height goes
    // into both pipe_y and the transform, so the colliders stand at the bird's height before the
    // pair has had a step of its own.
    pipe->speed = 0;
    pipe->pipe_y = Bird().pos_y;
    o->transform().SetPosition({0, pipe->pipe_y, 0});
    return *pipe;
  }
  engine::GameObject* screens = nullptr;
};

TEST_F(FlappyBirdWorld, BirdStartsAtTheGroundSideScaledByTheScreenThenFallsFromTheCentre) {
  Start("HandGrip");
  FB_Bird& bird = Bird();
  EXPECT_FLOAT_EQ(bird.screenWidth, W());
  EXPECT_FLOAT_EQ(bird.transform().localScale.x, 0.25f * W());
  EXPECT_FLOAT_EQ(bird.pos_y, -0.5f * HalfHeight());
  EXPECT_NEAR(bird.transform().Position().x, 0.3625f * W(), 1e-4);
  scene->Tick(0.02);  // one physics step
  // The step gives a speed of 0.8 * 0.02 = 0.016 and a position of 0.016 * 0.02 = 0.00032. The
  // fall thus starts from pos_x 0 although the bird was shown at 0.3625 of the width before the
  // first step.
  EXPECT_FLOAT_EQ(bird.speed, 0.8f * 0.02f);
  EXPECT_FLOAT_EQ(bird.pos_x, 0.8f * 0.02f * 0.02f) << "the position moves with the new speed";
  EXPECT_NEAR(bird.transform().Position().x, bird.pos_x * W(), 1e-5);
}

TEST_F(FlappyBirdWorld, FlapSetsTheSpeedAndCountsOneMovement) {
  Start("HandGrip");
  FB_Bird& bird = Bird();
  // A flap replaces the speed instead of adding to it. Negative values point left, away from the
  // ground, and the pull of 0.8 brings the speed to -0.5 + 0.016 = -0.484 after one step.
  bird.BirdFly(bird.jump_speed, bird.acc);
  EXPECT_FLOAT_EQ(bird.speed, -0.5f);
  EXPECT_EQ(PW_Score::SportCount, 1);
  scene->Tick(0.02);
  EXPECT_FLOAT_EQ(bird.speed, -0.5f + 0.8f * 0.02f);
  EXPECT_LT(bird.pos_x, 0);
  EXPECT_EQ(audio.History().back().clip, "fb_swoosh");
}

TEST_F(FlappyBirdWorld, TurnFollowsTheSpeed) {
  EXPECT_FLOAT_EQ(FB_Bird::AngleFor(0), 90);
  // At speed -0.5 the arc tangent is about 0.464 radians, times 57 about 26.4, so the angle is
  // about 116.4 degrees. Flying away from the ground turns the bird above 90 and falling turns it
  // below.
  EXPECT_NEAR(FB_Bird::AngleFor(-0.5f), std::atan(0.5f) * 57 + 90, 1e-4);
  EXPECT_LT(FB_Bird::AngleFor(0.3f), 90);
}

TEST_F(FlappyBirdWorld, BirdRestsAtTheGroundWithoutCrashing) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  // Five seconds leave the bird lying on the ground for a while, so the checks cover resting there
  // and not just the moment of touching it.
  Run(5);
  EXPECT_FLOAT_EQ(Bird().pos_x, Bird().ground_x);
  EXPECT_FLOAT_EQ(Bird().speed, 0);
  EXPECT_FALSE(main.HasEnded());
  EXPECT_EQ(Count<FB_GameEnd>(), 0u);
}

TEST_F(FlappyBirdWorld, LeftScreenEdgeStopsTheBirdInsideTheScreen) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  // Each flap with its 0.1 s carries the bird about 0.045 of the width to the left, so forty would
  // take it some 1.8 widths away if nothing held it. The limit is asserted after each flap, not
  // only at the end.
  for (int i = 0; i < 40; ++i) {
    Bird().BirdFly(-0.5f, 0.8f);
    Run(0.1);
    ASSERT_GE(Bird().pos_x, FB_Bird::kLeftLimit);
  }
  EXPECT_NEAR(Bird().pos_x, FB_Bird::kLeftLimit, 0.01f) << "held at the edge, the pull only just moving it off";
  // pos_x describes a single point of the bird, so the collider's left side is checked as well.
  // Half the width is the screen edge, because the camera looks at x = 0.
  const float left = Bird().gameObject().GetComponent<engine::BoxCollider2D>()->WorldBounds().min.x;
  EXPECT_GE(left, -W() / 2 - 1e-4f) << "the whole bird stays on the screen";
  EXPECT_FALSE(main.HasEnded());
}

TEST_F(FlappyBirdWorld, FirstBarPairInTheFirstFrameThenEachTimeMoreThanTwoAndAHalfSecondsGathered) {
  FB_GameMain& main = Start("HandGrip");
  ShieldBird();
  // The rule on the same float arithmetic: the frame counts it gives, not a rounded 250.
  float t = 10;
  std::vector<int> expected, seen;
  size_t last = 0;
  // The timer starts at 10, above the interval, which is why the first frame already places a
  // pair. After the reset to 0 it takes about 250 frames to pass 2.5 again, so 700 frames hold
  // three pairs.
  for (int frame = 1; frame <= 700; ++frame) {
    t += 0.01f;
    if (t > FB_AddPipe::kInterval) {
      t = 0;
      expected.push_back(frame);
    }
    scene->Tick(0.01);
    const size_t now = Count<FB_Pipe>();
    // Only a rise is recorded. A pair that leaves at the bottom lowers the count, and that must
    // not look like a new pair.
    if (now > last) seen.push_back(frame);
    last = now;
  }
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(expected[0], 1);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(main.HasEnded());
}

TEST_F(FlappyBirdWorld, BarsInnerEndsBorderTheGap) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  // mx is the middle of the gap and dx its width. For -0.33 and 0.3 the gap runs from -0.48 to
  // -0.18 of the screen width, close to the left edge but still inside it.
  const struct {
    float mx, dx;
  } cases[] = {{-0.33f, 0.3f}, {0.17f, 0.35f}, {0, 0.32f}, {-0.1f, 0.3f}};
  for (const auto& c : cases) {
    FB_Pipe& pair = PlacePair(main, c.mx, c.dx);
    // The collider on the pair's own object is the gap itself. The bars are the separate objects
    // pipe1 on the right and pipe2 on the left, each with its own collider.
    const auto gap = pair.gameObject().GetComponent<engine::BoxCollider2D>()->WorldBounds();
    const auto right = pair.pipe1->GetComponent<engine::BoxCollider2D>()->WorldBounds();
    const auto left = pair.pipe2->GetComponent<engine::BoxCollider2D>()->WorldBounds();
    EXPECT_NEAR(gap.max.x - gap.min.x, c.dx * W(), 1e-3) << c.mx;
    EXPECT_NEAR((gap.max.x + gap.min.x) / 2, c.mx * W(), 1e-3) << c.mx;
    EXPECT_NEAR(right.min.x, gap.max.x, 1e-3) << "pipe1's inner end, mx " << c.mx;
    EXPECT_NEAR(left.max.x, gap.min.x, 1e-3) << "pipe2's inner end, mx " << c.mx;
    EXPECT_GT(right.max.x, W() / 2) << "the bars reach past the screen's edges";
    EXPECT_LT(left.min.x, -W() / 2);
    // Each pair goes before the next is placed. The four ticks add up to 0.04 s, far less than the
    // half second between a crash and the end, so main stays valid even if a bar touches the bird.
    pair.gameObject().Destroy();
    scene->Tick(0.01);
  }
}

TEST_F(FlappyBirdWorld, BarPairFallsFromAboveAndGoesAwayBelow) {
  FB_GameMain& main = Start("HandGrip");
  ShieldBird();
  scene->Tick(0.01);
  FB_Pipe* pair = scene->FindObjectOfType<FB_Pipe>();
  ASSERT_NE(pair, nullptr);
  // Comes after the first tick because that tick has to place the one pair under test. Stopping
  // earlier would leave nothing to find.
  StopBars(main);
  EXPECT_FLOAT_EQ(pair->start_y, 1.2f * HalfHeight());
  // The pair destroys itself during the test, and a plain pointer could not tell. The weak
  // reference turns false then, and pair must not be used after that.
  engine::WeakRef<FB_Pipe> ref(pair);
  Run(1);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(pair->pipe_y, pair->start_y - 1.5f * 1.0f, 0.05f);
  // At 1.5 units a second this covers twice start_y. With the 1.5 units of the first second, the
  // pair would end 1.5 units below -start_y, well past the bottom edge at -HalfHeight.
  Run(2 * pair->start_y / 1.5f);
  EXPECT_FALSE(ref) << "destroyed once below the bottom edge";
}

TEST_F(FlappyBirdWorld, FlyingThroughTheGapScoresAndDoesNotEnd) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  Run(0.1);
  const float birdX = Bird().pos_x;
  PlacePair(main, birdX, 0.33f);
  // Without pull or speed the bird stays in the middle of the gap. Otherwise it would drift into
  // pipe1 during the second that follows and the game would end.
  Bird().acc = 0;
  Bird().speed = 0;
  Run(0.1);
  EXPECT_EQ(PW_Score::GameScore, 1) << "the pair's own object is named \"Pipe\"";
  Run(1);
  EXPECT_FALSE(main.HasEnded());
  EXPECT_EQ(audio.History().back().clip, "fb_point");
}

TEST_F(FlappyBirdWorld, BarsNamedInLowerCaseCrashAndTheEndComesHalfASecondLater) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  Run(0.1);
  // The gap far right: the bird sits under pipe2 ("pipe2" holds no "Pipe", case-sensitive).
  PlacePair(main, Bird().pos_x + 0.3f, 0.3f);
  // The gap begins 0.3 - 0.15 = 0.15 of the width to the right of the bird's centre, so pipe2
  // covers the bird. A single physics step is enough for the contact.
  Run(0.02);
  EXPECT_EQ(PW_Score::GameScore, 0);
  EXPECT_TRUE(main.HasEnded());
  EXPECT_EQ(audio.History().back().clip, "fb_hit");
  Run(0.4);
  EXPECT_EQ(Count<FB_GameEnd>(), 0u) << "not before half a second";
  const int before = PW_Score::SportCount;
  Bird().BirdFly(-0.5f, 0.8f);
  EXPECT_EQ(PW_Score::SportCount, before + 1) << "the bird stays controllable meanwhile";
  // With the 0.4 s before, 0.52 s have passed since the crash was seen, just over the half second.
  // The game object is gone afterwards, so main may no longer be used.
  Run(0.12);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(Count<FB_GameMain>(), 0u);
}

TEST_F(FlappyBirdWorld, SeveralCrashesEndTheGameOnce) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  Run(0.1);
  // A bar and the ground in the same step, then more bars while the end is pending.
  Bird().pos_x = Bird().ground_x;
  Bird().gameObject().GetComponent<engine::BoxCollider2D>()->SetSize({0.4f, FB_Bird::kBodySize});
  // This gap runs from -0.35 to -0.05 of the width, and pipe1 covers everything to its right, the
  // bird at the ground included. The two later pairs reach even further left, so they hit it too,
  // and both come within the half second of waiting.
  PlacePair(main, -0.2f, 0.3f);
  Run(0.02);
  PlacePair(main, -0.25f, 0.3f);
  Run(0.2);
  PlacePair(main, -0.3f, 0.3f);
  // Long enough for a second or third end to show up, had each crash started a wait of its own.
  Run(2);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0].rfind("FB_GameEnd ", 0), 0u) << shell.reports[0];
  EXPECT_EQ(PW_Score::SportCount_sum, PW_Score::SportCount) << "the play added to the sums once";
}

TEST_F(FlappyBirdWorld, TapFlapsInEveryDeviceMode) {
  for (const char* mode : {"HandGrip", "Stepper", ""}) {
    // The counters outlive a game, so without clearing them the second mode would report two
    // movements instead of one.
    PW_Score::InitAll();
    FB_GameMain& main = Start(mode, 180);
    StopBars(main);
    Tap();
    EXPECT_EQ(PW_Score::SportCount, 1) << mode;
    EXPECT_LT(Bird().speed, 0) << mode;
    main.gameObject().Destroy();
    // The destroyed game has to leave the scene before the next Start, because Bird() returns
    // whichever bird the scene finds.
    scene->Tick(0.01);
  }
}

TEST_F(FlappyBirdWorld, GripControllerForHandGripAndStepperControllerForStepper) {
  FB_GameMain& grip = Start("HandGrip");
  EXPECT_NE(grip.Controller()->GetComponent<FB_BirdGrip>(), nullptr);
  EXPECT_NE(grip.Controller()->Find("Bird"), nullptr);
  grip.gameObject().Destroy();
  scene->Tick(0.01);
  // The controller is chosen when the game is created, so the other mode is tested with a new game
  // and not by changing the slot of a running one.
  FB_GameMain& stepper = Start("Stepper", 180);
  EXPECT_NE(stepper.Controller()->GetComponent<FB_BirdStepper>(), nullptr);
}

TEST_F(FlappyBirdWorld, EachFreshSqueezeOfEitherGripFlapsAndTwoInOneFrameAreTwoFlaps) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  ScriptSlot(2, "HandGrip", 0);
  // One frame with both grips open comes first, so that both readings then rise from 0 and count
  // as fresh squeezes.
  scene->Tick(0.01);
  SetReading(1, 1);
  SetReading(2, 1);
  scene->Tick(0.01);
  EXPECT_EQ(PW_Score::SportCount, 2) << "both squeezes count";
  // Two flaps that added up would give about -1. The tolerance of 0.02 leaves room for one physics
  // step of pull, which is 0.016.
  EXPECT_NEAR(Bird().speed, -0.5f, 0.02f) << "the second only overrides the first's speed";
  Run(0.5);
  EXPECT_EQ(PW_Score::SportCount, 2) << "holding does not repeat";
  // Opening the grip for a frame makes the next squeeze a new rise from 0, even though the other
  // grip is still held.
  SetReading(1, 0);
  scene->Tick(0.01);
  SetReading(1, 1);
  scene->Tick(0.01);
  EXPECT_EQ(PW_Score::SportCount, 3);
}

TEST_F(FlappyBirdWorld, StepperFlapsOnAlternateCrossingsOfTwoAroundOneEighty) {
  // A stored calibration plays no part: the reading minus 180 is used as it is.
  PW_Calibration{100, 3}.Store(prefs);
  // The reading must reach 182 to flap, then 178, then 182 again, and the first flap has to come
  // from the upper side. In 180, 178, 182, 178, 182 the first 178 does nothing and the other three
  // flap. Readings one off the middle never count, and 182, 183, 180, 182 flaps once because the
  // lower side was not reached in between.
  const struct {
    std::vector<int32_t> readings;
    int flaps;
  } cases[] = {
      {{180, 182, 180, 178}, 2},
      {{180, 182, 183, 180, 182}, 1},
      {{179, 181, 180, 179, 181}, 0},
      {{180, 178, 182, 178, 182}, 3},
      {{180, 178, 176}, 0},
  };
  for (const auto& c : cases) {
    PW_Score::InitAll();
    FB_GameMain& main = Start("Stepper", 180);
    StopBars(main);
    ShieldBird();
    for (int32_t r : c.readings) {
      SetReading(1, r);
      scene->Tick(0.01);
    }
    EXPECT_EQ(PW_Score::SportCount, c.flaps) << "readings starting " << c.readings[1];
    main.gameObject().Destroy();
    scene->Tick(0.01);
  }
}

TEST_F(FlappyBirdWorld, ExerciseTimeRunsOnceWhileTheGameRuns) {
  FB_GameMain& main = Start("HandGrip");
  StopBars(main);
  Run(2);
  // A second clock adding to the same total would give about 4.
  EXPECT_NEAR(PW_Score::SportTime, 2.0f, 0.02f);
}

TEST_F(FlappyBirdWorld, PanelKeepsAThreeSecondGuardThenASqueezeStartsFlappyBirdAgain) {
  FB_GameMain& main = Start("HandGrip");
  main.GamenEnd();
  scene->Tick(0.01);
  auto* panel = scene->FindObjectOfType<FB_GameEnd>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->GuardTime(), 3);
  // The squeeze comes about 2.8 s after the panel appears, inside the three seconds. The grip is
  // then opened before the guard runs out, so the later squeeze is a fresh one and not the old one
  // still held.
  Run(2.8);
  SetReading(1, 1);
  scene->Tick(0.01);
  SetReading(1, 0);
  Run(0.3);
  EXPECT_EQ(Count<FB_GameMain>(), 0u) << "a squeeze within the guard time does nothing";
  SetReading(1, 1);
  Run(0.02);
  EXPECT_EQ(Count<FB_GameMain>(), 1u);
  EXPECT_EQ(Count<FB_GameEnd>(), 0u);
}

TEST_F(FlappyBirdWorld, GroundStripScrollsAndJumpsBackEveryThreeUnits) {
  Start("HandGrip");
  auto* base = scene->FindObjectOfType<FB_Base>();
  ASSERT_NE(base, nullptr);
  EXPECT_NEAR(base->pos_x, 0.45f * W(), 1e-4);
  // Keeping the lowest value shows that the strip travels nearly the full three units before it
  // jumps back. The range checks alone would also pass for a strip that stands still.
  float lowest = 0;
  for (int i = 0; i < 500; ++i) {
    scene->Tick(0.01);
    lowest = std::min(lowest, base->pos_y);
    ASSERT_GE(base->pos_y, -3.f);
    ASSERT_LE(base->pos_y, 0.f);
  }
  EXPECT_LT(lowest, -2.9f);
}

}  // namespace

namespace {

// The grip is a simulated device driven by the pointer, so a single click can reach the game both
// as a squeeze and as a tap.
class FlappyBirdWithSimulatedGrip : public FlappyBirdWorld {
 protected:
  void SetUp() override {
    FlappyBirdWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "grip");
    settings.Set("simInput", "true");
  }
};

TEST_F(FlappyBirdWithSimulatedGrip, AClickIsOneFlapWhenThePointerSqueezesTheSimulatedGrip) {
  // Start is not used here, since it would script slot 1, and the slot has to be filled by the
  // simulated device.
  scene->Instantiate("FlappyBird", screens);
  FB_GameMain* main = nullptr;
  // The game may take some frames to appear with this device, so the loop waits up to five seconds
  // for it.
  for (int i = 0; i < 500 && !main; ++i) {
    scene->Tick(0.01);
    main = scene->FindObjectOfType<FB_GameMain>();
  }
  ASSERT_NE(main, nullptr);
  StopBars(*main);
  ShieldBird();
  // The simulated grip squeezes by itself until the user takes over; the first press hands it to the pointer.
  scene->InjectPointer({engine::PointerEvent::Type::Down, 640, 360, 0, 0});
  Run(0.3);
  scene->InjectPointer({engine::PointerEvent::Type::Up, 640, 360, 0, 0});
  Run(0.5);
  // Taken only after the first click, since flaps from the grip squeezing by itself would
  // otherwise be counted too.
  const int before = PW_Score::SportCount;
  scene->InjectPointer({engine::PointerEvent::Type::Down, 640, 360, 0, 0});
  Run(0.3);
  scene->InjectPointer({engine::PointerEvent::Type::Up, 640, 360, 0, 0});
  Run(0.5);
  EXPECT_EQ(PW_Score::SportCount, before + 1) << "the squeeze flaps; the same click is no second tap";
}

}  // namespace

namespace {

class FlappyBirdWithSimulatedStepper : public FlappyBirdWorld,
                                       public ::testing::WithParamInterface<bool /*calibrated*/> {
 protected:
  void SetUp() override {
    FlappyBirdWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "stepper");
    settings.Set("simPattern", "person");
    settings.Set("simSeed", "4");
    // A calibration for the other stepper games must not pull the readings away from Flappy Bird's centre.
    if (GetParam()) PW_Calibration{-40, 0.2f}.Store(prefs);
  }
};

TEST_P(FlappyBirdWithSimulatedStepper, APersonSteppingSideToSideFlaps) {
  scene->Instantiate("FlappyBird", screens);
  FB_GameMain* main = nullptr;
  for (int i = 0; i < 500 && !main; ++i) {
    scene->Tick(0.01);
    main = scene->FindObjectOfType<FB_GameMain>();
  }
  ASSERT_NE(main, nullptr);
  StopBars(*main);
  ShieldBird();
  Run(20);
  // A person swings about once a second each way: tens of steps in 20 s, each one a flap.
  EXPECT_GT(PW_Score::SportCount, 15);
}

INSTANTIATE_TEST_SUITE_P(CalibratedOrNot, FlappyBirdWithSimulatedStepper, ::testing::Bool());

}  // namespace

#include "app/framework/score/PlayerRun.h"

namespace {

class FlappyBirdWithThePlayer : public FlappyBirdWorld,
                                public ::testing::WithParamInterface<std::tuple<const char*, unsigned>> {
 protected:
  void SetUp() override {
    FlappyBirdWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", std::get<0>(GetParam()));
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(std::get<1>(GetParam())));
    settings.Set("fbSeed", std::to_string(std::get<1>(GetParam())));
  }
};

// Flappy Bird has no clock and no end control: a play ends when the player's errors crash the bird. Pairs drop
// every 2.5 s and the first reaches the bird some 6 s in, so a play that ends by a crash passed every pair
// before it: its score follows from its length.
TEST_P(FlappyBirdWithThePlayer, PlaysUntilACrashPassingEveryPairBeforeIt) {
  scene->Instantiate("FlappyBird", screens);
  PlayFor(*scene, 150, 140);
  const auto panels = PlayedPanels(shell.reports);
  ASSERT_FALSE(panels.empty()) << "the player's errors end a play within 150 s";
  const PlayedPanel best = LongestPlay(panels);
  EXPECT_GE(best.seconds, 30);
  EXPECT_GE(best.score, static_cast<int>((best.seconds - 6) / FB_AddPipe::kInterval) - 1);
  EXPECT_GE(best.moves, best.score) << "at least a flap for every pair passed";
}

INSTANTIATE_TEST_SUITE_P(GripAndStepper, FlappyBirdWithThePlayer,
                         ::testing::Combine(::testing::Values("grip", "stepper"), ::testing::ValuesIn(kPlayerSeeds)));

}  // namespace
