// The settings screen as a new user meets it: the simulated device's kind (so every menu can be reached), log
// out, and a form whose labels and controls line up.
#include <filesystem>
#include <fstream>
#include <random>

#include "AppWorld.h"
#include "app/account/UI_LogIn.h"
#include "app/flow/UI_Settings.h"
#include "app/framework/UiBuild.h"
#include "app/menus/UIG_Cadence.h"
#include "app/menus/UIG_HandGrip.h"
#include "app/menus/UIG_JumpJump.h"
#include "app/menus/UIG_Stepper.h"

namespace {

namespace fs = std::filesystem;

class SettingsScreen : public AppWorld {
 protected:
  void SetUp() override {
    AppWorld::SetUp();
    file = fs::temp_directory_path() / ("bx-newuser-settings-" + std::to_string(std::random_device{}()) + ".json");
    settings.Set("settingsFile", file.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(file, ec);
    AppWorld::TearDown();
  }
  std::string FileText() {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Picks option n of the drop-down by keys, as a user would.
  void Pick(const std::string& dropdown, int n) {
    Press(dropdown);
    auto* d = Shown(dropdown)->GetComponent<engine::Dropdown>();
    while (d->Highlighted() < n) Key("Down");
    while (d->Highlighted() > n) Key("Up");
    Key("Return");
  }
  fs::path file;
};

TEST_F(SettingsScreen, TheSimulatedKindIsChosenHereForTheNextStart) {
  struct Case {
    int option;
    const char* word;
    SimDeviceMode mode;
  };
  for (const Case c : {Case{1, "grip", SimDeviceMode::Grip}, Case{2, "run", SimDeviceMode::Run},
                       Case{3, "ride", SimDeviceMode::Ride}, Case{4, "jump", SimDeviceMode::Jump},
                       Case{0, "stepper", SimDeviceMode::Stepper}}) {
    SCOPED_TRACE(c.word);
    Open("UI_Settings");
    Pick("KindDropdown", c.option);
    Press("SaveButton");
    auto* s = Live<UI_Settings>();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->debugLog->text.find(UI_Language::RestartNeeded), std::string::npos) << s->debugLog->text;
    // The next start reads the file and simulates that kind.
    Settings next{log};
    next.LoadFile(file);
    EXPECT_EQ(next.Get("simMode"), c.word) << FileText();
    EXPECT_EQ(DeviceLink::OptionsFrom(next, log).simMode, c.mode);
    s->gameObject().Destroy();
    Tick();
  }
}

TEST_F(SettingsScreen, TheBannerNamesTheSimulatedKind) {
  engine::GameObject* banner = scene->Roots().front()->gameObject().FindDeep("SimDeviceBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->FindDeep("Text")->GetComponent<engine::Text>()->text, DeviceLink::SimBannerText(SimDeviceMode::Stepper));
  EXPECT_NE(DeviceLink::SimBannerText(SimDeviceMode::Grip).find("握力器 hand grip"), std::string::npos);
}

TEST_F(SettingsScreen, LogOutForgetsThePasswordAndTokenKeepsTheNameAndOpensLogIn) {
  prefs.SetString("userName", "player01");
  prefs.SetString("_id", "acc-1");
  secrets.secrets["password"] = "secret-pw";
  secrets.secrets["deviceToken"] = "tok-1";
  Open("UI_Settings");
  EXPECT_EQ(Live<UI_Settings>()->logOutCaption->text, "退出登录");
  Press("LogOutButton");
  EXPECT_EQ(Live<UI_Settings>(), nullptr);
  auto* login = Live<UI_LogIn>();
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(prefs.GetString("_id"), "");
  EXPECT_EQ(prefs.GetString("userName"), "player01") << "kept for the next log-in";
  EXPECT_EQ(secrets.secrets.count("password"), 0u);
  EXPECT_EQ(secrets.secrets.count("deviceToken"), 0u);
  EXPECT_EQ(login->userNameInput->text, "player01");
  EXPECT_TRUE(login->passwordInput->text.empty());
}

TEST_F(SettingsScreen, LabelsAndControlsLineUpInBothLanguages) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    UI_Language::SelectLanguage(language);
    prefs.SetString("LanguageSlect", language == 1 ? "English" : "Chinese");
    Open("UI_Settings");
    float controlsLeft = -1, labelsRight = -1;
    for (const char* row : {"Language", "Device", "Kind", "Pattern", "Backend", "Sound"}) {
      SCOPED_TRACE(row);
      engine::GameObject* r = Shown(std::string(row) + "Row");
      ASSERT_NE(r, nullptr);
      const auto& kids = r->transform().Children();
      ASSERT_EQ(kids.size(), 2u);
      const engine::Rect label = kids[0]->gameObject().GetComponent<engine::RectTransform>()->GetRect();
      const engine::Rect control = kids[1]->gameObject().GetComponent<engine::RectTransform>()->GetRect();
      if (controlsLeft < 0) controlsLeft = control.x, labelsRight = label.x + label.width;
      EXPECT_FLOAT_EQ(control.x, controlsLeft) << "controls start at one edge";
      EXPECT_FLOAT_EQ(label.x + label.width, labelsRight) << "labels end at one edge";
      EXPECT_FLOAT_EQ(label.y, control.y) << "the label sits level with its control";
      EXPECT_FLOAT_EQ(label.height, control.height);
    }
    EXPECT_TRUE(Picture(std::string("UI_Settings-") + (language == 1 ? "en" : "zh")));
    Live<UI_Settings>()->gameObject().Destroy();
    Tick();
  }
}

}  // namespace
