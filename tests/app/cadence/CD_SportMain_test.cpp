#include "app/cadence/CD_ParamSet.h"
#include "app/cadence/CD_RideMain.h"
#include "app/cadence/CD_RunMain.h"
#include "app/cadence/CadenceWorld.h"
#include "engine/ui/Selectable.h"

namespace {

class CadenceRun : public CadenceWorld {
 protected:
  CD_RunMain& OpenRun() {
    run = Open("CD_RunMain");
    EXPECT_NE(run, nullptr);
    return *run->GetComponent<CD_RunMain>();
  }
  CD_RideMain& OpenRide() {
    run = Open("CD_RideMain");
    EXPECT_NE(run, nullptr);
    return *run->GetComponent<CD_RideMain>();
  }
  std::string Shown(const char* label) { return TextOf(*run, label); }
  engine::GameObject* run = nullptr;
};

TEST_F(CadenceRun, StepCounterChangesCountOneStepEachAndTheStartNeverShowsMinusOne) {
  Connect();
  CD_RunMain& main = OpenRun();
  Tick();
  // The count starts at -1 but the user sees 0 steps and 0 km, never "-1" or "-0.001".
  EXPECT_EQ(main.run_count, -1);
  EXPECT_EQ(Shown("RunScore"), "0");
  EXPECT_EQ(Shown("RunLength"), "0.000");
  const struct {
    int counter;
    int32_t count;
  } steps[] = {
      {5, 0},    // the first change brings the count in step with the device
      {6, 1},    {7, 2},
      {10, 3},   // a jump of three is one step
      {10, 3},   // no change, no step
      {9, 4},    // backwards is a change too
      {255, 5},  {0, 6},  // the byte wraps: one step, never negative
  };
  for (auto& s : steps) {
    NotifySteps(s.counter);
    Tick();
    EXPECT_EQ(main.run_count, s.count) << s.counter;
    EXPECT_EQ(Shown("RunScore"), std::to_string(s.count));
  }
  EXPECT_EQ(Shown("RunLength"), "0.005");  // 6 x 0.8 m = 4.8 m
}

TEST_F(CadenceRun, StaleCounterFromAnEarlierScreenShowsZeroOnTheFirstFrame) {
  Connect();
  NotifySteps(42);
  CD_RunMain& main = OpenRun();
  Tick();
  EXPECT_EQ(main.run_count, 0);
  EXPECT_EQ(Shown("RunScore"), "0");
}

TEST_F(CadenceRun, ThousandTwoHundredFiftyStepsAreOneKilometre) {
  Connect();
  CD_RunMain& main = OpenRun();
  Tick();
  for (int i = 1; i <= 1251; ++i) {
    NotifySteps(i);
    Tick();
  }
  EXPECT_EQ(main.run_count, 1250);
  EXPECT_EQ(Shown("RunLength"), "1.000");
}

TEST_F(CadenceRun, CrankAngleWrapsCountRevolutions) {
  Connect("Keyboard_Ride");
  CD_RideMain& main = OpenRide();
  Tick();
  const struct {
    float angle;
    int32_t count;
  } rows[] = {
      {6.2f, 0},  // first reading: taken as angle_last, counts nothing although above pi
      {0.1f, 1},  // dropping back: one revolution
      {3.1f, 1},  // +3.0: nothing
      {0.1f, 1},  // -3.0: nothing
      {6.2f, 0},  // rising past pi the other way: minus one
      {0.1f, 1},  {6.2f, 0},  {6.2f, 0},
  };
  for (auto& r : rows) {
    NotifyAngle(r.angle);
    Tick();
    EXPECT_EQ(main.ride_count, r.count) << r.angle;
  }
  // Pedalling forward: the angle climbs in small steps and wraps to near 0 once a revolution.
  for (int i = 0; i < 3; ++i)
    for (float a : {0.1f, 2.1f, 4.1f, 6.1f}) {
      NotifyAngle(a);
      Tick();
    }
  EXPECT_EQ(main.ride_count, 3);
  EXPECT_EQ(Shown("RunScore"), "3");
  EXPECT_EQ(Shown("RunLength"), "0.013");
}

TEST_F(CadenceRun, RideWithNoReadingYetWaitsForTheFirstOne) {
  Connect("Keyboard_Ride");
  CD_RideMain& main = OpenRide();
  Run(0.5);
  EXPECT_FALSE(main.primed);
  NotifyAngle(4.0f);  // above pi: compared with 0 it would count minus one
  Tick();
  EXPECT_TRUE(main.primed);
  EXPECT_EQ(main.ride_count, 0);
}

TEST_F(CadenceRun, PedallingBackwardsAtTheStartNeverShowsANegativeCount) {
  Connect("Keyboard_Ride");
  CD_RideMain& main = OpenRide();
  NotifyAngle(0.1f);
  Tick();
  NotifyAngle(6.2f);
  Tick();
  EXPECT_EQ(main.ride_count, -1);
  EXPECT_EQ(Shown("RunScore"), "0");
  EXPECT_EQ(Shown("RunLength"), "0.000");
}

TEST_F(CadenceRun, ClockStopsTwentySecondsAfterTheLastStepAndRestartsWithTheNext) {
  Connect();
  CD_RunMain& main = OpenRun();
  Run(30);
  EXPECT_NEAR(main.run_time, 20, 0.02);
  EXPECT_EQ(Shown("RunTime"), main.run_time >= 20 ? "00:00:20" : "00:00:19");
  NotifySteps(1);  // the step at 30 s starts the clock again
  Run(5);
  EXPECT_NEAR(main.run_time, 25, 0.03);
  Run(30);
  EXPECT_NEAR(main.run_time, 40, 0.05);
}

TEST_F(CadenceRun, StoredScoreIsLeftOnTheDeviceUntilItWasReadAndDealtWith) {
  Connect();
  Writes();
  CD_RunMain& first = OpenRun();
  EXPECT_FALSE(first.ClearedStoredScore());
  EXPECT_FALSE(Has(Writes(), "42,0,0,0,0,0,0,0,0"));
  run->Destroy();
  Tick();

  CD_ScoreLedger::MarkSettled("Jump", Slot1().Address());
  CD_RunMain& second = OpenRun();
  EXPECT_TRUE(second.ClearedStoredScore());
  EXPECT_TRUE(Has(Writes(), "42,0,0,0,0,0,0,0,0"));
  // The run now under way is a new score nobody has read.
  EXPECT_FALSE(CD_ScoreLedger::IsSettled("Jump", Slot1().Address()));

  // The ride score is its own: a settled run score does not clear it.
  run->Destroy();
  Tick();
  CD_ScoreLedger::MarkSettled("Jump", Slot1().Address());
  OpenRide();
  EXPECT_FALSE(Has(Writes(), "39,0,0,0,0,0,0,0,0"));
  run->Destroy();
  Tick();
  CD_ScoreLedger::MarkSettled("Ride", Slot1().Address());
  OpenRide();
  EXPECT_TRUE(Has(Writes(), "39,0,0,0,0,0,0,0,0"));
}

TEST_F(CadenceRun, ExitSwitchesToTheModeSelectorOnce) {
  Connect();
  CD_RunMain& main = OpenRun();
  Tick();
  auto* exit = run->FindDeep("ExitButton")->GetComponent<engine::Button>();
  ASSERT_TRUE(exit->Click());
  EXPECT_FALSE(exit->interactable);
  main.OnEndGame();
  Tick();
  EXPECT_EQ(Count<ModeSlectStandIn>(), 1u);
  EXPECT_EQ(Count<CD_RunMain>(), 0u);
  EXPECT_TRUE(log.Contains("CD_RunMain exit"));
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "CD_RunMain steps=0 time=00:00:00 distance=0.000 km");
}

TEST_F(CadenceRun, ParameterButtonOpensOnePanelOverTheCanvasAskingForTheScreensSet) {
  for (const char* screen : {"CD_RunMain", "CD_RideMain"}) {
    Connect();
    run = Open(screen);
    Writes();
    auto* main = run->GetComponent<CD_SportMain>();
    CD_ParamSet* panel = main->OnSetParam();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->gameObject().Parent(), run->Find("Canvas"));
    const bool isRun = std::string(screen) == "CD_RunMain";
    EXPECT_EQ(panel->Mode, isRun ? "Run" : "Rider");
    auto writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], isRun ? "24,40" : "24,35");
    // A second press brings the same panel, not another one over it.
    EXPECT_EQ(main->OnSetParam(), panel);
    EXPECT_EQ(Count<CD_ParamSet>(), 1u);
    run->Destroy();
    Tick();
  }
}

}  // namespace
