// The mode selector's choice by stored mode and user, and the game menus' connection gate, game words and
// screens.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/menus/UIG_Cadence.h"
#include "app/menus/UIG_HandGrip.h"
#include "app/menus/UIG_JumpJump.h"
#include "app/menus/UIG_Lock.h"
#include "app/menus/UIG_ModeSlect.h"
#include "app/menus/UIG_Stepper.h"
#include "app/menus/UI_Ble.h"
#include "app/menus/UI_Blutooth.h"
#include "app/menus/UI_None.h"
#include "app/menus/UI_SportSlect.h"
#include "app/web/WebTest.h"
#include "MenuWorld.h"

namespace {

using MenuRouting = MenuWorld;

struct RouteCase {
  const char* gameMode;
  const char* userName;
  const char* builtInSetting;  // nullptr: the default
  const char* menu;
};

// Checks in a fixed order and returns the first menu that is live, or "" when none of the five is.
// A menu already marked for destruction does not count, and a second open menu would go unnoticed.
std::string OpenMenuName(MenuWorld& w) {
  if (w.Live<UIG_HandGrip>()) return "UIG_HandGrip";
  if (w.Live<UIG_Stepper>()) return "UIG_Stepper";
  if (w.Live<UIG_Cadence>()) return "UIG_Cadence";
  if (w.Live<UIG_JumpJump>()) return "UIG_JumpJump";
  if (w.Live<UI_None>()) return "UI_None";
  return "";
}

TEST_F(MenuRouting, TheSelectorOpensTheMenuOfTheStoredModeInItsOwnPlace) {
  const RouteCase cases[] = {
      {"HandGrip", "", nullptr, "UIG_HandGrip"},
      {"Stepper", "", nullptr, "UIG_Stepper"},
      {"JumpJump", "", nullptr, "UIG_JumpJump"},
      {"Keyboard_Ride", "", nullptr, "UIG_Cadence"},
      {"Keyboard_Run", "someone", nullptr, "UIG_Cadence"},
      {"", "someone", nullptr, "UI_None"},
      {"stepper", "", nullptr, "UI_None"},  // words compare exactly
      {"", "vkw37", nullptr, "UIG_HandGrip"},
      {"Stepper", "vkw37", nullptr, "UIG_Stepper"},  // a stored mode wins over the built-in account
      {"", "vkw37", "", "UI_None"},                  // the built-in account switched off
      {"", "alice", "alice", "UIG_HandGrip"},
      {"", "", "", "UI_None"},  // an empty user is never the switched-off account
  };
  // The rows share one scene and one set of preferences, so each row writes all three inputs again
  // and removes its menu at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode '") + c.gameMode + "', user '" + c.userName + "'");
    prefs.SetString("gameMode", c.gameMode);
    prefs.SetString("userName", c.userName);
    // A null entry writes the default name back, because an earlier row's value would otherwise
    // stay. An empty string is a different case: it is stored as it is and switches the account
    // off.
    if (c.builtInSetting) settings.Set("builtInAccount", c.builtInSetting);
    else settings.Set("builtInAccount", "vkw37");
    engine::GameObject* selector = scene->Instantiate("UIG_ModeSlect", screens);
    ASSERT_NE(selector, nullptr);
    // By the end of these two frames the selector must have opened its menu and removed itself.
    Tick(2);
    EXPECT_EQ(Count<UIG_ModeSlect>(), 0u);
    EXPECT_EQ(OpenMenuName(*this), c.menu);
    engine::GameObject* menu = nullptr;
    // The game menus are found through their shared base type; UI_None needs its own lookup.
    if (auto* m = Live<UIG_GameMenu>()) menu = &m->gameObject();
    if (auto* m = Live<UI_None>()) menu = &m->gameObject();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, c.menu);
    EXPECT_EQ(menu->Parent(), screens) << "made under the selector's parent";
    EXPECT_TRUE(shell.keepScreenOn);
    menu->Destroy();
    Tick();
  }
}

TEST_F(MenuRouting, WithoutADeviceTheStepperMenuPromptsAndLeavesTheTalliesAlone) {
  auto& menu = *Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  // Marker words, so that a write to either tally by the refused choice would show.
  PW_Score::sportType = "before";
  PW_Score::gameType = "before";
  menu.OnSlectGmae("PlaneWar");
  Tick();
  EXPECT_EQ(Count<UI_Ble>(), 1u);
  EXPECT_EQ(Live<UI_Ble>()->gameObject().Parent(), &menu.gameObject()) << "laid over the menu";
  EXPECT_EQ(PW_Score::sportType, "before");
  EXPECT_EQ(PW_Score::gameType, "before");
  EXPECT_EQ(StandIn(), "");
  // The first prompt is still open, so a second one brings the count to 2.
  menu.OnAdjust();
  Tick();
  EXPECT_EQ(Count<UI_Ble>(), 2u) << "calibration needs the device too";
  EXPECT_EQ(StandIn(), "");
}

