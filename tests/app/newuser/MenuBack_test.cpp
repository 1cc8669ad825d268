// Settings opened from a menu and left by Back leaves exactly one live menu, and the next game is the screen on top.
#include "AppWorld.h"
#include "app/flow/UI_Settings.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/menus/UIG_GameMenu.h"
#include "app/menus/UIG_Stepper.h"

namespace {

class MenuBack : public AppWorld {};

TEST_F(MenuBack, SettingsAndBackLeaveOneLiveMenuAndTheGameOnTop) {
  prefs.SetString("gameMode", "Stepper");
  ScriptSlot(1, "Stepper");
  Open("UIG_ModeSlect");
  ASSERT_EQ(Count<UIG_GameMenu>(), 1u);
  for (int round = 0; round < 2; ++round) {
    Press("Settings");
    ASSERT_NE(Live<UI_Settings>(), nullptr);
    EXPECT_EQ(Count<UIG_GameMenu>(), 0u) << "the menu gives way to the settings screen";
    Press("BackButton");
    EXPECT_EQ(Live<UI_Settings>(), nullptr);
    ASSERT_EQ(Count<UIG_GameMenu>(), 1u) << "round " << round;
    EXPECT_EQ(Live<UIG_Stepper>()->gameObject().Parent(), screens) << "the menu is a screen, not a child of one";
  }
  Press("Game_PlaneWar");
  ASSERT_NE(Live<PW_GameMain>(), nullptr);
  EXPECT_EQ(Count<UIG_GameMenu>(), 0u) << "no stale menu stays over or under the game";
}

TEST_F(MenuBack, ALanguageChangedInSettingsShowsOnTheOneMenuAfterBack) {
  prefs.SetString("gameMode", "Stepper");
  ScriptSlot(1, "Stepper");
  Open("UIG_ModeSlect");
  Press("Settings");
  auto* s = Live<UI_Settings>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->languageDropdown, nullptr);
  // Open the language list and pick the second entry with the arrow keys.
  Press("LanguageDropdown");
  Key("Down");
  Key("Return");
  ASSERT_EQ(UI_Language::Exit, "exit");
  Press("BackButton");
  ASSERT_EQ(Count<UIG_GameMenu>(), 1u);
  EXPECT_EQ(Live<UIG_GameMenu>()->Exit->text, "exit");
}

}  // namespace
