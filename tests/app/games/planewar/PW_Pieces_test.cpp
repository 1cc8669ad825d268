/*
 * Checks bullets, enemies, the plane, explosions and the scrolling ground one collision or
 * movement at a time. The bullet-hit tests stop the spawning, shield the plane, move fresh bullets
 * onto a placed enemy and tick once, so a single step decides the outcome. Results are read from
 * the static score and from counts of live objects, which means an object that was used up must be
 * gone by the end of that tick.
 */
#include <gtest/gtest.h>

#include "app/games/planewar/PW_BackGround.h"
#include "app/games/planewar/PW_bullet.h"
#include "app/games/planewar/PlaneWarWorld.h"
#include "app/games/planewar/Pre_Explosion.h"
#include "engine/Animation.h"

namespace {

using PlaneWarPieces = PlaneWarWorld;

std::vector<PW_bullet*> Bullets(engine::Scene& s) { return s.FindObjectsOfType<PW_bullet>(); }

TEST_F(PlaneWarPieces, OneBulletBringsDownAGripEnemyAndSeveralHitsInOneStepScoreOnce) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  ShieldPlane();
  scene->Tick(0.02);
  PW_Enemy& enemy = PlaceEnemy(main, 2, 2);
  // With 0 the first bullet brings the enemy down; with 1 the first wears it down and the second
  // finishes it.
  enemy.SetLief(0);
  Plane().Shoot();
  Plane().Shoot();
  // Both bullets overlap the enemy in the same step. The first one handled downs it, and the other
  // must pass it by: one point, one explosion, one bullet left.
  for (auto* b : Bullets(*scene)) b->transform().SetPosition({2, 2, 0});
  scene->Tick(0.02);
  EXPECT_EQ(PW_Score::GameScore, 1);
  EXPECT_EQ(Count<PW_Enemy>(), 0u);
  EXPECT_EQ(Count<Pre_Explosion>(), 1u);
  EXPECT_EQ(Bullets(*scene).size(), 1u) << "the second bullet was not used up on a downed enemy";
}

TEST_F(PlaneWarPieces, AStepperEnemyTakesTwoBulletsEvenInOneStep) {
  PW_GameMain& main = StartGame("Stepper");
  StopSpawning(main);
  ShieldPlane();
  scene->Tick(0.02);
  PW_Enemy& enemy = PlaneWarWorld::PlaceEnemy(main, -2, 2);
  enemy.SetLief(1);
  Plane().Shoot();
  Bullets(*scene)[0]->transform().SetPosition({-2, 2, 0});
  scene->Tick(0.02);
  EXPECT_EQ(PW_Score::GameScore, 0) << "the first bullet only wears it down";
  EXPECT_EQ(Count<PW_Enemy>(), 1u);
  // One more hit would be enough. The spare bullet shows that a hit beyond the last does not score
  // again.
  Plane().Shoot();
  Plane().Shoot();
  for (auto* b : Bullets(*scene)) b->transform().SetPosition({-2, 2, 0});
  scene->Tick(0.02);
  EXPECT_EQ(PW_Score::GameScore, 1);
  EXPECT_EQ(Count<PW_Enemy>(), 0u);
}

TEST_F(PlaneWarPieces, OneBulletHitsOneEnemyEvenWhenTwoOverlapIt) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  ShieldPlane();
  scene->Tick(0.02);
  // Two enemies share one spot, so the single bullet touches both in the same step and must be
  // spent on the first one handled.
  PlaceEnemy(main, 1, 2).SetLief(0);
  PlaceEnemy(main, 1, 2).SetLief(0);
  Plane().Shoot();
  Bullets(*scene)[0]->transform().SetPosition({1, 2, 0});
  scene->Tick(0.02);
  EXPECT_EQ(PW_Score::GameScore, 1);
  EXPECT_EQ(Count<PW_Enemy>(), 1u);
}

TEST_F(PlaneWarPieces, EnemiesGameStartInStepperModeNeedTwoBullets) {
  PW_GameMain& main = StartGame("Stepper");
  scene->Tick(0.02);
  ASSERT_EQ(Count<PW_Enemy>(), 1u);
  EXPECT_EQ(scene->FindObjectOfType<PW_Enemy>()->LiefCount, 1);
  main.OnEndGame();
  // Lets the first game and its enemy disappear, so that the enemy found below belongs to the
  // second game.
  Run(0.05);
  StartGame("HandGrip");
  scene->Tick(0.02);
  EXPECT_EQ(scene->FindObjectOfType<PW_Enemy>()->LiefCount, 0);
}

TEST_F(PlaneWarPieces, ABulletLeavesAsItsYPassesTheTopEdge) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  ShieldPlane();
  scene->Tick(0.02);
  Plane().Shoot();
  engine::WeakRef<PW_bullet> bullet(Bullets(*scene)[0]);
  float lastY = bullet->transform().Position().y;
  while (bullet) {
    lastY = bullet->transform().Position().y;
    scene->Tick(0.01);
  }
  EXPECT_LE(lastY, HalfHeight()) << "it was still below the edge in its last frame";
  // 0.25 leaves room for the distance a bullet covers in one step.
  EXPECT_GT(lastY, HalfHeight() - 0.25f) << "and it went in the frame that took it past";
}

