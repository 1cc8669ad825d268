// Closing the app during a game or on its end panel keeps that play in the outbox, sent at the next start;
// an empty play is not kept, and a play already on its way is not kept twice.
#include <gtest/gtest.h>

#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PlayUpload.h"
#include "app/games/planewar/PlaneWarWorld.h"
#include "app/upload/UploadOutbox.h"
#include "app/upload/UploadOutboxAgent.h"

namespace {

class QuitMidPlay : public PlaneWarWorld {
 protected:
  // The outbox as the next start finds it.
  std::vector<nlohmann::ordered_json> KeptOnDisk() {
    engine::Log quiet;
    quiet.Capture();
    std::vector<nlohmann::ordered_json> out;
    UploadOutbox box(quiet, dir / "outbox.json");
    for (auto& e : box.Entries()) out.push_back(e.body);
    return out;
  }
};

TEST_F(QuitMidPlay, FiveSecondsIntoPlaneWarTheQuitKeepsThePlay) {
  StartGame("HandGrip");
  ShieldPlane();
  PW_Score::SportCount_sum = 4;  // an earlier run of this sitting, not yet uploaded
  PW_Score::SportTime_sum = 20;
  Run(5);
  PW_Score::SportCount = 3;
  score::KeepPlaysOnQuit(*scene);
  const auto kept = KeptOnDisk();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["sportData"], 7) << "the sums and the play under way";
  EXPECT_EQ(kept[0]["sportTime"], 25);
  EXPECT_EQ(kept[0]["gameType"], "PlaneWar");
  EXPECT_EQ(kept[0]["sportType"], "Stepper");
  EXPECT_TRUE(transport.sent.empty()) << "quitting does not wait for the network";
  score::KeepPlaysOnQuit(*scene);
  EXPECT_EQ(KeptOnDisk().size(), 1u) << "kept once";
}

TEST_F(QuitMidPlay, TheEndPanelsSumsAreKeptWhenTheAppClosesOnIt) {
  PW_Score::SportCount = 12;
  PW_Score::SportTime = 59.9f;
  PW_Score::GameScore = 3;
  Open("PWUI_GameEnd");
  Run(0.5);
  score::KeepPlaysOnQuit(*scene);
  const auto kept = KeptOnDisk();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["sportData"], 12);
  EXPECT_EQ(kept[0]["sportTime"], 59);
  EXPECT_EQ(kept[0]["gameData"], 3);
}

TEST_F(QuitMidPlay, APlayAlreadyHandedToTheOutboxIsNotKeptTwice) {
  transport.holdReplies = true;
  PW_Score::SportCount = 5;
  PW_Score::SportTime = 10;
  auto* panel = Open("PWUI_GameEnd")->GetComponent<PWUI_GameEnd>();
  Run(0.1);
  panel->OnExit();
  Run(0.1);
  ASSERT_TRUE(panel->IsUploadPending());
  score::KeepPlaysOnQuit(*scene);
  EXPECT_EQ(KeptOnDisk().size(), 1u);
}

TEST_F(QuitMidPlay, NothingCountedMeansNothingKept) {
  StartGame("HandGrip");
  Run(0.5);
  score::KeepPlaysOnQuit(*scene);
  EXPECT_TRUE(KeptOnDisk().empty());
  EXPECT_TRUE(log.Contains("empty play"));
}

}  // namespace
