#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/framework/PW_Calibration.h"
#include "app/framework/PW_Filter2.h"
#include "app/framework/score/DSUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "app/games/dropstar/DS_Ball.h"
#include "app/games/dropstar/DS_GameMain.h"
#include "app/games/dropstar/DS_Obstacle.h"
#include "app/games/dropstar/DS_Obstacles.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/ui/Selectable.h"

namespace {

class DropMenuStandIn : public engine::Component {};

class DropStarWorld : public ScoreTestWorld {
 protected:
  void SetUp() override {
    ScoreTestWorld::SetUp();
    PW_Score::gameType = "DropStar";
    settings.Set("dsSeed", "9");
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<DropMenuStandIn>(); });
    dropstar::RegisterTemplates(reg);
    screens = &scene->CreateObject("Screens");
  }
  DS_GameMain& Start(int32_t reading = 0) {
    ScriptSlot(1, "Stepper", reading);
    engine::GameObject* o = scene->Instantiate("DropStar", screens);
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<DS_GameMain>();
  }
  DS_Obstacles& Rows(DS_GameMain& main) { return *main.gameObject().Find("Obstacles")->GetComponent<DS_Obstacles>(); }
  std::vector<DS_Obstacle*> LiveRows(DS_GameMain& main) {
    std::vector<DS_Obstacle*> out;
    for (auto* c : Rows(main).gameObject().transform().Children())
      if (!c->gameObject().IsDestroying())
        if (auto* r = c->gameObject().GetComponent<DS_Obstacle>()) out.push_back(r);
    return out;
  }
  DS_Ball& Ball() { return *scene->FindObjectOfType<DS_Ball>(); }
  engine::Collider::Bounds BoundsOf(engine::GameObject& o) { return o.GetComponent<engine::Collider>()->WorldBounds(); }
  // Steers like a player who keeps the top row's gap under the ball, with readings the device can give
  // (within [low, high]) and mapped the way the game maps them; returns the frames run.
  int PlayToTheEnd(int maxFrames, int32_t low = -100000, int32_t high = 100000) {
    int frame = 0;
    for (; frame < maxFrames; ++frame) {
      auto* main = scene->FindObjectOfType<DS_GameMain>();
      if (!main) break;
      auto rows = LiveRows(*main);
      if (!rows.empty()) {
        const double want = Rows(*main).ReadingAt(-rows.front()->gapCentre);
        SetReading(1, std::clamp(static_cast<int32_t>(std::lround(want)), low, high));
      }
      scene->Tick(0.01);
    }
    return frame;
  }
  // The calibration screen's view half width on this scene's screen.
  float CalibrationHalfWidth() const {
    return PW_Calibration::kViewHalfHeight * static_cast<float>(scene->ScreenWidth()) /
           static_cast<float>(scene->ScreenHeight());
  }
  engine::GameObject* screens = nullptr;
};

