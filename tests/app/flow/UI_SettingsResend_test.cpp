// The settings screen's "send set-aside plays": the dead-letter file's plays go back into the outbox and out.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/flow/FlowTemplates.h"
#include "app/flow/UI_Settings.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutbox.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"

namespace fs = std::filesystem;

namespace {

class CountingTransport : public UploadTransport {
 public:
  std::vector<std::string> bodies;
  engine::Routine Post(std::string, std::string body, Done done) override {
    bodies.push_back(body);
    co_await engine::NextFrame();
    if (done) done("{}");
  }
};

TEST(SettingsResend, TheButtonSendsTheSetAsidePlaysAgainAndSaysHowMany) {
  const fs::path dir = fs::temp_directory_path() / ("bx-resend-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  engine::Log log;
  log.Capture();
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("outboxFile", (dir / "outbox.json").string());
  {
    UploadOutbox box(log, dir / "outbox.json");
    for (int i = 0; i < 2; ++i) {
      const std::string id = box.Add("/gameAddSportData", nlohmann::ordered_json{{"sportData", i}});
      ASSERT_TRUE(box.SetAside(id, "refused"));
    }
  }
  CountingTransport transport;
  UI_Language::SelectEnglish();
  {
    engine::Scene scene(engine::SceneServices{&log, &prefs});
    scene.services().Set<Settings>(&settings);
    scene.services().Set<UploadTransport>(&transport);
    flow::RegisterTemplates(scene.templates());
    auto* o = scene.Instantiate("UI_Settings");
    scene.Tick(0.01);
    auto& s = *o->GetComponent<UI_Settings>();
    ASSERT_NE(s.resendCaption, nullptr);
    EXPECT_EQ(s.resendCaption->text, "send set-aside plays");
    engine::GameObject* button = o->Find("ResendButton");
    if (!button)
      for (auto* b : scene.FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == "ResendButton") button = &b->gameObject();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(s.debugLog->text, UI_Language::SetAsideMoved + "2");
    for (int i = 0; i < 10; ++i) scene.Tick(0.01);
    EXPECT_EQ(transport.bodies.size(), 2u);
    EXPECT_EQ(UploadOutboxAgent::Ensure(scene).Outbox().Size(), 0u);
    EXPECT_EQ(s.OnResendSetAside(), 0u);
    EXPECT_EQ(s.debugLog->text, UI_Language::SetAsideNone);
  }
  UI_Language::SelectChinese();
  fs::remove_all(dir);
}

}  // namespace
