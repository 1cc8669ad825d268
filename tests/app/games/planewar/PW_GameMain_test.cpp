/*
 * Checks one game from its first enemy to its end panel by ticking a scene and reading the game's
 * clock, the static score fields and the reports the panels leave. StartGame scripts slot 1 and
 * opens the screen; a test then shields the plane or stops the spawning where a stray ram or enemy
 * would disturb it. The clock, a ram and a direct call are separate routes to OnEndGame's result,
 * and the tests hold them to one panel and one addition to the running sum.
 */
#include "app/games/planewar/PW_GameMain.h"

#include <gtest/gtest.h>

#include "app/framework/score/PWUI_GameEnd.h"
#include "app/games/planewar/PlaneWarWorld.h"
#include "app/games/planewar/PW_AudioPlay.h"
#include "app/games/planewar/Pre_Explosion.h"

namespace {

TEST(PW_GameMainCurve, SpawnBoundFollowsTheTableAndARowsTimeBelongsToTheRowBefore) {
  const struct {
    float t;
    float bound;
  } rows[] = {{0.0f, 10}, {0.02f, 3}, {9.99f, 3}, {10.0f, 3}, {10.001f, 2}, {20.0f, 2}, {20.01f, 3},
              {35.0f, 3}, {50.0f, 3}, {50.01f, 4}, {60.0f, 4}, {60.01f, 2}};
  for (const auto& r : rows) EXPECT_EQ(PW_GameMain::SpawnBound(r.t, PW_GameMain::kCurve), r.bound) << "t = " << r.t;
}

using PlaneWarGame = PlaneWarWorld;

TEST_F(PlaneWarGame, TheFirstEnemyComesInTheFirstStepAndGapsAreAtLeastTheMinimum) {
  PW_GameMain& main = StartGame("HandGrip");
  ShieldPlane();
  scene->Tick(0.02);
  EXPECT_EQ(EnemyContainer(main).transform().ChildCount(), 1);
  // t_generator is the time of the next spawn, so a change in it marks a spawn and the difference
  // is the gap just drawn.
  float last = main.t_generator;
  int spawns = 1;
  // Stops short of sixty seconds, because the game object goes away past that time and main is a
  // plain reference.
  while (main.t < 59.9f) {
    // The bound belongs to the time the coming step reaches: a step from 10.0 to 10.02 is held to
    // 2, although 10.0 itself gives 3.
    const float boundNow = PW_GameMain::SpawnBound(main.t + 0.02f, main.curve);
    scene->Tick(0.02);
    if (main.t_generator != last) {
      const float gap = main.t_generator - last;
      EXPECT_GE(gap, 0.3f - 1e-4f) << "at t = " << main.t;
      EXPECT_LE(gap, boundNow + 1e-4f) << "at t = " << main.t;
      last = main.t_generator;
      ++spawns;
    }
  }
  EXPECT_GT(spawns, 20);
}

TEST_F(PlaneWarGame, EndsIntoExactlyOnePanelAtTheFirstStepPastSixtySeconds) {
  PW_GameMain& main = StartGame("HandGrip");
  // The weak reference turns false when the game is destroyed, which lets the loop tick past the
  // end without touching a dead object.
  engine::WeakRef<PW_GameMain> game(&main);
  ShieldPlane();
  float lastT = 0;
  while (game) {
    lastT = game->t;
    scene->Tick(0.01);
  }
  EXPECT_LE(lastT, 60.0f);
  Run(5);
  EXPECT_EQ(Count<PWUI_GameEnd>(), 1u);
  EXPECT_EQ(Count<PW_GameMain>(), 0u);
  EXPECT_EQ(Count<PW_Enemy>(), 0u) << "enemies go with the game";
  EXPECT_NEAR(PW_Score::SportTime, 60.0f, 0.05f);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0].rfind("PWUI_GameEnd SportCount=0 SportTime=60.0", 0), 0u) << shell.reports[0];
}

TEST_F(PlaneWarGame, TheEndSeenTwiceInOneFrameMakesOnePanelAndOneSum) {
  PW_GameMain& main = StartGame("HandGrip");
  ShieldPlane();
  Run(0.5);
  // The first 0.02 step takes the clock from 59.99 to 60.01, so the end condition holds from that
  // step on.
  main.t = 59.99f;
  PW_Score::SportCount = 5;
  scene->Tick(0.1);  // five fixed steps, every one of them past the end
  EXPECT_EQ(Count<PWUI_GameEnd>(), 1u);
  EXPECT_EQ(PW_Score::SportCount_sum, 5);
  EXPECT_EQ(shell.reports.size(), 1u);
}

TEST_F(PlaneWarGame, EndingTwiceBeforeTheFrameIsOverMakesOnePanel) {
  PW_GameMain& main = StartGame("HandGrip");
  Run(0.5);
  PW_Score::SportCount = 4;
  main.OnEndGame();
  main.OnEndGame();  // the object is still there until the end of the frame
  Run(0.02);
  EXPECT_EQ(Count<PWUI_GameEnd>(), 1u);
  EXPECT_EQ(PW_Score::SportCount_sum, 4);
}

TEST_F(PlaneWarGame, TwoEnemiesRammingInOneStepEndTheGameOnceAfterTheExplosion) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  scene->Tick(0.02);
  PW_Plane& plane = Plane();
  const engine::Vec3 at = plane.transform().Position();
  PlaceEnemy(main, at.x, at.y);
  PlaceEnemy(main, at.x, at.y);
  PW_Score::SportCount = 3;
  scene->Tick(0.02);
  EXPECT_TRUE(plane.dieFlag);
  int withEnd = 0;
  // The plane's explosion carries the callback that ends the game and an enemy's carries none,
  // which tells them apart.
  for (auto* e : scene->FindObjectsOfType<Pre_Explosion>()) withEnd += e->endCallBack ? 1 : 0;
  EXPECT_EQ(withEnd, 1) << "one plane explosion, whatever rammed it";
  EXPECT_EQ(Count<Pre_Explosion>(), 3u) << "and one for each enemy";
  EXPECT_EQ(Count<PW_GameMain>(), 1u) << "the game runs on until the explosion has finished";
  Run(2);
  EXPECT_EQ(Count<PWUI_GameEnd>(), 1u);
  EXPECT_EQ(PW_Score::GameScore, 0) << "a ram gives no point";
  EXPECT_EQ(PW_Score::SportCount_sum, 3);
  EXPECT_EQ(shell.reports.size(), 1u);
}

TEST_F(PlaneWarGame, TheGameAsksForOneHundredFramesPerSecondAndPlaysItsMusic) {
  StartGame("HandGrip");
  EXPECT_EQ(scene->TargetFrameRate(), 100);
  ASSERT_FALSE(audio.History().empty());
  EXPECT_EQ(audio.History()[0].clip, "pw_bgm");
  EXPECT_TRUE(audio.History()[0].loop);
  scene->Tick(0.02);
  EXPECT_EQ(Count<PW_AudioPlay>(), 1u);
  EXPECT_EQ(scene->FindObjectOfType<PW_AudioPlay>()->gameObject().Parent(), nullptr) << "it outlives the screen";
}

TEST_F(PlaneWarGame, ASecondGameKeepsTheOneSharedSoundPlayer) {
  PW_GameMain& first = StartGame("HandGrip");
  scene->Tick(0.02);
  first.OnEndGame();
  Run(0.05);
  Open("PlaneWar");
  Run(0.05);
  EXPECT_EQ(Count<PW_AudioPlay>(), 1u);
}

}  // namespace