TEST_F(DropStarWorld, SixStartRowsWithGapsAlternatelyRightAndLeft) {
  DS_GameMain& main = Start();
  scene->Tick(0.01);
  const auto rows = LiveRows(main);
  ASSERT_EQ(rows.size(), 6u);
  const DS_GameMain::Course course = DS_GameMain::CourseOf(main.gameObject());
  const float w = course.Width();
  for (size_t i = 0; i < rows.size(); ++i) {
    DS_Obstacle& row = *rows[i];
    // Rows are 15 apart starting one step below zero: -15 for the first, -90 for the sixth, which
    // is also the obstacle_y expected below.
    const float y = -15.f * static_cast<float>(i + 1);
    EXPECT_FLOAT_EQ(row.transform().Position().y, y) << i;
    // Multiplying by the side's sign lets one pair of bounds serve both right and left gaps.
    const float side = i % 2 == 0 ? 1.f : -1.f;
    EXPECT_GE(side * row.gapCentre, 0.1f * w - 1e-3f) << i;
    EXPECT_LE(side * row.gapCentre, 0.5f * w + 1e-3f) << i;
    // The gap as the colliders make it: bars' inner ends on its edges, the channel filling it at the row's height.
    const auto right = BoundsOf(*row.pipe1), left = BoundsOf(*row.pipe2);
    const auto channel = BoundsOf(*row.gameObject().Find("Channel"));
    // pipe1 is the bar to the right of the gap and pipe2 the one to the left. Both are measured on
    // collider bounds, since contacts depend on those and not on the stored gap values.
    EXPECT_NEAR(right.min.x, row.gapCentre + row.gapWidth / 2, 1e-3) << i;
    EXPECT_NEAR(left.max.x, row.gapCentre - row.gapWidth / 2, 1e-3) << i;
    EXPECT_NEAR(channel.min.x, left.max.x, 1e-3) << i;
    EXPECT_NEAR(channel.max.x, right.min.x, 1e-3) << i;
    EXPECT_NEAR((channel.min.y + channel.max.y) / 2, y, 1e-3) << "the channel sits at its row's own height";
    EXPECT_NEAR(right.max.y - right.min.y, 0.2f * w, 1e-3) << i;
    EXPECT_GE(row.gapWidth, 0.3f * w - 1e-3f);
    EXPECT_LE(row.gapWidth, 0.5f * w + 1e-3f);
  }
  EXPECT_FLOAT_EQ(main.obstacle_y, -90);
  EXPECT_EQ(main.index, 6);
}

TEST_F(DropStarWorld, SizesComeFromTheGamesOwnCamera) {
  DS_GameMain& main = Start();
  ASSERT_NE(main.camera, nullptr);
  EXPECT_EQ(main.camera->gameObject().name, "Camera");
  EXPECT_EQ(main.camera->gameObject().Parent(), &main.gameObject());
  const DS_GameMain::Course course = DS_GameMain::CourseOf(main.gameObject());
  EXPECT_FLOAT_EQ(course.halfHeight, main.camera->HalfHeight());
  // The course is a column in the middle: on wide screens its width stops growing at
  // kColumnAspect, on narrower ones it follows the camera's aspect.
  EXPECT_FLOAT_EQ(course.halfWidth, main.camera->HalfHeight() *
                                        std::min(main.camera->aspect, DS_GameMain::kColumnAspect));
  EXPECT_FLOAT_EQ(Ball().screenWidth, course.halfWidth);
  EXPECT_FLOAT_EQ(Ball().transform().localScale.x, 0.15f * course.halfWidth);
  EXPECT_FLOAT_EQ(Ball().pos_y, course.halfHeight);
  EXPECT_FLOAT_EQ(Rows(main).screenWidth, course.halfWidth);
}

TEST_F(DropStarWorld, BallBouncesUpAtFifteenWhateverItsFallingSpeed) {
  for (float fall : {0.f, -8.f, -30.f}) {
    // Scores carry over between passes, and the check for 0 below needs a clean start.
    PW_Score::InitAll();
    DS_GameMain& main = Start();
    scene->Tick(0.01);
    // Over the middle of the first row's bar, whichever side its gap is.
    const DS_Obstacle& row = *LiveRows(main).front();
    // Puts the gap one full gap width beside the ball. With centre 4 and width 3 the reading is
    // -1, so the gap moves to 3 and spans 1.5 to 4.5, leaving a bar at x = 0.
    SetReading(1, static_cast<int32_t>(std::lround(row.gapCentre > 0 ? -row.gapCentre + row.gapWidth : -row.gapCentre - row.gapWidth)));
    // 3 units above the first row, which lies at -15.
    Ball().pos_y = -15 + 3.f;
    Ball().speed_y = fall;
    float first = 0;
    // Stops at the first upward speed, before later ticks can slow it. The limit of 200 ticks
    // keeps a ball that never bounces from hanging the test.
    for (int i = 0; i < 200 && first <= 0; ++i) {
      scene->Tick(0.01);
      if (Ball().speed_y > 0) first = Ball().speed_y;
    }
    EXPECT_FLOAT_EQ(first, 15) << "falling at " << fall;
    EXPECT_EQ(PW_Score::GameScore, 0);
    // Ball() and the row lookups must find the next pass's game, not this one.
    main.gameObject().Destroy();
    scene->Tick(0.01);
  }
}

