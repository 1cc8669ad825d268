/*
 * Checks the displays shown during a game: they copy the PW_Score tallies into their texts,
 * advance the exercise clock, and pass the end button on to the game. The game is replaced by a
 * small component that counts calls and supplies an end template. A display hangs below the game
 * object, finds its game from there, and goes away with it.
 */
#include <gtest/gtest.h>

#include "app/framework/score/BBUI_GameRun.h"
#include "app/framework/score/FBUI_GameRun.h"
#include "app/framework/score/GameHooks.h"
#include "app/framework/score/PWUI_GameRun.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/ScoreTestWorld.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {

// Stands for a game in both roles a display may need: one display calls OnEndGame, the other takes
// the end template and does the replacing itself. The template is empty until a test sets it.
class CountingGame : public engine::Component, public EndableGame, public GameEndSource {
 public:
  int ends = 0;
  engine::Template end;
  void OnEndGame() override { ++ends; }
  const engine::Template& GameEndTemplate() const override { return end; }
};
class EndMarker : public engine::Component {};

using GameRunDisplayTest = ScoreTestWorld;

TEST_F(GameRunDisplayTest, ShowsTheTalliesAndRunsTheClockWhileItExists) {
  engine::GameObject& main = scene->CreateObject("Game");
  main.AddComponent<CountingGame>();
  engine::GameObject& obj = score::AddScoreDisplayObject(main);
  auto& display = obj.AddComponent<FBUI_GameRun>();
  score::LayoutScoreDisplay(obj, display);
  PW_Score::SportCount = 3;
  PW_Score::GameScore = 7;
  Run(1.0, 0.01);
  // The clock is a float sum of a hundred steps of 0.01, so it is compared with a tolerance and
  // not exactly.
  EXPECT_NEAR(PW_Score::SportTime, 1.0f, 1e-4);
  EXPECT_EQ(display.sportCountText->text, "3");
  EXPECT_EQ(display.GameScoreText->text, "7");
  // Destroying the game object takes the display below it along, so half a second more leaves the
  // clock at 1.0.
  main.Destroy();
  Run(0.5);
  EXPECT_NEAR(PW_Score::SportTime, 1.0f, 1e-4) << "the clock stops with the display";
}

TEST_F(GameRunDisplayTest, PlaneWarDisplayEndsTheGameTwoLevelsUp) {
  engine::GameObject& main = scene->CreateObject("Game");
  auto& game = main.AddComponent<CountingGame>();
  engine::GameObject& obj = score::AddScoreDisplayObject(main);
  auto& display = obj.AddComponent<PWUI_GameRun>();
  // The end button gets its action here; the display then looks up the hierarchy for the game and
  // calls it.
  score::LayoutScoreDisplay(obj, display, [&display] { display.OnEndGame(); });
  auto* button = obj.Find("EndButton")->GetComponent<engine::Button>();
  ASSERT_NE(button, nullptr);
  button->Click();
  EXPECT_EQ(game.ends, 1);
}

TEST_F(GameRunDisplayTest, BrickBallDisplayReplacesTheGameByItsEndTemplate) {
  engine::GameObject& screens = scene->CreateObject("Screens");
  engine::GameObject& main = scene->CreateObject("Game", &screens);
  auto& game = main.AddComponent<CountingGame>();
  game.end = engine::Template("End", [](engine::GameObject& r) { r.AddComponent<EndMarker>(); });
  engine::GameObject& obj = score::AddScoreDisplayObject(main);
  auto& display = obj.AddComponent<BBUI_GameRun>();
  display.OnEndGame();
  Run(0.02);
  EXPECT_EQ(Count<EndMarker>(), 1u);
  EXPECT_EQ(Count<CountingGame>(), 0u);
  // The end screen takes the game's place under the same parent, not at the root of the scene.
  EXPECT_EQ(scene->FindObjectOfType<EndMarker>()->gameObject().Parent(), &screens);
}

}  // namespace