TEST_F(MenuRouting, AConnectedSlotOneOpensEachGameWithItsWords) {
  struct GameCase {
    const char* menu;
    const char* word;
    const char* screen;  // "" : the lock notice
    const char* sport;   // the sport word afterwards
  };
  // Stepper and HandGrip menus write their own name as the sport word. The Cadence rows expect
  // "kept", since that menu must leave the word alone, and its game words differ from the screen
  // names: Run opens CD_RunMain.
  const GameCase cases[] = {
      {"UIG_Stepper", "PlaneWar", "PlaneWar", "Stepper"},   {"UIG_Stepper", "FlappyBird", "FlappyBird", "Stepper"},
      {"UIG_Stepper", "DropStar", "DropStar", "Stepper"},   {"UIG_Stepper", "BrickBall", "BrickBall", "Stepper"},
      {"UIG_Stepper", "JumpBall", "", "Stepper"},           {"UIG_HandGrip", "PlaneWar", "PlaneWar", "HandGrip"},
      {"UIG_HandGrip", "FlappyBird", "FlappyBird", "HandGrip"}, {"UIG_HandGrip", "GripJump", "GripJump", "HandGrip"},
      {"UIG_HandGrip", "TikTok", "TikTok", "HandGrip"},     {"UIG_HandGrip", "DouYin", "DouYin", "HandGrip"},
      {"UIG_HandGrip", "Mathc3Game", "", "HandGrip"},       {"UIG_Cadence", "Run", "CD_RunMain", "kept"},
      {"UIG_Cadence", "Rider", "CD_RideMain", "kept"},      {"UIG_Cadence", "Jump", "", "kept"},
  };
  // The slot stays a Stepper for all rows, so the HandGrip and Cadence rows also show that a
  // connected device of another mode lets the games open.
  ScriptSlot(1, "Stepper");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " " + c.word);
    engine::GameObject* menu = Open(c.menu);
    // Set after the menu opens, so that this is the value the choice finds.
    PW_Score::sportType = "kept";
    if (auto* m = menu->GetComponent<UIG_Stepper>()) m->OnSlectGmae(c.word);
    if (auto* m = menu->GetComponent<UIG_HandGrip>()) m->OnSlectGmae(c.word);
    if (auto* m = menu->GetComponent<UIG_Cadence>()) m->OnSlectGmae(c.word);
    // The words are checked before the next frame: they must be set inside the call, for locked
    // games as well.
    EXPECT_EQ(PW_Score::gameType, c.word);
    EXPECT_EQ(PW_Score::sportType, c.sport);
    Tick();
    EXPECT_EQ(Count<UI_Ble>(), 0u);
    if (*c.screen) {
      EXPECT_EQ(StandIn(), c.screen);
      EXPECT_EQ(Count<UIG_GameMenu>(), 0u) << "the game replaces the menu";
      Live<ScreenStandIn>()->gameObject().Destroy();
    } else {
      EXPECT_EQ(StandIn(), "");
      EXPECT_EQ(Count<UIG_Lock>(), 1u);
      // With the frame ticked above this makes 41 frames of 0.01 s, or 0.41 s; the 15 after it
      // bring the total to 0.56 s, past the 0.5 s at which the notice must be gone.
      Tick(40);
      EXPECT_EQ(Count<UIG_Lock>(), 1u) << "still shown at 0.4 s";
      Tick(15);
      EXPECT_EQ(Count<UIG_Lock>(), 0u) << "gone after 0.5 s";
      EXPECT_NE(Live<UIG_GameMenu>(), nullptr) << "the menu stays";
      menu->Destroy();
    }
    Tick();
  }
}

TEST_F(MenuRouting, TheBuiltInAccountPlaysOnTheHandGripMenuWithoutADeviceOnly) {
  // No slot is scripted in this test, so a game that opens does so through the account alone.
  prefs.SetString("userName", "vkw37");
  Open("UIG_HandGrip")->GetComponent<UIG_HandGrip>()->OnSlectGmae("FlappyBird");
  Tick();
  EXPECT_EQ(StandIn(), "FlappyBird");
  EXPECT_EQ(PW_Score::sportType, "HandGrip");
  Live<ScreenStandIn>()->gameObject().Destroy();
  Open("UIG_Stepper")->GetComponent<UIG_Stepper>()->OnSlectGmae("PlaneWar");
  Tick();
  EXPECT_EQ(StandIn(), "");
  EXPECT_EQ(Count<UI_Ble>(), 1u);

  settings.Set("builtInAccount", "");
  Live<UIG_Stepper>()->gameObject().Destroy();
  Open("UIG_HandGrip")->GetComponent<UIG_HandGrip>()->OnSlectGmae("FlappyBird");
  Tick();
  EXPECT_EQ(StandIn(), "") << "switched off, the name is an ordinary account";
}