TEST_F(DropStarWorld, RowsFollowTheCalibratedStepperUnsmoothedWithinHalfTheWidth) {
  PW_Calibration{100, 0.5f}.Store(prefs);
  DS_GameMain& main = Start(100);
  scene->Tick(0.01);
  const float hw = DS_GameMain::CourseOf(main.gameObject()).halfWidth;
  // The calibration maps onto the calibration screen's view; the course is wider and gets the same share.
  const float stretch = hw / CalibrationHalfWidth();
  const struct {
    int32_t reading;
    float x;
  } cases[] = {{110, 5 * stretch}, {90, -5 * stretch}, {100, 0}, {1000, hw}, {-1000, -hw}};
  for (const auto& c : cases) {
    SetReading(1, c.reading);
    Run(0.02);
    for (DS_Obstacle* row : LiveRows(main)) EXPECT_FLOAT_EQ(row->transform().Position().x, c.x) << c.reading;
  }
}

// A stepper that travels 150 .. 250, calibrated on the calibration screen: its ends must reach the course's
// edges, or some gaps can never be brought under the ball.
TEST_F(DropStarWorld, CalibratedFullTravelCoversTheWholeCourse) {
  const int32_t low = 150, high = 250;
  PW_Calibration{200, CalibrationHalfWidth() / 50.f}.Store(prefs);
  DS_GameMain& main = Start(200);
  scene->Tick(0.01);
  const float hw = DS_GameMain::CourseOf(main.gameObject()).halfWidth;
  for (const auto& [reading, x] : {std::pair{high, hw}, std::pair{low, -hw}, std::pair{200, 0.f}}) {
    SetReading(1, reading);
    Run(0.02);
    EXPECT_NEAR(LiveRows(main).front()->transform().Position().x, x, 1e-3f) << reading;
  }
  engine::WeakRef<DS_GameMain> game(&main);
  PlayToTheEnd(60000, low, high);
  EXPECT_FALSE(game) << "every gap within the calibrated travel: the course can be finished";
  EXPECT_EQ(PW_Score::GameScore, 95);
}

TEST_F(DropStarWorld, WithoutCalibrationTheRawReadingIsTheRowPosition) {
  DS_GameMain& main = Start(0);
  scene->Tick(0.01);
  SetReading(1, 3);
  Run(0.02);
  EXPECT_FLOAT_EQ(LiveRows(main).front()->transform().Position().x, 3);
}

TEST_F(DropStarWorld, OneMovementPerFullCourseWidthOfRowTravel) {
  DS_GameMain& main = Start(0);
  scene->Tick(0.01);
  const float hw = DS_GameMain::CourseOf(main.gameObject()).halfWidth;
  // Rounded up so that the reading reaches past the edge and the clamp puts the row exactly on it;
  // half is rounded down to stay inside.
  const int32_t edge = static_cast<int32_t>(std::ceil(hw));
  const int32_t half = static_cast<int32_t>(std::floor(hw / 2));
  SetReading(1, -edge);  // clamped: travel hw
  Run(0.02);
  SetReading(1, edge);  // travel 2 hw more: 3 hw in all, past one width
  Run(0.02);
  EXPECT_EQ(PW_Score::SportCount, 1);
  // The whole gathered 3 hw is cleared by one count; the hw beyond the full width is not carried
  // over.
  EXPECT_FLOAT_EQ(Rows(main).pos_count, 0);
  SetReading(1, half);
  Run(0.02);
  // From the edge to half and back is about one hw. With hw = 6 that is 3 + 3 = 6, short of the 12
  // a count needs.
  SetReading(1, edge);
  Run(0.02);
  EXPECT_EQ(PW_Score::SportCount, 1) << "not yet a full width since the last count";
}

