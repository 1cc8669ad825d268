#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/device/BleMock.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/framework/PW_Calibration.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_PlaneStepper.h"
#include "app/games/planewar/PlaneWarWorld.h"

namespace {

class PlaneWarWithSimulatedStepper : public PlaneWarWorld {
 protected:
  void SetUp() override {
    PlaneWarWorld::SetUp();
    // Makes opening the game go through the simulated connection; tests add their own settings
    // before they call Open.
    settings.Set("device", "sim");
  }
};

TEST_F(PlaneWarWithSimulatedStepper, ConnectsSlotOneThenPlaysAGameSteeredByTheStepper) {
  engine::GameObject* boot = Open("PlaneWar");
  ASSERT_NE(boot, nullptr);
  EXPECT_NE(boot->GetComponent<SimConnectBootstrap>(), nullptr) << "slot 1 is not connected yet";
  EXPECT_EQ(boot->GetComponent<PW_GameMain>(), nullptr);
  PW_GameMain* main = nullptr;
  // Gives the connection at most 500 ticks of 0.01, which is five seconds, and stops at the first
  // tick that shows a game.
  for (int i = 0; i < 500 && !main; ++i) {
    scene->Tick(0.01);
    main = scene->FindObjectOfType<PW_GameMain>();
  }
  ASSERT_NE(main, nullptr) << "the game starts once the simulated device is connected";
  EXPECT_EQ(BleDeviceControll::GetInstance().decice_1.State, "Connected");
  EXPECT_EQ(BleDeviceControll::GetInstance().decice_1.dataMode.gameMode, "Stepper");
  EXPECT_NE(main->Controller()->GetComponent<PW_PlaneStepper>(), nullptr);
  EXPECT_EQ(Count<BleMock>(), 1u);
  ShieldPlane();
  std::set<int> readings;
  // The extremes start the wrong way round so that the first sample sets both.
  float minX = 1e9f, maxX = -1e9f;
  engine::WeakRef<PW_GameMain> game(main);
  // A thousand ticks are ten seconds, well inside the game. Plane() dereferences what it finds, so
  // it may be called only while a plane exists.
  for (int i = 0; i < 1000 && game; ++i) {
    scene->Tick(0.01);
    readings.insert(BleDeviceControll::GetInstance().decice_1.dataMode.gameData);
    const float x = Plane().transform().Position().x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_EQ(readings, (std::set<int>{0, 1})) << "the simulated stepper's readings";
  EXPECT_GT(maxX - minX, 0.5f) << "and they move the plane";
  // Together with the ten seconds above this passes the sixty-second end.
  Run(55);
  EXPECT_EQ(Count<PWUI_GameEnd>(), 1u);
  EXPECT_EQ(shell.reports.size(), 1u);
}

}  // namespace

namespace {

class PlaneWarWithThePointer : public PlaneWarWithSimulatedStepper {
 protected:
  // Returns null when no game appears within five seconds; callers assert on it before they use
  // the plane.
  PW_GameMain* StartConnected() {
    settings.Set("simInput", "true");
    Open("PlaneWar");
    PW_GameMain* main = nullptr;
    for (int i = 0; i < 500 && !main; ++i) {
      scene->Tick(0.01);
      main = scene->FindObjectOfType<PW_GameMain>();
    }
    if (main) ShieldPlane();
    return main;
  }
  // Points at `fraction` of the window's width and lets the smoothed plane settle there; the plane's own
  // factor keeps it inside the screen, so it is divided out to compare with the place pointed at.
  float PlaneTargetWhenPointingAt(float fraction) {
    scene->InjectPointer({engine::PointerEvent::Type::Move, fraction * scene->ScreenWidth(), 300, 0, 0});
    // Three places at three seconds each take nine seconds, so a sweep ends before the game does.
    Run(3);
    return Plane().transform().Position().x / Plane().pos_scare;
  }
};

TEST_F(PlaneWarWithThePointer, AnUncalibratedFirstPlayFollowsThePointerAcrossTheWholeWidth) {
  ASSERT_NE(StartConnected(), nullptr);
  // A fraction of the width maps to the world as (fraction * 2 - 1) * hw: 0.1 gives -0.8 hw, 0.5
  // the centre and 0.85 gives 0.7 hw.
  const float hw = HalfWidth();
  // Uncalibrated, a reading is a world position, so the pointer reaches one world unit at a time.
  for (float fraction : {0.1f, 0.5f, 0.85f})
    EXPECT_NEAR(PlaneTargetWhenPointingAt(fraction), (fraction * 2 - 1) * hw, 0.55f) << "pointing at " << fraction;
  EXPECT_GT(PW_Score::SportCount, 0) << "the sweeps count as movements";
}

TEST_F(PlaneWarWithThePointer, AStoredCalibrationIsFollowedToo) {
  // Readings of about 0 .. 360 span the screen, as a calibration of a real stepper might.
  ASSERT_TRUE((PW_Calibration{180, 0.05f}.Store(prefs)));
  // The calibration is stored before the game opens. A reading step is now worth 0.05 instead of a
  // whole unit, hence the tighter tolerance below.
  ASSERT_NE(StartConnected(), nullptr);
  const float hw = HalfWidth();
  for (float fraction : {0.2f, 0.5f, 0.75f})
    EXPECT_NEAR(PlaneTargetWhenPointingAt(fraction), (fraction * 2 - 1) * hw, 0.05f) << "pointing at " << fraction;
}

}  // namespace

namespace {

TEST_F(PlaneWarWithSimulatedStepper, APersonOnTheSimulatedStepperFliesFiresAndScores) {
  settings.Set("simPattern", "person");
  settings.Set("simSeed", "1");
  Open("PlaneWar");
  // Longer than the connection and one full game together, so at least one panel has reported. The
  // plane is unshielded, and a ram can end a game early and leave more reports.
  Run(70);
  // Each end-of-game panel reports its play; the person plays one game after another.
  ASSERT_FALSE(shell.reports.empty());
  int moves = 0, score = 0;
  for (const auto& line : shell.reports) {
    int m = 0, s = 0;
    // %*f reads the time without storing it, so a full match returns 2, not 3. Lines of another
    // form are skipped.
    if (std::sscanf(line.c_str(), "PWUI_GameEnd SportCount=%d SportTime=%*f GameScore=%d", &m, &s) == 2) {
      moves += m;
      score += s;
    }
  }
  EXPECT_GT(moves, 10);
  EXPECT_GT(score, 0);
  // The sums above could mix moves from one game with points from another, so this asks for a
  // single game with both.
  EXPECT_NE(std::find_if(shell.reports.begin(), shell.reports.end(),
                         [](const std::string& l) {
                           int m = 0, s = 0;
                           return std::sscanf(l.c_str(), "PWUI_GameEnd SportCount=%d SportTime=%*f GameScore=%d", &m,
                                              &s) == 2 &&
                                  m > 0 && s > 0;
                         }),
            shell.reports.end())
      << "one panel line with both moves and points";
}

}  // namespace

#include "app/framework/score/PlayerRun.h"

namespace {

class PlaneWarWithThePlayer : public PlaneWarWithSimulatedStepper, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    PlaneWarWithSimulatedStepper::SetUp();
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(GetParam()));
    settings.Set("pwSeed", std::to_string(GetParam()));
  }
};

// A play lasts until the 60 s clock or a ram. Enemies come at least every 4 s and fall for about 4 s, so a
// player who stands under them and dodges those about to ram plays at least half the clock and brings down at
// least one enemy in every ten seconds played.
TEST_P(PlaneWarWithThePlayer, PlaysToTheClockOrARamAndShootsEnemiesDown) {
  Open("PlaneWar");
  PlayFor(*scene, 150, 140);
  const auto panels = PlayedPanels(shell.reports);
  ASSERT_FALSE(panels.empty());
  for (const auto& p : panels) EXPECT_LE(p.seconds, 60.5) << "no play outlasts the clock";
  const PlayedPanel best = LongestPlay(panels);
  EXPECT_GE(best.seconds, 30);
  EXPECT_GE(best.score, static_cast<int>(best.seconds / 10));
  EXPECT_GT(best.moves, 0) << "steering side to side counts";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlaneWarWithThePlayer, ::testing::ValuesIn(kPlayerSeeds));

}  // namespace