TEST_F(MenuRouting, AHandGripChoiceIsIgnoredWhileTheLinkCheckRuns) {
  ScriptSlot(1, "HandGrip");
  auto& menu = *Open("UIG_HandGrip")->GetComponent<UIG_HandGrip>();
  ASSERT_NE(menu.gameObject().Find("WebTest"), nullptr);
  EXPECT_NE(menu.gameObject().Find("WebTest")->GetComponent<WebTest>(), nullptr) << "the checker is on the menu";
  // The lock is set by hand and OnCheck is called directly, so the test plays the checker's part
  // and waits for no network reply.
  menu.web_test_lock = true;
  menu.OnSlectGmae("TikTok");
  Tick();
  EXPECT_EQ(StandIn(), "");
  EXPECT_EQ(menu.tgt_game, "");
  // The ignored choice left the target empty, so it is filled in here for OnCheck to act on.
  menu.tgt_game = "DouYin";
  menu.OnCheck("fail");
  Tick();
  EXPECT_FALSE(menu.web_test_lock);
  EXPECT_EQ(Count<UIG_Lock>(), 1u);
  // The target is not set again, so this also shows that a failed check keeps it: "ok" opens the
  // DouYin chosen before the failure.
  menu.OnCheck("ok");
  Tick();
  EXPECT_EQ(StandIn(), "DouYin");
}

TEST_F(MenuRouting, ToolButtonsOpenRecordsSettingsCalibrationAndTheBluetoothPage) {
  ScriptSlot(1, "Stepper");
  auto& first = *Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  first.OnToScore();
  Tick();
  ASSERT_EQ(StandIn(), "UI_Score");
  EXPECT_EQ(Live<ScreenStandIn>()->gameObject().Parent(), &first.gameObject()) << "over the menu";
  Live<ScreenStandIn>()->gameObject().Destroy();
  first.OnToSettings();
  Tick();
  EXPECT_EQ(StandIn(), "UI_Settings");
  EXPECT_EQ(Count<UIG_Stepper>(), 0u) << "settings takes the menu's place";
  EXPECT_EQ(Live<ScreenStandIn>()->gameObject().Parent(), screens);
  Live<ScreenStandIn>()->gameObject().Destroy();
  Tick();
  auto& menu = *Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  menu.OnExit();
  EXPECT_TRUE(shell.quitRequested);
  menu.OnToBluetooth();
  Tick();
  EXPECT_EQ(Count<UIG_Stepper>(), 0u);
  ASSERT_NE(Live<UI_Blutooth>(), nullptr);
  EXPECT_EQ(Live<UI_Blutooth>()->gameObject().Parent(), screens);

  auto& again = *Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  again.OnAdjust();
  Tick();
  EXPECT_EQ(StandIn(), "PWUI_Adjust");
}

class MenuRoutingWithoutGames : public MenuWorld {
 protected:
  MenuRoutingWithoutGames() { leaveOut = {"BrickBall", "UI_Score"}; }
};

TEST_F(MenuRoutingWithoutGames, AGameNotInThisBuildShowsTheLockAndTheMenuStays) {
  // With slot one connected the choice gets past the device check, so the lock comes from the
  // absent template.
  ScriptSlot(1, "Stepper");
  auto& menu = *Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  menu.OnSlectGmae("BrickBall");
  Tick();
  EXPECT_EQ(Count<UIG_Lock>(), 1u);
  EXPECT_FALSE(menu.gameObject().IsDestroying());
  EXPECT_TRUE(log.Contains("BrickBall"));
  menu.OnToScore();
  Tick();
  EXPECT_FALSE(menu.gameObject().IsDestroying()) << "no records panel: the menu stays";
}

TEST_F(MenuRouting, NoneAndSportScreensLeadToTheBluetoothPage) {
  Open("UI_None")->GetComponent<UI_None>()->OnToBluetooth();
  Tick();
  EXPECT_EQ(Count<UI_None>(), 0u);
  ASSERT_NE(Live<UI_Blutooth>(), nullptr);
  // Removed so that the lookup below can find only the page opened from the sport screen.
  Live<UI_Blutooth>()->gameObject().Destroy();

  auto& sport = *Open("UI_SportSlect")->GetComponent<UI_SportSlect>();
  sport.OnToBluetooth();
  Tick();
  ASSERT_NE(Live<UI_Blutooth>(), nullptr);
  EXPECT_EQ(Live<UI_Blutooth>()->gameObject().Parent(), &sport.gameObject()) << "over the sport screen";
  EXPECT_FALSE(sport.gameObject().IsDestroying());
  // The Bluetooth page is still open over the sport screen, and the records panel must open all
  // the same.
  sport.OnToScore();
  Tick();
  EXPECT_EQ(StandIn(), "UI_Score");
}

TEST_F(MenuRouting, MenuLabelsFollowTheSelectedLanguage) {
  // The language is chosen before the menu opens, and the Chinese half opens a new menu; nothing
  // here expects an open menu to change its labels.
  UI_Language::SelectEnglish();
  auto* menu = Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  EXPECT_EQ(menu->Exit->text, "exit");
  EXPECT_EQ(menu->Achievements->text, "achievements");
  EXPECT_EQ(menu->ConnectBluetooth->text, "bluetooth");
  EXPECT_EQ(menu->CalibrateDevice->text, "calibrate device");
  menu->gameObject().Destroy();
  UI_Language::SelectChinese();
  menu = Open("UIG_Stepper")->GetComponent<UIG_Stepper>();
  EXPECT_EQ(menu->Exit->text, "退出");
  EXPECT_EQ(menu->CalibrateDevice->text, "校准设备");
}

}  // namespace