TEST_F(DropStarWorld, CameraGlidesAfterTheCourseNinetyAboveTheLowestRow) {
  DS_GameMain& main = Start();
  // Bandwidth 0.3 gives kp as the square of 2 pi x 0.3, about 1.885 squared, and kd as -1.99 x
  // 1.885.
  EXPECT_FLOAT_EQ(main.filter2.kp, 3.553058f);
  EXPECT_FLOAT_EQ(main.filter2.kd, -3.751062f);
  scene->Tick(0.01);
  // The lowest row is at -90, and 90 above it is 0. One more row at -105 makes the target -15.
  EXPECT_FLOAT_EQ(main.CameraTarget(), 0);
  // The ball out of play, so only this one row is passed.
  Ball().gameObject().GetComponent<engine::Collider>()->enabled = false;
  main.AddObstacle();  // as after a passed gap
  EXPECT_FLOAT_EQ(main.CameraTarget(), -15);
  // A second filter fed the same steps and target has to agree with the camera at every step, so
  // both must start from rest at 0.
  PW_Filter2 expected;
  expected.SetBandwidth(0.3f);
  float previous = main.camera->transform().Position().y;
  for (int step = 0; step < 500; ++step) {
    scene->Tick(0.02);
    const float y = main.camera->transform().Position().y;
    EXPECT_FLOAT_EQ(y, expected.Run(0.02f, -15)) << step;
    ASSERT_LE(y, previous + 1e-6f) << "no overshoot back up";
    previous = y;
  }
  EXPECT_NEAR(previous, -15, 0.5f);
}

TEST_F(DropStarWorld, PassingTheNinetyFifthGapEndsTheGameShowingNinetyFive) {
  DS_GameMain& main = Start();
  // The game is destroyed during play, so main must not be touched afterwards; the weak reference
  // turns false instead.
  engine::WeakRef<DS_GameMain> game(&main);
  // The limit is 600 seconds of game time, so a course that never ends fails on the next line and
  // does not loop on.
  PlayToTheEnd(60000);
  ASSERT_FALSE(game) << "the course ended";
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(PW_Score::GameScore, 95);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_NE(shell.reports[0].find("GameScore=95"), std::string::npos) << shell.reports[0];
  // The last point has to be scored before the end adds up the sums, otherwise this would read 94.
  EXPECT_EQ(PW_Score::GameScore_sum, 95) << "the panel's sums hold the last point";
}

TEST_F(DropStarWorld, StillStepperNeverEnds) {
  DS_GameMain& main = Start(0);
  // Two minutes with an unchanged reading: the rows stand still, so the ball keeps bouncing on a
  // bar and no travel gathers.
  Run(120, 0.02);
  EXPECT_FALSE(main.HasEnded());
  EXPECT_EQ(Count<FB_GameEnd>(), 0u);
  EXPECT_LE(PW_Score::GameScore, 1) << "at most a first gap that happened to lie under the ball";
  EXPECT_EQ(PW_Score::SportCount, 0);
}

TEST_F(DropStarWorld, ExerciseTimeIsCountedOnceByTheScoreDisplay) {
  Start();
  Run(3);
  // Time added in two places would show about 6 here.
  EXPECT_NEAR(PW_Score::SportTime, 3.0f, 0.02f);
}

