#include <gtest/gtest.h>

#include <cstdio>

#include "app/device/BleDeviceControll.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/gripjump/GripJumpWorld.h"

namespace {

class GripJumpWithASimulatedGrip : public GripJumpWorld {
 protected:
  void SetUp() override {
    GripJumpWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "grip");
    settings.Set("simPattern", "person");
    settings.Set("simSeed", "5");
    // The base SetUp has already written both words. Overwriting them after it means the checks
    // that follow the run pass only if the run itself sets them.
    PW_Score::gameType = "";
    PW_Score::sportType = "";
  }
};

TEST_F(GripJumpWithASimulatedGrip, APersonSqueezingTheGripPlaysGameAfterGameAndEachEndsInItsPanel) {
  engine::GameObject* boot = scene->Instantiate("GripJump", screens);
  ASSERT_NE(boot, nullptr);
  EXPECT_NE(boot->GetComponent<SimConnectBootstrap>(), nullptr) << "slot 1 is not connected yet";
  Run(90);
  EXPECT_EQ(BleDeviceControll::GetInstance().decice_1.dataMode.gameMode, "HandGrip");
  EXPECT_EQ(PW_Score::gameType, "GripJump");
  EXPECT_EQ(PW_Score::sportType, "HandGrip");
  ASSERT_GE(shell.reports.size(), 2u) << "the person plays again from the panel";
  int moves = 0, score = 0;
  for (const auto& line : shell.reports) {
    int m = 0, s = 0;
    float t = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "FB_GameEnd SportCount=%d SportTime=%f GameScore=%d", &m, &t, &s), 3) << line;
    EXPECT_GE(s, 2) << "the first landing alone scores 2: " << line;
    EXPECT_GT(t, 0.5f) << line;
    moves += m;
    score += s;
  }
  EXPECT_GT(moves, 0);
  // Above 2n - 1 means at least 2 points a game: two reports need 4 or more.
  EXPECT_GT(score, 2 * static_cast<int>(shell.reports.size()) - 1);
  EXPECT_LE(Count<FB_GameEnd>() + Count<GJ_GameMain>(), 1u) << "one screen at a time";
}

}  // namespace

#include "app/framework/score/PlayerRun.h"

namespace {

class GripJumpWithThePlayer : public GripJumpWorld, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    GripJumpWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simMode", "grip");
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(GetParam()));
    settings.Set("gjSeed", std::to_string(GetParam()));
  }
};

// Grip Jump ends at the first fall. Every squeeze is one jump and every jump but the last lands on its block,
// scoring 1 or 2; a player who judges the distance plays half a minute or more before a fall.
TEST_P(GripJumpWithThePlayer, JumpsFromBlockToBlockUntilAFall) {
  scene->Instantiate("GripJump", screens);
  PlayFor(*scene, 150, 140);
  const auto panels = PlayedPanels(shell.reports);
  ASSERT_FALSE(panels.empty()) << "the player's errors end a play within 150 s";
  const PlayedPanel best = LongestPlay(panels);
  EXPECT_GE(best.seconds, 30);
  EXPECT_GE(best.score, best.moves - 1);
  EXPECT_GE(best.moves, static_cast<int>(best.seconds / 4)) << "a jump every few seconds";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GripJumpWithThePlayer, ::testing::ValuesIn(kPlayerSeeds));

}  // namespace
