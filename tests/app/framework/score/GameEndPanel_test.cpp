/*
 * Drives the game end panels through whole scenes: a panel opens, adds the play's tallies to the
 * running sums, and is left either by a restart or by an exit that uploads the sums. Device
 * readings, upload replies and time are all scripted, so a test sets them, calls Run or Tick, and
 * then counts which screens exist. The tallies live in static PW_Score fields, which is why sums
 * carry over from one panel to the next within a test. Uploads that fail go to the outbox of
 * UploadOutboxAgent, and the later tests follow such a record until it is delivered, even across a
 * rebuilt scene.
 */
#include "app/cloud/CloudFunRequest.h"
#include "app/framework/score/GameEndPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/framework/score/PanelTestWorld.h"
#include "app/framework/score/UploadKeptNotice.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {

using ::testing::HasSubstr;

// One row of the gesture table. The reading atOpen is in the slot before the panel opens and
// serves as its starting point; the script must be in time order, because it is consumed front to
// back.
struct GestureCase {
  const char* name;
  const char* panel;
  const char* mode;
  int32_t atOpen;
  std::vector<std::pair<double, int32_t>> script;  // from this panel time on, the reading is this
  double restartAt;                                // -1: never within the run
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class PanelGestures : public PanelTestWorld, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(PanelGestures, RestartsOnlyOnAFreshGestureAfterTheGuard) {
  const GestureCase& c = GetParam();
  ScriptSlot(1, c.mode, c.atOpen);
  PW_Score::sportType = "";
  OpenPanel(c.panel);
  double restarted = -1;
  size_t next = 0;
  const double dt = 0.01;
  for (int frame = 1; frame <= 600 && restarted < 0; ++frame) {
    // Taken from the frame number and not summed up, so rounding does not build up. The 1e-9 below
    // lets an entry due at exactly this frame count as due. Readings are set before the tick, so
    // the panel sees them in the same frame.
    const double now = frame * dt;
    while (next < c.script.size() && c.script[next].first <= now + 1e-9) SetReading(1, c.script[next++].second);
    scene->Tick(dt);
    if (Count<StandInScreen>() == 1) restarted = now;
  }
  if (c.restartAt < 0) {
    EXPECT_LT(restarted, 0) << "restarted at " << restarted;
    EXPECT_EQ(Count<GameEndPanel>(), 1u);
  } else {
    // The tolerance is one and a half frames: a guard of 1.5 s may end on the frame at 1.50 or
    // 1.51, but 1.52 would fail.
    EXPECT_NEAR(restarted, c.restartAt, 0.015);
    EXPECT_EQ(Count<GameEndPanel>(), 0u) << "the panel is replaced by the game";
    EXPECT_EQ(PW_Score::sportType, c.mode);
  }
}

// The guard is 1.5 s for PWUI_GameEnd and 3 s for FB_GameEnd. A grip counts when it goes from 0 to
// a squeeze after opening; squeezed at 1.0 and still held, it restarts at 1.5, but released inside
// the guard it is forgotten. A stepper must move more than 5 from its opening value: 105 and then
// 95 are ten apart, yet each is only 5 from 100, so nothing happens, while 106 or 94 restarts.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelGestures,
    ::testing::Values(
        GestureCase{"GripHeldAtOpenNeverRestarts", "PWUI_GameEnd", "HandGrip", 1, {}, -1},
        GestureCase{"GripHeldAtOpenMustBeReleasedFirst", "PWUI_GameEnd", "HandGrip", 1, {{2.0, 0}, {2.5, 1}}, 2.5},
        GestureCase{"GripSqueezedBeforeGuardRestartsRightAfterIt", "PWUI_GameEnd", "HandGrip", 0, {{1.0, 1}}, 1.5},
        GestureCase{"GripSqueezedAndReleasedInGuardIsIgnored", "PWUI_GameEnd", "HandGrip", 0, {{0.5, 1}, {1.0, 0}}, -1},
        GestureCase{"FlappyGuardIsThreeSeconds", "FB_GameEnd", "HandGrip", 0, {{1.0, 1}}, 3.0},
        GestureCase{"GripReadingTwoToOneIsNoSqueeze", "PWUI_GameEnd", "HandGrip", 2, {{2.0, 1}}, -1},
        GestureCase{"StepperStandingStillNeverRestarts", "PWUI_GameEnd", "Stepper", 100, {}, -1},
        GestureCase{"StepperMovedByFiveDoesNotRestart", "PWUI_GameEnd", "Stepper", 100, {{2.0, 105}, {3.0, 95}}, -1},
        GestureCase{"StepperMovedBySixRestarts", "PWUI_GameEnd", "Stepper", 100, {{2.0, 106}}, 2.0},
        GestureCase{"StepperMovedBackBySixRestarts", "PWUI_GameEnd", "Stepper", 100, {{2.0, 94}}, 2.0},
        GestureCase{"StepperMovedDuringGuardRestartsAtGuardEnd", "PWUI_GameEnd", "Stepper", 100, {{0.5, 200}}, 1.5},
        GestureCase{"OtherModesOnlyUseTheButtons", "PWUI_GameEnd", "Keyboard_Run", 0, {{2.0, 1}, {3.0, 500}}, -1}),
    [](const ::testing::TestParamInfo<GestureCase>& i) { return std::string(i.param.name); });