TEST_F(DropStarWorld, EndControlPressedAsTheCourseEndsMakesOnePanel) {
  DS_GameMain& main = Start();
  scene->Tick(0.01);
  // Moves the row index close to the end, so that the single AddObstacle below finishes the course
  // without 94 gaps being played.
  main.index = DS_GameMain::kLastRow - 2;
  auto* display = scene->FindObjectOfType<DSUI_GameRun>();
  ASSERT_NE(display, nullptr);
  // The last gap passed and the end control pressed in one frame.
  PW_Score::GameScore = 94;
  main.AddObstacle();
  // Both ends are asked for before the tick, so the second comes while the game object still
  // exists.
  display->OnEndGame();
  scene->Tick(0.01);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(PW_Score::SportCount_sum, PW_Score::SportCount);
  // AddObstacle alone gives no point, so the score stays 94. Sums added by both ends would give
  // 188.
  EXPECT_EQ(PW_Score::GameScore_sum, 94);
}

TEST_F(DropStarWorld, EndButtonShowsThePanelWithTheMovesCounted) {
  DS_GameMain& main = Start();
  scene->Tick(0.01);
  // A value set by hand, as no rows are moved, which makes it easy to find in the report.
  PW_Score::SportCount = 7;
  engine::GameObject* button = main.gameObject().FindDeep("EndButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetComponent<engine::Button>()->Click());
  scene->Tick(0.01);
  EXPECT_EQ(Count<FB_GameEnd>(), 1u);
  EXPECT_EQ(Count<DS_GameMain>(), 0u);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_NE(shell.reports[0].find("SportCount=7"), std::string::npos) << shell.reports[0];
}

TEST_F(DropStarWorld, APassedGapScoresOnceEvenWithTwoContactsInOneStep) {
  DS_GameMain& main = Start();
  scene->Tick(0.01);
  DS_Obstacle& row = *LiveRows(main).front();
  engine::Collider* channel = row.gameObject().Find("Channel")->GetComponent<engine::Collider>();
  // The contacts are delivered by hand with no tick between them, so the passed row still exists
  // for the second one.
  Ball().OnTriggerEnter(*channel);
  Ball().OnTriggerEnter(*channel);
  EXPECT_EQ(PW_Score::GameScore, 1);
  // Six start rows plus one: a second accepted contact would have added another row.
  EXPECT_EQ(main.index, 7);
  scene->Tick(0.01);
  // The passed row is gone and the new one has taken its place, so the count stays at six.
  EXPECT_EQ(LiveRows(main).size(), 6u);
}

}  // namespace

#include "app/framework/score/PlayerRun.h"

namespace {

class DropStarWithThePlayer : public DropStarWorld, public ::testing::WithParamInterface<std::tuple<bool, unsigned>> {
 protected:
  void SetUp() override {
    DropStarWorld::SetUp();
    settings.Set("device", "sim");
    settings.Set("simPattern", "player");
    settings.Set("simSeed", std::to_string(std::get<1>(GetParam())));
    settings.Set("dsSeed", std::to_string(std::get<1>(GetParam())));
    // A stepper travelling 150 .. 250, as the calibration screen stores it.
    if (std::get<0>(GetParam())) PW_Calibration{200, CalibrationHalfWidth() / 50.f}.Store(prefs);
  }
};

// The course ends at the 95th gap (or the end control at 140 s). The star bounces on a bar it misses and
// falls on; a player who brings each gap under it passes a gap at least every 2.5 s of play.
TEST_P(DropStarWithThePlayer, PassesGapsToTheCoursesEndOrTheEndControl) {
  scene->Instantiate("DropStar", screens);
  PlayFor(*scene, 150, 140);
  const auto panels = PlayedPanels(shell.reports);
  ASSERT_FALSE(panels.empty());
  const PlayedPanel first = panels.front();
  EXPECT_TRUE(first.score == DS_GameMain::kLastRow - DS_GameMain::kStartRows || first.seconds >= 130)
      << "the course's end or the end control: " << first.score << " in " << first.seconds << " s";
  EXPECT_GE(first.score, static_cast<int>(first.seconds / 2.5));
  EXPECT_GT(first.moves, 0);
}

INSTANTIATE_TEST_SUITE_P(CalibratedOrNot, DropStarWithThePlayer,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kPlayerSeeds)));

}  // namespace
