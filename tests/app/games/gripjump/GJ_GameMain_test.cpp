/*
 * Checks how the grip jump game places and removes blocks, moves its camera, and turns a failed
 * jump into one end panel with one report. StartGame creates the game with its first block, while
 * StartAndLand also waits for the first landing, which scores two points and places the next
 * block. AddCube and JumpFum are called directly where a test needs a placement or a failure
 * without a real jump. A failure ends the game after half a second, and main and jumper belong to
 * the old game from then on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/framework/GameMusic.h"
#include "app/framework/score/FBUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GripJumpWorld.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"

namespace {

class GJ_GameMainTest : public GripJumpWorld {};

TEST_F(GJ_GameMainTest, StartAsksFor100FramesAndPlaysTheStartSound) {
  // A different rate is set first, so the 100 can only come from starting the game.
  scene->SetTargetFrameRate(30);
  StartGame();
  EXPECT_EQ(scene->TargetFrameRate(), 100);
  const auto& history = audio.History();
  EXPECT_NE(std::find_if(history.begin(), history.end(), [](auto& r) { return r.clip == "start" && !r.loop; }),
            history.end());
  EXPECT_EQ(GameMusic::Ensure(*scene).Playing(), "backgroundMusic");
}

TEST_F(GJ_GameMainTest, NewBlocksAdvanceAlongXOrZAtRandomDistancesAndSizes) {
  StartGame();
  int alongX = 0, alongZ = 0;
  for (int i = 0; i < 300; ++i) {
    const engine::Vec3 before = main->pos_last;
    main->AddCube();
    GJ_Cube& cube = Target();
    const engine::Vec3 p = cube.transform().localPosition;
    EXPECT_EQ(p, main->pos_last);
    EXPECT_EQ(main->pos_last2, before);
    EXPECT_EQ(p.y, 1);
    const float dx = p.x - before.x, dz = p.z - before.z;
    ASSERT_TRUE((dx == 0) != (dz == 0)) << "one axis only";
    // One of the two differences is exactly 0, so their sum is the distance moved. It also shows
    // that blocks advance only in the positive direction.
    const float r = dx + dz;
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 3);
    (dx != 0 ? alongX : alongZ) += 1;
    // A scale of 0.1 stands for a block one unit wide, so size 1 has a half width of 0.5. The
    // drawn sizes from 0.8 to 1.1 give half widths from 0.4 to 0.55.
    const float size = cube.transform().localScale.x / 0.1f;
    EXPECT_GE(size, 0.8f - 1e-5f);
    EXPECT_LE(size, 1.1f + 1e-5f);
    EXPECT_FLOAT_EQ(cube.transform().localScale.z, cube.transform().localScale.x);
    EXPECT_FLOAT_EQ(cube.transform().localScale.y, 0.05f);
    EXPECT_NEAR(cube.HalfWidth(), size * 0.5f, 1e-5f);
    EXPECT_EQ(cube.transform().Position().y, 0) << "it stands on the ground";
  }
  // An even choice gives about 150 of the 300 blocks to each axis, so 100 leaves wide room for
  // chance.
  EXPECT_GT(alongX, 100);
  EXPECT_GT(alongZ, 100);
}

TEST_F(GJ_GameMainTest, NewBlocksTakeTheirPicturesFromTheLists) {
  StartGame();
  main->textures_up = {{"u1", {1, 0, 0, 1}}, {"u2", {0, 1, 0, 1}}};
  main->textures_border = {{"b1", {0, 0, 1, 1}}};
  std::set<std::string> ups;
  // With two equally likely pictures, forty draws practically cannot miss one of them.
  for (int i = 0; i < 40; ++i) {
    main->AddCube();
    ups.insert(Target().FaceTexture("up")->name);
    for (const char* side : {"right", "left", "front", "back"}) EXPECT_EQ(Target().FaceTexture(side)->name, "b1");
  }
  EXPECT_EQ(ups, (std::set<std::string>{"u1", "u2"}));
}

TEST_F(GJ_GameMainTest, EmptyPictureListsStillMakeBlocks) {
  StartGame();
  main->textures_up.clear();
  main->textures_border.clear();
  for (int i = 0; i < 5; ++i) main->AddCube();
  // The five added blocks and the one the game starts with. Old blocks go only during a tick, and
  // none has run since.
  EXPECT_EQ(CubeCount(), 6);
  ASSERT_NE(Target().FaceTexture("up"), nullptr);
  EXPECT_EQ(Target().FaceTexture("up")->name, "plain");
}

TEST_F(GJ_GameMainTest, KeyAAddsABlockAndAtMostSevenStayAfterEachFrame) {
  StartGame();
  for (int i = 0; i < 30; ++i) {
    Key("A", true);
    scene->Tick(0.01);
    // The key is released each time so that the next press is a new one. The count is read after
    // the tick, when the surplus block has already been removed.
    Key("A", false);
    EXPECT_LE(CubeCount(), 7) << "frame " << i;
  }
  EXPECT_EQ(CubeCount(), 7);
  // The newest seven stay, in the order they were placed.
  const auto& children = main->Cubes()->transform().Children();
  EXPECT_EQ(children.back()->gameObject().GetComponent<GJ_Cube>(), jumper->tgt_cube.Get());
  for (size_t i = 1; i < children.size(); ++i) {
    const engine::Vec3 a = children[i - 1]->localPosition, b = children[i]->localPosition;
    // Each block moves on along x or z and never back, so the sum of both grows with age order.
    EXPECT_GT(b.x + b.z, a.x + a.z);
  }
}

TEST_F(GJ_GameMainTest, ManyBlocksAtOnceGoOneAFrame) {
  StartGame();
  for (int i = 0; i < 5; ++i) main->AddCube();
  EXPECT_EQ(CubeCount(), 6);
  // Nine added blocks and the first make ten. Each frame takes one away, giving 9, 8 and 7, and
  // the fourth frame shows that removal stops at seven.
  for (int i = 0; i < 4; ++i) main->AddCube();
  EXPECT_EQ(CubeCount(), 10);
  scene->Tick(0.01);
  EXPECT_EQ(CubeCount(), 9);
  scene->Tick(0.01);
  EXPECT_EQ(CubeCount(), 8);
  scene->Tick(0.01);
  EXPECT_EQ(CubeCount(), 7);
  scene->Tick(0.01);
  EXPECT_EQ(CubeCount(), 7);
}

TEST_F(GJ_GameMainTest, TheBlockUnderTheJumperMayGoWhileItCharges) {
  StartAndLand();
  ASSERT_TRUE(jumper->last_cube);
  Key("W", true);
  Run(0.2);
  jumper->last_cube.Get()->gameObject().Destroy();
  scene->Tick(0.01);
  // The jumper holds its block by a reference that turns false once the block is destroyed. The
  // launch must then restore the jumper's own height without touching a block.
  EXPECT_FALSE(jumper->last_cube);
  Run(0.2);
  Key("W", false);
  scene->Tick(0.01);
  EXPECT_EQ(jumper->state, E_JumperState::flay);
  EXPECT_FLOAT_EQ(jumper->transform().localScale.y, 0.35f);
}

TEST_F(GJ_GameMainTest, TheCameraEasesTowardTheMidpointOfTheNewestTwoBlocks) {
  StartGame();
  main->pos_last = {4, 1, 2};
  main->pos_last2 = {2, 1, 2};
  // The midpoint of the two blocks is x = 3, z = 2, so the camera heads for (-5, 5, -6).
  const engine::Vec3 goal{3 - 8, 5, 2 - 8};
  EXPECT_EQ(main->CameraGoal(), goal);
  ASSERT_NE(main->cam, nullptr);
  EXPECT_FALSE(main->cam->orthographic);
  // The share of the way covered is the frame time times 5, at most 1: 0.05, 0.25, and for 0.3 s
  // the capped 1.5. The long frame has to come last, because the exact comparison after the loop
  // relies on it.
  for (float dt : {0.01f, 0.05f, 0.3f}) {
    const engine::Vec3 before = main->cam->transform().Position();
    scene->Tick(dt);
    const engine::Vec3 after = main->cam->transform().Position();
    const float k = std::min(1.f, dt * 5);
    EXPECT_NEAR(after.x, before.x + (goal.x - before.x) * k, 1e-4) << dt;
    EXPECT_NEAR(after.y, before.y + (goal.y - before.y) * k, 1e-4) << dt;
    EXPECT_NEAR(after.z, before.z + (goal.z - before.z) * k, 1e-4) << dt;
  }
  EXPECT_EQ(main->cam->transform().Position(), goal) << "a long frame arrives at once";
}

TEST_F(GJ_GameMainTest, TheFirstFailEndsTheGameHalfASecondLaterAndOnlyOnce) {
  StartGame();
  main->JumpFum("fail");
  Run(0.3);
  // The second failure must not restart the wait. If it did, the panel would come 0.8 s after the
  // first failure, and the check at 0.55 s would find none.
  main->JumpFum("fail");
  Run(0.15);
  EXPECT_EQ(Count<FB_GameEnd>(), 0u) << "0.45 s after the first fail";
  EXPECT_EQ(Count<GJ_GameMain>(), 1u);
  Run(0.1);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(Count<GJ_GameMain>(), 0u);
  Run(1);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(shell.reports.size(), 1u);
}

TEST_F(GJ_GameMainTest, AFallEndsInOnePanelThoughFailIsReportedEveryStep) {
  StartAndLand();
  PlaceTarget(3, 0);
  // A charge of 0.1 s carries the jumper only about 0.29 units, far short of a target 3 away.
  HoldW(0.1);
  ASSERT_TRUE(RunUntil([&] { return Count<FB_GameEnd>() > 0; }, 5));
  const auto fails = std::count_if(heard.begin(), heard.end(), [](auto& h) { return h.word == "fail"; });
  EXPECT_GT(fails, 10) << "the jumper says fail on every step until the end";
  Run(5);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0].rfind("FB_GameEnd SportCount=1 ", 0), 0u) << shell.reports[0];
  EXPECT_NE(shell.reports[0].find("GameScore=2"), std::string::npos) << shell.reports[0];
}

TEST_F(GJ_GameMainTest, TheScoreDisplayRunsTheExerciseClock) {
  StartGame();
  ASSERT_EQ(Count<FBUI_GameRun>(), 1u);
  auto* display = scene->FindObjectOfType<FBUI_GameRun>();
  EXPECT_EQ(display->gameObject().Parent()->Parent(), &main->gameObject()) << "two levels below the game";
  Run(2);
  EXPECT_NEAR(PW_Score::SportTime, 2, 0.02);
  // This is the score of the first landing, which happens within these two seconds. That it equals
  // the number of seconds is a coincidence.
  EXPECT_EQ(display->GameScoreText->text, "2");
}

TEST_F(GJ_GameMainTest, ThePanelStartsGripJumpAgainAndTheSumsAddUp) {
  StartAndLand();
  PlaceTarget(3, 0);
  HoldW(0.1);
  ASSERT_TRUE(RunUntil([&] { return Count<FB_GameEnd>() > 0; }, 5));
  auto* panel = scene->FindObjectOfType<FB_GameEnd>();
  EXPECT_EQ(panel->p_GameMain.Name(), "GripJump");
  panel->OnStartGame();
  scene->Tick(0.01);
  ASSERT_EQ(Count<GJ_GameMain>(), 1u);
  // The play's one charge and two points move into the sums, and the new play counts from zero.
  EXPECT_EQ(PW_Score::SportCount, 0);
  EXPECT_EQ(PW_Score::SportCount_sum, 1);
  EXPECT_EQ(PW_Score::GameScore_sum, 2);
  EXPECT_EQ(Count<GJ_Audio>(), 1u) << "the sound player is shared across plays";
}

}  // namespace