// Opening a panel adds the current play to the sums: 10 + 12 gives 22 and 3 + 4 gives 7. The time
// 30.25 + 29.5 = 59.75 is shown with one decimal as 59.8.
TEST_F(PanelTestWorld, SumsAccumulateAcrossRestarts) {
  ScriptSlot(1, "Stepper", 0);
  PW_Score::SportCount = 10;
  PW_Score::SportTime = 30.25f;
  PW_Score::GameScore = 3;
  // The button path is not held back by the guard time that applies to gestures, so the restart
  // works right after opening.
  OpenPanel().OnStartGame();
  Run(0.02);
  ASSERT_EQ(Count<StandInScreen>(), 1u);
  EXPECT_EQ(PW_Score::SportCount, 0) << "a restart starts a fresh play";
  PW_Score::SportCount = 12;
  PW_Score::SportTime = 29.5f;
  PW_Score::GameScore = 4;
  GameEndPanel& second = OpenPanel();
  EXPECT_EQ(second.SportCount->text, "12");
  EXPECT_EQ(second.SportCount_sum->text, "22");
  EXPECT_EQ(second.SportTime->text, "29.5");
  EXPECT_EQ(second.SportTime_sum->text, "59.8");
  EXPECT_EQ(second.GameScore_sum->text, "7");
  EXPECT_EQ(second.MovementNumber->text, "运动次数");
  EXPECT_EQ(second.ExitGame->text, "退出游戏");
  EXPECT_EQ(PW_Score::SportCount_sum, 22);
}

// The report is made while the panel opens, with no frame run in between. Its time has one
// decimal, so 60.04 reads 60.0.
TEST_F(PanelTestWorld, OpeningReportsThePanelAndTheTallies) {
  PW_Score::SportCount = 8;
  PW_Score::SportTime = 60.04f;
  PW_Score::GameScore = 5;
  OpenPanel();
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "PWUI_GameEnd SportCount=8 SportTime=60.0 GameScore=5");
}

TEST_F(PanelTestWorld, ExitUploadsTheSumsWithWholeSecondsAndAClientId) {
  prefs.SetString("_id", "user-42");
  PW_Score::sportType = "HandGrip";
  PW_Score::SportCount = 31;
  PW_Score::SportTime = 59.9f;
  PW_Score::GameScore = 9;
  GameEndPanel& panel = OpenPanel();
  panel.OnExit();
  Run(0.05);
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].path, "/gameAddSportData");
  // ordered_json keeps the fields in the order they were sent. The plain json type would sort them
  // by name and the order check below would mean nothing.
  const auto body = nlohmann::ordered_json::parse(transport.sent[0].body);
  std::vector<std::string> keys;
  for (auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_THAT(keys, ::testing::ElementsAre("_id", "userid", "sportType", "gameType", "gameData", "sportData",
                                           "sportTime", "createTime", "clientId"));
  EXPECT_EQ(body["_id"], "");
  EXPECT_EQ(body["userid"], "user-42");
  EXPECT_EQ(body["sportType"], "HandGrip");
  EXPECT_EQ(body["gameType"], "PlaneWar");
  EXPECT_EQ(body["gameData"], 9);
  EXPECT_EQ(body["sportData"], 31);
  EXPECT_EQ(body["sportTime"], 59) << "59.9 s is sent as 59";
  EXPECT_EQ(body["createTime"], 0);
  EXPECT_EQ(body["clientId"].get<std::string>().size(), 36u);
  EXPECT_EQ(Count<StandInMenu>(), 1u) << "back to the mode selector after the reply";
  // The sums are cleared once the upload is over, so the next session starts at zero, while the
  // game type stays.
  EXPECT_EQ(PW_Score::SportCount_sum, 0);
  EXPECT_EQ(PW_Score::gameType, "PlaneWar");
  EXPECT_EQ(UploadOutboxAgent::Ensure(*scene).Outbox().Size(), 0u);
  EXPECT_TRUE(log.Contains("onCloudCallBcak:{\"state\":\"add_success\"}"));
}