TEST_F(PlaneWarPieces, AHitPlaneNeitherMovesNorShoots) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  scene->Tick(0.02);
  PW_Plane& plane = Plane();
  const engine::Vec3 at = plane.transform().Position();
  // The plane is not shielded here, so this enemy rams it in the next step.
  PlaceEnemy(main, at.x, at.y);
  scene->Tick(0.02);
  ASSERT_TRUE(plane.dieFlag);
  // Counted after the hit, so a shot fired by the calls below would show as a difference.
  const size_t shots = CountShots();
  plane.Shoot();
  plane.MovePos(3);
  plane.MoveSpeed(5);
  EXPECT_EQ(CountShots(), shots);
  EXPECT_TRUE(Bullets(*scene).empty());
  EXPECT_EQ(plane.transform().Position().x, at.x);
}

TEST_F(PlaneWarPieces, ThePlaneStaysOnScreenAtEitherEnd) {
  StartGame("HandGrip");
  PW_Plane& plane = Plane();
  const float hw = HalfWidth();
  // x_max is half of what the screen width leaves beside the plane: a half width of 5 and a plane
  // 1 wide give (10 - 1) / 2 = 4.5. At that centre the plane's outer side just touches the screen
  // edge.
  EXPECT_NEAR(plane.x_max, (2 * hw - plane.transform().localScale.x) / 2, 1e-5);
  plane.MovePos(hw);
  EXPECT_NEAR(plane.transform().Position().x, plane.x_max, 1e-4);
  plane.MovePos(-hw);
  EXPECT_NEAR(plane.transform().Position().x, -plane.x_max, 1e-4);
  EXPECT_NEAR(plane.transform().Position().y, -0.7f * HalfHeight(), 1e-5);
}

TEST_F(PlaneWarPieces, ExplosionsDoNotGrowTheSharedClipAndCallBackOnce) {
  PW_GameMain& main = StartGame("HandGrip");
  StopSpawning(main);
  const engine::Template explosion = scene->FindObjectOfType<PW_Plane>()->p_explosion;
  int ends = 0;
  std::shared_ptr<const engine::AnimationClip> clip;
  // The explosions share one clip. If each added an end event of its own, the clip would hold
  // fifty after this loop and later explosions would call back many times.
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* e = scene->Instantiate(explosion, &EnemyContainer(main));
    auto* ex = e->GetComponent<Pre_Explosion>();
    ex->SetEndFun([&ends] { ++ends; });
    clip = e->GetComponent<engine::Animator>()->clips[0];
    EXPECT_NEAR(e->transform().Position().z, Pre_Explosion::kDepth, 1e-6);
  }
  EXPECT_EQ(clip->events.size(), 1u);
  EXPECT_EQ(clip->events[0].function, "OnAnimationEnd");
  EXPECT_EQ(clip->events[0].time, clip->length);
  Run(1);
  EXPECT_EQ(Count<Pre_Explosion>(), 0u);
  EXPECT_EQ(ends, 50) << "each explosion runs its own callback exactly once";
}

TEST_F(PlaneWarPieces, TheGroundScrollsEndlesslyWithASmallOverlap) {
  StartGame("HandGrip");
  auto* bg = scene->FindObjectOfType<PW_BackGround>();
  ASSERT_NE(bg, nullptr);
  ShieldPlane();
  const float h = bg->screenHeight;
  // A tile is 1.05 screens high. With a half height of 5 it measures 10.5, so a tile covers the
  // screen while its centre is within 0.25 of the middle.
  EXPECT_NEAR(h, 2.1f * HalfHeight(), 1e-5);
  const float hh = HalfHeight();
  for (int i = 0; i < 2500; ++i) {  // 50 s, well inside the game
    scene->Tick(0.02);
    float lo = bg->ground_1->transform().Position().y, hi = bg->ground_2->transform().Position().y;
    // The tiles take turns at being the upper one as they wrap, so they are sorted by height
    // before the edges are compared.
    if (lo > hi) std::swap(lo, hi);
    ASSERT_LE(lo - h / 2, -hh) << "the bottom of the screen is covered, frame " << i;
    ASSERT_GE(hi + h / 2, hh) << "the top of the screen is covered, frame " << i;
    ASSERT_GE(lo + h / 2, hi - h / 2 - 1e-3f) << "no gap between the tiles, frame " << i;
    ASSERT_LE(hi - lo, h + 1e-3f);
    // The centres may lie up to 0.05 closer than one tile height, which is the allowed overlap;
    // 1e-3 absorbs rounding.
    ASSERT_GE(hi - lo, h - 0.05f - 1e-3f);
  }
}

}  // namespace
