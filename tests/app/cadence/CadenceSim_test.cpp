// A whole run on the simulated cadence device: the menu reads the stored score, the run screen clears it and
// counts the device's steps, and back on the menu the new stored score is offered and uploaded once.
#include <nlohmann/json.hpp>

#include "app/cadence/CD_ReadScore.h"
#include "app/device/BleMock.h"
#include "app/cadence/CD_RideMain.h"
#include "app/cadence/CD_RunMain.h"
#include "app/cadence/CD_SaveScore.h"
#include "app/cadence/CD_SportMain.h"
#include "app/cadence/CD_Text.h"
#include "app/cadence/CadenceWorld.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/menus/UIG_Cadence.h"

namespace {

class CadenceWithSimulatedDevice : public CadenceWorld {
 protected:
  void SetUp() override {
    CadenceWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "run");
    settings.Set("simPattern", "fixed");
  }
  template <class T>
  T* TickUntil(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.01); ++i) {
      if (T* t = scene->FindObjectOfType<T>(); t && !t->IsDestroying()) return t;
      Tick();
    }
    return scene->FindObjectOfType<T>();
  }
};

TEST_F(CadenceWithSimulatedDevice, RunIsCountedStoredOfferedAndUploadedOnce) {
  // The simulated device connects first, as the start screen of a directly opened game does.
  SimConnectBootstrap::Build(screens->AddChild("Start"), "UIG_Cadence");
  UIG_Cadence* menu = TickUntil<UIG_Cadence>(10);
  ASSERT_NE(menu, nullptr) << "the menu opens once the simulated device is connected";
  CD_ReadScore* reader = scene->FindObjectOfType<CD_ReadScore>();
  for (int i = 0; i < 200 && reader->JumpFlag; ++i) Tick();
  ASSERT_FALSE(reader->JumpFlag) << "the run score was answered";
  Run(0.3);
  // Whatever the device held since it connected is dealt with before a run may clear it.
  if (CD_SaveScore* left = scene->FindObjectOfType<CD_SaveScore>()) left->OnDiscard();
  Run(0.3);
  ASSERT_TRUE(CD_ScoreLedger::IsSettled("Jump", Slot1().Address()));

  menu->OnSlectGmae("Run");
  CD_RunMain* run = TickUntil<CD_RunMain>(1);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->ClearedStoredScore());
  Run(60);
  const int steps = run->run_count;
  EXPECT_NEAR(steps, 150, 3);  // 2.5 steps a second
  EXPECT_NEAR(run->run_time, 60, 0.5);
  run->p_ModeSlect = scene->templates().Get("UIG_Cadence");
  run->OnEndGame();
  ASSERT_EQ(shell.reports.size(), 1u);
  // The clock ran for the minute (frame times add up to just under or at 60 s).
  const std::string line = shell.reports[0];
  const std::string km = " distance=" + cadence::Kilometres(steps, 0.8f) + " km";
  EXPECT_TRUE(line == "CD_RunMain steps=" + std::to_string(steps) + " time=00:00:59" + km ||
              line == "CD_RunMain steps=" + std::to_string(steps) + " time=00:01:00" + km)
      << line;

  CD_SaveScore* panel = TickUntil<CD_SaveScore>(2);
  ASSERT_NE(panel, nullptr) << "the stored run is offered on the menu";
  EXPECT_EQ(panel->sportType, "Jump");
  EXPECT_NEAR(panel->Score()[0], steps, 3);
  Run(1);  // more polls and answers: still one panel
  EXPECT_EQ(scene->FindObjectsOfType<CD_SaveScore>().size(), 1u);
  panel->OnExit();
  Run(1);
  ASSERT_EQ(transport.sent.size(), 1u);
  auto record = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_EQ(record["gameType"], "Jump");
  EXPECT_EQ(record["sportType"], "Keyboard_Run");
  EXPECT_NEAR(record["sportData"].get<int>(), steps, 3);
  EXPECT_NEAR(record["sportTime"].get<int>(), 60, 2);  // seconds
  EXPECT_TRUE(scene->FindObjectsOfType<CD_SaveScore>().empty());
  Run(2);
  EXPECT_EQ(transport.sent.size(), 1u) << "the score is uploaded once";
}

}  // namespace

namespace {

class CadenceOnAStandardSensor : public CadenceWorld {
 protected:
  void SetUp() override {
    CadenceWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "csc");
    settings.Set("simPattern", "fixed");
  }
};