// With the reply held back the upload stays open for as long as the test likes, and each way of
// leaving the panel is tried against it.
TEST_F(PanelTestWorld, WhileTheUploadIsPendingExitAndRestartDoNothing) {
  ScriptSlot(1, "HandGrip", 0);
  transport.holdReplies = true;
  GameEndPanel& panel = OpenPanel();
  // Gets past the 1.5 s guard, so that the squeeze further down is refused because of the upload
  // and not because it came too early.
  Run(2.0);
  panel.OnExit();
  // A direct call does not pass through the button, so the panel itself has to ignore the second
  // exit.
  panel.OnExit();
  EXPECT_TRUE(panel.IsUploadPending());
  EXPECT_FALSE(panel.exitButton->interactable);
  EXPECT_FALSE(panel.continueButton->interactable);
  EXPECT_FALSE(panel.exitButton->Click()) << "a double tap cannot send twice";
  panel.OnStartGame();
  SetReading(1, 1);
  Run(0.5);
  EXPECT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(Count<StandInScreen>(), 0u) << "neither the button nor a squeeze restarts";
  EXPECT_EQ(Count<GameEndPanel>(), 1u) << "the panel stays while the upload is pending";
  transport.Release();
  Run(0.05);
  EXPECT_EQ(Count<StandInMenu>(), 1u);
  EXPECT_EQ(Count<StandInScreen>(), 0u);
}

TEST_F(PanelTestWorld, AFailedUploadIsKeptAndSentLaterExactlyOnce) {
  PW_Score::SportCount = 10;
  PW_Score::SportTime = 20.5f;
  // Only the first post fails. Once the list is used up the transport answers with success, so the
  // later posts go through.
  transport.replies = {"Error"};
  OpenPanel().OnExit();
  Run(0.05);
  auto& outbox = UploadOutboxAgent::Ensure(*scene).Outbox();
  ASSERT_EQ(outbox.Size(), 1u) << "the play is kept";
  const std::string keptId = outbox.Entries()[0].clientId;
  EXPECT_EQ(Count<StandInMenu>(), 1u) << "the panel still returns to the menu";
  EXPECT_NE(scene->FindObject(UploadKeptNotice::kObjectName), nullptr) << "and tells the user";
  EXPECT_EQ(PW_Score::SportCount_sum, 0);
  Run(UploadKeptNotice::kSeconds + 0.1);
  EXPECT_EQ(scene->FindObject(UploadKeptNotice::kObjectName), nullptr);

  PW_Score::SportCount = 12;
  OpenPanel().OnExit();
  Run(0.1);
  EXPECT_EQ(outbox.Size(), 0u);
  int keptDeliveries = 0;
  // Delivered leaves out posts answered with "Error". The kept record was sent twice but counts
  // once here, which is what exactly once means for the receiver.
  for (auto& body : transport.Delivered())
    if (nlohmann::json::parse(body)["clientId"] == keptId) ++keptDeliveries;
  EXPECT_EQ(keptDeliveries, 1);
  EXPECT_EQ(transport.sent.size(), 3u) << "failed try, the new play, the kept play";

  // An explicit flush with an empty outbox must not bring back a delivered record.
  UploadOutboxAgent::Ensure(*scene).FlushWaiting();
  Run(0.1);
  EXPECT_EQ(transport.sent.size(), 3u) << "nothing is sent twice";
}

TEST_F(PanelTestWorld, ARateLimitedUploadIsKeptLikeAFailedOne) {
  PW_Score::SportCount = 10;
  transport.replies = {CloudFunRequest::kRateLimited};
  OpenPanel().OnExit();
  Run(0.05);
  EXPECT_EQ(UploadOutboxAgent::Ensure(*scene).Outbox().Size(), 1u) << "the play is kept";
  EXPECT_NE(scene->FindObject(UploadKeptNotice::kObjectName), nullptr) << "and the user told so";
}

TEST_F(PanelTestWorld, WaitingUploadsGoOutAtTheNextStart) {
  transport.replies = {"Error"};
  PW_Score::SportCount = 4;
  OpenPanel().OnExit();
  Run(0.05);
  ASSERT_EQ(transport.sent.size(), 1u);
  const auto kept = nlohmann::json::parse(transport.sent[0].body);

  // The old scene and its agent are gone, so the outbox file is the only thing that can carry the
  // record over.
  MakeSceneAgain();
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(*scene);
  EXPECT_EQ(agent.Outbox().Size(), 1u) << "read back from the file";
  // Nobody asks for a flush here: the new agent sends what it read from the file by itself.
  Run(0.05);
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(transport.sent[1].body), kept) << "the same record, same client id";
  EXPECT_EQ(agent.Outbox().Size(), 0u);
  MakeSceneAgain();
  EXPECT_EQ(UploadOutboxAgent::Ensure(*scene).Outbox().Size(), 0u) << "the delivery is written to the file too";
}

// The three calls come before the next tick, while the old panel can still be reached. The first
// one decides, so the second start adds no second game and the exit sends nothing.
TEST_F(PanelTestWorld, ARestartKeepsThePanelFromRestartingTwice) {
  ScriptSlot(1, "HandGrip", 0);
  GameEndPanel& panel = OpenPanel();
  panel.OnStartGame();
  panel.OnStartGame();
  panel.OnExit();
  Run(0.02);
  EXPECT_EQ(Count<StandInScreen>(), 1u);
  EXPECT_TRUE(transport.sent.empty());
}

}  // namespace
