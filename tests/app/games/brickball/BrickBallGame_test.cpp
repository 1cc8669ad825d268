#include <gtest/gtest.h>

#include <cstdio>

#include "app/device/BleMock.h"
#include "app/framework/score/BBUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/games/brickball/BrickBallWorld.h"
#include "engine/ui/Selectable.h"

namespace {

// Presses a button from a delayed call, which runs after every Update of the frame it is due in.
class LatePress : public engine::Component {};

class BrickBallGame : public BrickBallWorld {
 protected:
  engine::Button& EndButton() {
    return *main->gameObject().FindDeep("EndButton")->GetComponent<engine::Button>();
  }
  // The ball just past the bottom edge, falling: its next Update ends the game.
  void BallAboutToMiss() {
    ClearField();
    RemovePaddleCollider();
    // 0.05 beyond the limit and still moving down, so one tick is enough for the miss.
    PlaceBall(0, -Ball().y_max - 0.05f, {0, -3});
  }
  // Valid for the first game of a test only: the sums start at zero, so they equal the game's own
  // values if added once and are double if added twice.
  void ExpectOnePanelWithSumsOnce() {
    Run(0.1);
    EXPECT_EQ(Count<FB_GameEnd>(), 1u);
    EXPECT_EQ(Count<BB_GameMain>(), 0u);
    ASSERT_EQ(shell.reports.size(), 1u);
    // rfind with position 0 matches only at the start of the line.
    EXPECT_EQ(shell.reports[0].rfind("FB_GameEnd SportCount=", 0), 0u) << shell.reports[0];
    EXPECT_EQ(PW_Score::SportCount_sum, PW_Score::SportCount);
    EXPECT_EQ(PW_Score::GameScore_sum, PW_Score::GameScore);
    EXPECT_FLOAT_EQ(PW_Score::SportTime_sum, PW_Score::SportTime);
  }
};

TEST_F(BrickBallGame, IsBuiltOfItsNamedPiecesAndAsksForAHundredFramesASecond) {
  BB_GameMain& m = StartGame();
  EXPECT_EQ(scene->TargetFrameRate(), 100);
  EXPECT_TRUE(m.p_GameEnd);
  EXPECT_EQ(Ball().gameObject().Parent(), &m.gameObject()) << "the ball is a direct child of the main object";
  EXPECT_NE(FB_Audio::Instance(*scene), nullptr);
  auto* display = scene->FindObjectOfType<BBUI_GameRun>();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->gameObject().Parent()->Parent(), &m.gameObject()) << "two levels below the main object";
  EXPECT_EQ(PW_Score::gameType, "BrickBall");
}

TEST_F(BrickBallGame, AMissEndsTheGameIntoItsPanelWhichStartsItAgain) {
  StartGame();
  // Set by hand, as a score of 0 would hide a sum that was added twice or not at all.
  PW_Score::GameScore = 4;
  BallAboutToMiss();
  scene->Tick(0.01);
  ExpectOnePanelWithSumsOnce();
  EXPECT_EQ(PW_Score::GameScore_sum, 4);
  auto* panel = scene->FindObjectOfType<FB_GameEnd>();
  EXPECT_FLOAT_EQ(panel->GuardTime(), 3);
  // Called directly, so the restart needs no stepper movement.
  panel->OnStartGame();
  Run(0.1);
  EXPECT_EQ(Count<BB_GameMain>(), 1u);
  EXPECT_EQ(Count<BB_Brick>(), 121u) << "a fresh field";
  EXPECT_EQ(Count<FB_Audio>(), 1u) << "the new game's sound player gives way to the shared one";
  EXPECT_EQ(PW_Score::GameScore, 0);
  EXPECT_EQ(PW_Score::GameScore_sum, 4) << "the sums stay";
}

TEST_F(BrickBallGame, TheEndControlPressedBeforeTheBallsOwnEndInOneFrameGivesOnePanel) {
  StartGame();
  BallAboutToMiss();
  bool pressed = false;
  scene->AddFrameHook([&] {
    // The hook runs again on later ticks, when the game is gone and EndButton() would go through a
    // dead main. The flag limits it to the first frame.
    if (!pressed) EndButton().Click();
    pressed = true;
  });
  scene->Tick(0.01);
  ExpectOnePanelWithSumsOnce();
}

TEST_F(BrickBallGame, TheEndControlPressedAfterTheBallsOwnEndInOneFrameGivesOnePanel) {
  StartGame();
  BallAboutToMiss();
  // Looked up now, because by the time the delayed call runs the ball has already ended the game.
  engine::Button* button = &EndButton();
  auto& presser = scene->CreateObject("Presser").AddComponent<LatePress>();
  presser.Invoke([button] { button->Click(); }, 0);
  scene->Tick(0.01);
  ExpectOnePanelWithSumsOnce();
}

