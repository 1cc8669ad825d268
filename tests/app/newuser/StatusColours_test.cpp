// Success in green, errors in red, and a game without a screen looks locked on its menu.
#include <filesystem>
#include <random>

#include "AppWorld.h"
#include "app/account/UI_LogIn.h"
#include "app/flow/UI_Settings.h"
#include "app/framework/UiBuild.h"
#include "app/menus/UIG_Lock.h"
#include "app/menus/UIG_ModeSlect.h"
#include "engine/ui/InputField.h"

namespace {

namespace fs = std::filesystem;
class StatusColours : public AppWorld {};

TEST_F(StatusColours, SettingsSavedIsGreenAndARefusedAddressRed) {
  const fs::path file = fs::temp_directory_path() / ("bx-newuser-settings-" + std::to_string(std::random_device{}()));
  settings.Set("settingsFile", file.string());
  Open("UI_Settings");
  auto* s = Live<UI_Settings>();
  ASSERT_NE(s, nullptr);
  Press("SaveButton");
  EXPECT_EQ(s->debugLog->text, UI_Language::SettingsSaved);
  EXPECT_EQ(s->debugLog->color, uib::Theme::Default().success);
  Press("backendInput");
  Key("End");
  Type("/x y");
  Press("SaveButton");
  EXPECT_EQ(s->debugLog->text, UI_Language::AddressRefused);
  EXPECT_EQ(s->debugLog->color, uib::Theme::Default().error);
  std::error_code ec;
  fs::remove(file, ec);
}

TEST_F(StatusColours, LogInSuccessIsGreenAndAWrongPasswordRed) {
  replies["/gameLogIn"] = R"({"state":"login_fail","_id":""})";
  Open("UI_LogIn");
  auto* l = Live<UI_LogIn>();
  ASSERT_NE(l, nullptr);
  Press(l->userNameInput->gameObject().name);
  Type("player01");
  Press(l->passwordInput->gameObject().name);
  Type("secret-pw");
  Press("LogInButton");
  Tick(5);
  EXPECT_EQ(l->debugLog->text, UI_Language::The_username_or_password_is_incorrect);
  EXPECT_EQ(l->debugLog->color, uib::Theme::Default().error);
  replies["/gameLogIn"] = R"({"state":"login_success","_id":"abc123"})";
  Press("LogInButton");
  Tick(5);
  EXPECT_EQ(l->debugLog->text.rfind(UI_Language::Login_successful, 0), 0u) << l->debugLog->text;
  EXPECT_EQ(l->debugLog->color, uib::Theme::Default().success);
  EXPECT_NE(uib::Theme::Default().success, uib::Theme::Default().error);
}

TEST_F(StatusColours, AGameWithoutAScreenLooksLockedAndStillShowsTheNotice) {
  ScriptSlot(1, "Stepper");
  Open("UIG_Stepper");
  auto colour = [&](const std::string& name) { return Shown(name)->GetComponent<engine::Image>()->color; };
  auto caption = [&](const std::string& name) { return Shown(name)->Find("Text")->GetComponent<engine::Text>()->text; };
  for (const char* locked : {"Game_JumpBall", "Game_Mathc3Game"}) {
    SCOPED_TRACE(locked);
    EXPECT_EQ(colour(locked), uib::Theme::Default().locked);
    EXPECT_NE(caption(locked).find(UI_Language::LockedTag), std::string::npos);
  }
  for (const char* open : {"Game_PlaneWar", "Game_FlappyBird", "Game_DropStar", "Game_BrickBall"}) {
    SCOPED_TRACE(open);
    EXPECT_NE(colour(open), uib::Theme::Default().locked);
    EXPECT_EQ(caption(open).find(UI_Language::LockedTag), std::string::npos);
  }
  Press("Game_JumpBall");
  EXPECT_NE(Live<UIG_Lock>(), nullptr);
}

}  // namespace
