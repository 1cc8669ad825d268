// The settings screen: the backend address goes through the cloud calls' rule, choices land in the settings file
// beside what the user wrote there, the address applies at once, and the screen says what waits for a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "app/flow/FlowTemplates.h"
#include "app/flow/SettingsFile.h"
#include "app/flow/UI_Settings.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace fs = std::filesystem;

namespace {

// Gives every test its own folder, settings, stored preferences and scene. No settings file exists
// at first: a test writes one itself or lets the screen create it.
class SettingsScreen : public ::testing::Test {
 protected:
  SettingsScreen() : dir(fs::temp_directory_path() / ("bx-settings-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(dir);
    file = dir / "settings.json";
    log.Capture();
    // Points the screen at the temporary file, so saving can't touch the real settings of whoever
    // runs the tests.
    settings.Set("settingsFile", file.string());
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    flow::RegisterTemplates(scene->templates());
  }
  ~SettingsScreen() override {
    // The scene goes first, while the settings and preferences it points to are still alive.
    scene.reset();
    fs::remove_all(dir);
    // The language is static state that outlives the fixture, so a test that switched to English
    // would change the texts the next one expects.
    UI_Language::SelectChinese();
  }
  // The tick lets the new screen run its first frame before a test reads its widgets. Values the
  // screen should show must be set before this call.
  UI_Settings& Open() {
    auto* o = scene->Instantiate("UI_Settings");
    scene->Tick(0.01);
    return *o->GetComponent<UI_Settings>();
  }
  // With exceptions turned off, a missing or malformed file gives a discarded value, for which
  // is_object() is false, instead of ending the test with a throw.
  nlohmann::json File() const {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // screen reads it.
  void Write(const std::string& text) { std::ofstream(file) << text; }

  fs::path dir, file;
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<engine::Scene> scene;
};

// An empty refusal means the address is accepted. Plain http passes for loopback hosts alone, and
// the host is compared whole: 127.0.0.1.evil.example merely begins like one. User names and
// queries are refused even with https.
TEST(SettingsOrigin, OnlyHttpsOrLoopback) {
  struct Case {
    const char* origin;
    bool ok;
  } cases[] = {
      {"https://cloud.example", true},        {"https://cloud.example:8443", true}, {"http://127.0.0.1:8787", true},
      {"http://localhost:8787", true},        {"http://[::1]:8787", true},           {"http://cloud.example", false},
      {"http://127.0.0.1.evil.example", false}, {"ftp://cloud.example", false},        {"cloud.example", false},
      {"https://user@cloud.example", false},  {"https://cloud.example/path?x", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UI_Settings::OriginRefusal(c.origin).empty(), c.ok) << c.origin;
}

TEST_F(SettingsScreen, ShowsTheSettingsInForce) {
  settings.Set("device", "bluez");
  settings.Set("simPattern", "person");
  settings.Set("cloudOrigin", "https://cloud.example/");
  settings.Set("sound", "false");
  auto& s = Open();
  // Index 1 stands for "bluez" here and for "person" in the pattern list below; the saving test
  // relies on the same order.
  EXPECT_EQ(s.deviceDropdown->Value(), 1);
  EXPECT_EQ(s.patternDropdown->Value(), 1);
  // The trailing slash of the stored address is dropped for display.
  EXPECT_EQ(s.backendInput->text, "https://cloud.example");
  EXPECT_FALSE(s.soundToggle->isOn);
  EXPECT_EQ(s.deviceLabel->text, UI_Language::DeviceSetting);
}

TEST_F(SettingsScreen, SavesBesideTheUsersOwnKeysAndSaysWhatNeedsARestart) {
  // Two keys have no widget on this screen. They must survive a save, so the screen has to merge
  // into the file instead of rewriting it.
  Write(R"({"simSeed": 7, "cloudTimeout": 12, "device": "sim"})");
  auto& s = Open();
  s.backendInput->SetText("http://127.0.0.1:9999/");
  s.OnSave();
  EXPECT_EQ(s.debugLog->text, UI_Language::SettingsSaved) << "the address needs no restart";
  EXPECT_EQ(settings.Get("cloudOrigin"), "http://127.0.0.1:9999") << "applies to the next request";
  auto j = File();
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["cloudOrigin"], "http://127.0.0.1:9999");
  EXPECT_EQ(j["simSeed"], 7);
  EXPECT_EQ(j["cloudTimeout"], 12);
  // The toggle was never touched, yet its value is written, and as a JSON boolean although the
  // settings hold text.
  EXPECT_EQ(j["sound"], true);
  EXPECT_FALSE(j.contains("allowInsecureCloud"));

  // Device and pattern now differ from what the program started with, so the message gains a
  // second line.
  s.deviceDropdown->SetValue(1);
  s.patternDropdown->SetValue(1);
  s.soundToggle->SetIsOn(false);
  s.OnSave();
  EXPECT_EQ(s.debugLog->text, UI_Language::SettingsSaved + "\n" + UI_Language::RestartNeeded);
  j = File();
  EXPECT_EQ(j["device"], "bluez");
  EXPECT_EQ(j["simPattern"], "person");
  EXPECT_EQ(j["sound"], false);
  // What was written reads back through the settings' own rules.
  engine::Log checkLog;
  // A separate Settings object sees only what reached the disk, so values held in memory can't
  // hide a bad write.
  Settings reread{checkLog};
  reread.LoadFile(file);
  EXPECT_TRUE(reread.Check().empty());
  EXPECT_EQ(reread.Get("device"), "bluez");
}

TEST_F(SettingsScreen, RefusedAddressOrBrokenFileKeepsEverythingAsItWas) {
  auto& s = Open();
  const std::string before = settings.Get("cloudOrigin");
  s.backendInput->SetText("http://cloud.example");
  s.OnSave();
  EXPECT_EQ(s.debugLog->text, UI_Language::AddressRefused);
  // The address is checked before anything is written, so a refusal doesn't even create the file.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(settings.Get("cloudOrigin"), before);

  Write("{ not json");
  s.backendInput->SetText("https://cloud.example");
  s.OnSave();
  // rfind with position 0 tests for a prefix, which leaves room for a reason after the fixed text.
  EXPECT_EQ(s.debugLog->text.rfind(UI_Language::SettingsNotSaved, 0), 0u) << s.debugLog->text;
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ not json") << "the user's file is not lost";
  // The address was valid this time, but it must not take effect in memory when it couldn't be
  // stored.
  EXPECT_EQ(settings.Get("cloudOrigin"), before);
}

TEST_F(SettingsScreen, LanguageAppliesAtOnceAndIsStored) {
  auto& s = Open();
  EXPECT_EQ(s.languageDropdown->Value(), 0);
  s.languageDropdown->SetValue(1);
  scene->Tick(0.01);
  EXPECT_EQ(prefs.GetString("LanguageSlect"), "English");
  EXPECT_EQ(s.title->text, "settings");
  s.languageDropdown->SetValue(0);
  scene->Tick(0.01);
  EXPECT_EQ(prefs.GetString("LanguageSlect"), "Chinese");
  EXPECT_EQ(s.title->text, "设置");
}

TEST_F(SettingsScreen, OpeningIsSilentWhateverIsStored) {
  // Unlike the plain language drop-down, this one never switches the language by being created.
  auto& s = Open();
  // Had opening the screen set the drop-down through its change handler, the key would exist now.
  EXPECT_FALSE(prefs.HasKey("LanguageSlect"));
  EXPECT_EQ(s.title->text, "设置");
}

}  // namespace
