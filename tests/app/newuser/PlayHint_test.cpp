// Every game opened from a menu says, over its first seconds, how this device (or the mouse and keys on the
// simulated device) plays it; then the line goes and the game plays on as before.
#include "AppWorld.h"
#include "app/framework/score/PlayHint.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/menus/UIG_GameMenu.h"

namespace {

class PlayHintTest : public AppWorld {
 protected:
  engine::Text* HintLine() {
    engine::GameObject* h = Shown("PlayHint");
    return h ? h->Find("Text")->GetComponent<engine::Text>() : nullptr;
  }
};

TEST_F(PlayHintTest, EachGameFromItsMenuShowsHowToPlayAndThenClearsTheWay) {
  struct Case {
    const char* menuMode;
    const char* tile;
    const std::string* how;
    const std::string* sim;
  };
  const Case cases[] = {
      {"Stepper", "Game_PlaneWar", &UI_Language::HintPlaneWarStepper, &UI_Language::HintSimStepper},
      {"Stepper", "Game_FlappyBird", &UI_Language::HintFlappyBirdStepper, &UI_Language::HintSimStepper},
      {"Stepper", "Game_BrickBall", &UI_Language::HintBrickBall, &UI_Language::HintSimStepper},
      {"Stepper", "Game_DropStar", &UI_Language::HintDropStar, &UI_Language::HintSimStepper},
      {"HandGrip", "Game_PlaneWar", &UI_Language::HintPlaneWarGrip, &UI_Language::HintSimGrip},
      {"HandGrip", "Game_FlappyBird", &UI_Language::HintFlappyBirdGrip, &UI_Language::HintSimGrip},
      {"HandGrip", "Game_GripJump", &UI_Language::HintGripJump, &UI_Language::HintSimGrip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menuMode) + " " + c.tile);
    for (auto* root : scene->Roots())
      if (root->gameObject().name == "Screens")
        for (auto* child : root->Children()) child->gameObject().Destroy();
    Tick();
    prefs.SetString("gameMode", c.menuMode);
    ScriptSlot(1, c.menuMode);
    Open("UIG_ModeSlect");
    Press(c.tile);
    ASSERT_EQ(Count<UIG_GameMenu>(), 0u) << "the game did not open";
    engine::Text* line = HintLine();
    ASSERT_NE(line, nullptr) << "no hint shown";
    EXPECT_EQ(line->text, *c.how + UI_Language::HintSeparator + *c.sim);
    Seconds(PlayHint::kShowSeconds + 0.5);
    EXPECT_EQ(HintLine(), nullptr) << "the hint stays over the play";
  }
}

TEST_F(PlayHintTest, TheHintGoesWhileTheGamePlaysOnUnchanged) {
  // Enemies of a seed that do not end the play within the hint's time; a random one sometimes did.
  settings.Set("pwSeed", "3");
  prefs.SetString("gameMode", "Stepper");
  ScriptSlot(1, "Stepper");
  Open("UIG_ModeSlect");
  Press("Game_PlaneWar");
  ASSERT_NE(HintLine(), nullptr);
  Seconds(PlayHint::kShowSeconds - 1);
  EXPECT_NE(HintLine(), nullptr) << "shown for its whole time";
  Seconds(1.5);
  EXPECT_EQ(HintLine(), nullptr);
  EXPECT_NE(Live<PW_GameMain>(), nullptr) << "the game plays on: its own minute is untouched";
  EXPECT_EQ(Shown("PWUI_GameEnd"), nullptr);
}

TEST_F(PlayHintTest, ARealDeviceGetsNoMouseHintAndAnUnknownGameNoLine) {
  EXPECT_EQ(PlayHint::Text("BrickBall", "Stepper", false), UI_Language::HintBrickBall);
  EXPECT_EQ(PlayHint::Text("Mathc3Game", "Stepper", true), "");
  UI_Language::SelectEnglish();
  EXPECT_EQ(PlayHint::Text("PlaneWar", "HandGrip", true),
            "Squeeze the grip to fire; the plane follows the enemies by itself · simulated device: click, or press Space");
}

}  // namespace