TEST_F(BrickBallGame, TheEndControlAloneEndsItOnce) {
  StartGame();
  EndButton().Click();
  // The second press arrives before any tick, while the button still exists.
  EndButton().Click();
  ExpectOnePanelWithSumsOnce();
}

TEST_F(BrickBallGame, NothingScoresAfterTheEndInTheSameFrame) {
  StartGame();
  ClearField();
  RemovePaddleCollider();
  engine::GameObject& brick = PlaceBrick(0, -2);
  // The gap to the brick is 0.03 and the tick would carry the ball 3 x 0.02 = 0.06, so it would
  // hit if the game were still running.
  PlaceBall(0, -2 - brick.transform().localScale.y / 2 - Ball().transform().localScale.y / 2 - 0.03f, {0, 3});
  EndButton().Click();
  scene->Tick(0.02);
  EXPECT_EQ(PW_Score::GameScore, 0);
  ExpectOnePanelWithSumsOnce();
}

class BrickBallOnTheSimulatedStepper : public BrickBallWorld {
 protected:
  // The device must be chosen before a test instantiates the game, as the connection is made on
  // the way in.
  void SetUp() override {
    BrickBallWorld::SetUp();
    settings.Set("device", "sim");
  }
};

TEST_F(BrickBallOnTheSimulatedStepper, APersonPlaysGameAfterGameWithMovesAndPoints) {
  settings.Set("simPattern", "person");
  settings.Set("simSeed", "1");
  engine::GameObject* boot = scene->Instantiate("BrickBall", screens);
  ASSERT_NE(boot, nullptr);
  EXPECT_NE(boot->GetComponent<SimConnectBootstrap>(), nullptr) << "slot 1 is connected first";
  Run(120);
  ASSERT_GE(shell.reports.size(), 2u) << "the stepper restarts the game from its panel";
  bool both = false;
  for (const auto& line : shell.reports) {
    int m = 0, s = 0;
    // The time is matched but not stored because of the asterisk, so a full match returns 2, not
    // 3.
    ASSERT_EQ(std::sscanf(line.c_str(), "FB_GameEnd SportCount=%d SportTime=%*f GameScore=%d", &m, &s), 2) << line;
    both = both || (m > 0 && s > 0);
  }
  EXPECT_TRUE(both) << "a panel line with both moves and points";
}

TEST_F(BrickBallOnTheSimulatedStepper, ThePointerMovesThePaddle) {
  settings.Set("simInput", "true");
  scene->Instantiate("BrickBall", screens);
  // The game appears only after the simulated device has connected; the loop gives up after 500
  // ticks, 5 seconds.
  for (int i = 0; i < 500 && !scene->FindObjectOfType<BB_GameMain>(); ++i) scene->Tick(0.01);
  // StartGame is bypassed here, so main is set by hand for the helpers that use it.
  main = scene->FindObjectOfType<BB_GameMain>();
  ASSERT_NE(main, nullptr);
  ClearField();
  Ball().enabled = false;
  scene->InjectPointer({engine::PointerEvent::Type::Move, 0.75f * scene->ScreenWidth(), 300, 0, 0});
  Run(2);
  // Three quarters across the screen is halfway from the centre to the right edge. Readings are
  // whole numbers, so up to 0.5 is lost to rounding.
  EXPECT_NEAR(Paddle().pos_last, 0.5f * HalfWidth(), 0.55f) << "uncalibrated, one world unit per reading";
  EXPECT_NEAR(Paddle().transform().Position().x, 0.8f * Paddle().pos_last, 1e-4f);
}

}  // namespace

#include "app/framework/score/PlayerRun.h"

namespace {

class BrickBallWithThePlayer : public BrickBallWorld, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    BrickBallWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(GetParam()));
  }
};

// A play ends when the ball gets past the paddle (or at the end control). Sent up at 3 a second (6 in the upper
// half) into a field of bricks, a ball kept in play breaks a brick at least every ten seconds.
TEST_P(BrickBallWithThePlayer, KeepsTheBallInPlayAndBreaksBricks) {
  scene->Instantiate("BrickBall", screens);
  PlayFor(*scene, 150, 140);
  const auto panels = PlayedPanels(shell.reports);
  ASSERT_FALSE(panels.empty());
  const PlayedPanel best = LongestPlay(panels);
  EXPECT_GE(best.seconds, 30);
  EXPECT_GE(best.score, static_cast<int>(best.seconds / 10));
  EXPECT_GT(best.moves, 0) << "following the ball moves the paddle across";
}

INSTANTIATE_TEST_SUITE_P(Seeds, BrickBallWithThePlayer, ::testing::ValuesIn(kPlayerSeeds));

}  // namespace