// A standard sensor stores no score to offer later, so leaving the screen is what keeps the play.
TEST_F(CadenceOnAStandardSensor, LeavingTheRideUploadsThePlayOnceAndThenSwitches) {
  Open("CD_RideMain");
  CD_RideMain* ride = nullptr;
  for (int i = 0; i < 1000 && !(ride = scene->FindObjectOfType<CD_RideMain>()); ++i) Tick();
  ASSERT_NE(ride, nullptr) << "the ride opens once the simulated sensor is connected";
  ride->p_ModeSlect = scene->templates().Get("UIG_ModeSlect");
  Run(30);
  ride->OnEndGame();
  ride->OnEndGame();  // a second press while the upload is out changes nothing
  Run(1);
  ASSERT_EQ(transport.sent.size(), 1u);
  auto record = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_EQ(record["gameType"], "Ride");
  EXPECT_EQ(record["sportType"], "Keyboard_Ride");
  EXPECT_GT(record["sportData"].get<int>(), 0);
  EXPECT_NEAR(record["sportTime"].get<int>(), 30, 2);  // seconds
  EXPECT_GT(record["gameData"].get<int>(), 0) << "metres";
  EXPECT_EQ(scene->FindObjectOfType<CD_RideMain>(), nullptr) << "back to the mode selector after the reply";
  Run(2);
  EXPECT_EQ(transport.sent.size(), 1u);
}

}  // namespace

namespace {

struct SensorVisit {
  const char* simMode;
  const char* screen;
  bool uploads;
};

void PrintTo(const SensorVisit& v, std::ostream* os) { *os << v.simMode << " on " << v.screen; }

class CadenceScreenVisit : public CadenceWorld, public ::testing::WithParamInterface<SensorVisit> {
 protected:
  void SetUp() override {
    CadenceWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", GetParam().simMode);
    settings.Set("simPattern", "fixed");
  }
};

// Only a visit in which the sensor counted something this screen counts is a play: a heart-rate strap counts
// nothing, a treadmill no revolutions, whatever the screen's clock showed.
TEST_P(CadenceScreenVisit, UploadsOnlyAPlayInWhichSomethingWasCounted) {
  const SensorVisit& v = GetParam();
  Open(v.screen);
  CD_SportMain* screen = nullptr;
  for (int i = 0; i < 1000 && !(screen = scene->FindObjectOfType<CD_SportMain>()); ++i) Tick();
  ASSERT_NE(screen, nullptr);
  screen->p_ModeSlect = scene->templates().Get("UIG_ModeSlect");
  Run(15);
  screen->OnEndGame();
  Run(1);
  if (!v.uploads) {
    EXPECT_TRUE(transport.sent.empty()) << (transport.sent.empty() ? "" : transport.sent[0].body);
    EXPECT_EQ(scene->FindObjectOfType<CD_SportMain>(), nullptr) << "the screen is left all the same";
    return;
  }
  ASSERT_EQ(transport.sent.size(), 1u);
  const auto record = nlohmann::json::parse(transport.sent[0].body);
  EXPECT_GT(record["sportData"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sensors, CadenceScreenVisit,
                         ::testing::Values(SensorVisit{"hr", "CD_RideMain", false},
                                           SensorVisit{"hr", "CD_RunMain", false},
                                           SensorVisit{"ftms-treadmill", "CD_RideMain", false},
                                           SensorVisit{"csc", "CD_RunMain", false},
                                           SensorVisit{"ftms-treadmill", "CD_RunMain", true},
                                           SensorVisit{"csc", "CD_RideMain", true}));

}  // namespace

namespace {

class CadenceWithThePlayer : public CadenceWorld, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    CadenceWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "run");
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(GetParam()));
  }
};

// A practised runner keeps the pace: every ten seconds bring the same steps, give or take one, where the
// person pattern wanders by up to a fifth.
TEST_P(CadenceWithThePlayer, KeepsASteadyPaceOnTheRunScreen) {
  Open("CD_RunMain");
  CD_RunMain* run = nullptr;
  for (int i = 0; i < 1000 && !(run = scene->FindObjectOfType<CD_RunMain>()); ++i) Tick();
  ASSERT_NE(run, nullptr);
  Run(2);
  const double perWindow = 10 * BleMock::kStepsPerSecond;
  for (int w = 0; w < 6; ++w) {
    const int before = run->run_count;
    Run(10);
    EXPECT_NEAR(run->run_count - before, perWindow, 1.5) << "window " << w;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CadenceWithThePlayer, ::testing::ValuesIn(std::vector<unsigned>{3, 11, 29}));

}  // namespace
