#include "app/language/UI_LanguageSlect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/language/LanguageTemplates.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"

namespace {

class UI_LanguageSlectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    dir = std::filesystem::temp_directory_path() /
          ("bx-lang-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    OpenApp();
    UI_Language::SelectChinese();
  }
  void TearDown() override {
    scene.reset();
    prefs.reset();
    std::filesystem::remove_all(dir);
    UI_Language::SelectChinese();
  }
  // A start of the app over the same preferences file.
  void OpenApp() {
    scene.reset();
    prefs = std::make_unique<engine::Prefs>(log, dir / "prefs.json");
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get()});
    language::RegisterTemplates(scene->templates());
  }
  engine::Dropdown& OpenDropdown() {
    engine::GameObject* screen = scene->Instantiate("UI_LanguageSlect");
    auto* d = screen ? screen->GetComponentInChildren<engine::Dropdown>() : nullptr;
    EXPECT_NE(d, nullptr);
    scene->Tick(0.01);
    return *d;
  }
  void Click(engine::Vec2 canvasPoint) {
    const float h = static_cast<float>(scene->ScreenHeight());
    scene->InjectPointer({engine::PointerEvent::Type::Down, canvasPoint.x, h - canvasPoint.y, 0, 0});
    scene->InjectPointer({engine::PointerEvent::Type::Up, canvasPoint.x, h - canvasPoint.y, 0, 0});
    scene->Tick(0.01);
  }
  static engine::Vec2 Centre(engine::Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  engine::Log log;
  std::filesystem::path dir;
  std::unique_ptr<engine::Prefs> prefs;
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(UI_LanguageSlectTest, NothingStoredSwitchesToEnglishAtOnce) {
  engine::Dropdown& d = OpenDropdown();
  EXPECT_EQ(d.Value(), 1);
  EXPECT_EQ(d.CaptionText(), "English");
  EXPECT_EQ(UI_Language::LogIn, "log in");
  EXPECT_EQ(prefs->GetString("LanguageSlect"), "English");
}

TEST_F(UI_LanguageSlectTest, StoredChineseShowsIndexZeroAndChangesNothing) {
  prefs->SetString("LanguageSlect", "Chinese");
  UI_Language::SelectEnglish();  // whatever the table holds, creating the drop-down leaves it alone
  engine::Dropdown& d = OpenDropdown();
  EXPECT_EQ(d.Value(), 0);
  EXPECT_EQ(d.CaptionText(), "中文");
  EXPECT_EQ(UI_Language::LogIn, "log in");
  EXPECT_EQ(prefs->GetString("LanguageSlect"), "Chinese");
}

TEST_F(UI_LanguageSlectTest, AnyOtherStoredWordShowsEnglish) {
  for (const char* word : {"English", "chinese", "Deutsch"}) {
    SCOPED_TRACE(word);
    OpenApp();
    prefs->SetString("LanguageSlect", word);
    UI_Language::SelectChinese();
    EXPECT_EQ(OpenDropdown().Value(), 1);
    EXPECT_EQ(UI_Language::LogIn, "log in");
    EXPECT_EQ(prefs->GetString("LanguageSlect"), "English");
  }
}

TEST_F(UI_LanguageSlectTest, ChoiceByPointerSurvivesARestart) {
  engine::Dropdown& d = OpenDropdown();
  ASSERT_EQ(d.Value(), 1);
  auto* rt = d.gameObject().GetComponent<engine::RectTransform>();
  Click(Centre(rt->GetRect()));
  ASSERT_TRUE(d.IsExpanded());
  Click(Centre(d.ItemRect(0)));
  EXPECT_EQ(d.Value(), 0);
  EXPECT_EQ(UI_Language::LogIn, "登入");
  EXPECT_EQ(prefs->GetString("LanguageSlect"), "Chinese");

  OpenApp();
  EXPECT_EQ(prefs->GetString("LanguageSlect"), "Chinese");
  UI_Language::SelectEnglish();
  engine::Dropdown& again = OpenDropdown();
  EXPECT_EQ(again.Value(), 0);
  EXPECT_EQ(UI_Language::LogIn, "log in");

  again.SetValue(1);
  EXPECT_EQ(UI_Language::LogIn, "log in");
  OpenApp();
  EXPECT_EQ(prefs->GetString("LanguageSlect"), "English");
}

TEST_F(UI_LanguageSlectTest, WithoutADropdownItOnlyWarns) {
  engine::GameObject& o = scene->CreateObject("Bare");
  o.AddComponent<UI_LanguageSlect>();
  scene->Tick(0.01);
  EXPECT_TRUE(log.Contains("no drop-down"));
  EXPECT_FALSE(prefs->HasKey("LanguageSlect"));
}

}  // namespace
