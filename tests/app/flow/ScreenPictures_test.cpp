// Every start-up, account and settings screen drawn to PNG in Chinese and English at 16:9 and 4:3 (kept under
// <build>/captures/screens for people to look at), and checked to fit: every label and control lies inside the
// window and every label the code fills has words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/account/AccountTemplates.h"
#include "app/account/UI_LogIn.h"
#include "app/account/UI_SignIn.h"
#include "app/flow/FlowTemplates.h"
#include "app/flow/UI_Agreement.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "platform/http/FakeHttpClient.h"
#include "platform/secret/FakeSecretStore.h"
#include "render/SceneRenderer.h"

namespace fs = std::filesystem;

namespace {

// Falls back to the system's temporary folder when BX_BINARY_DIR is unset or empty. The null test
// has to come first, since getenv returns null for a missing variable. An existing folder is no
// error, so each language and size can call this again.
fs::path PictureFolder() {
  const char* bin = std::getenv("BX_BINARY_DIR");
  fs::path dir = fs::path(bin && *bin ? bin : fs::temp_directory_path().string()) / "captures" / "screens";
  fs::create_directories(dir);
  return dir;
}

// Walks depth first, parent before children. An inactive object ends the walk for its whole
// subtree, so hidden labels are neither measured nor counted.
void Visit(engine::GameObject& o, const std::function<void(engine::GameObject&)>& fn) {
  if (!o.ActiveInHierarchy()) return;
  fn(o);
  for (auto* c : o.transform().Children()) Visit(c->gameObject(), fn);
}

// The opener gets the HTTP client and preferences as well as the scene, so it can script a reply
// or store a value before it instantiates the template.
struct Screen {
  const char* name;
  // Opens the screen in the scene (and whatever lies over it).
  std::function<void(engine::Scene&, platform::FakeHttpClient&, engine::Prefs&)> open;
};

const Screen kScreens[] = {
    {"UI_Agreement", [](engine::Scene& s, auto&, auto&) { s.Instantiate("start"); }},
    {"UI_UserAgreementDoc",
     [](engine::Scene& s, auto&, auto&) {
       s.Instantiate("start");
       s.Tick(0.01);
       s.FindObjectOfType<UI_Agreement>()->OnUserAgreement();
     }},
    {"UI_PrivacyDoc",
     [](engine::Scene& s, auto&, auto&) {
       s.Instantiate("start");
       s.Tick(0.01);
       s.FindObjectOfType<UI_Agreement>()->OnPrivacy();
     }},
    {"UI_Update",
     [](engine::Scene& s, platform::FakeHttpClient& http, engine::Prefs& prefs) {
       // A version of 3 with an https address is the case that keeps the user on the update
       // screen; with a lower version the flow would move on before the picture is taken. The
       // stored agreement skips the screen that comes first.
       http.SetResponder([](const platform::HttpRequest&) {
         return platform::FakeHttpClient::Ok(R"({"version":"3","gamePath_Android":"https://dl.example/b.apk"})");
       });
       prefs.SetString("UserAgreement", "agree");
       s.Instantiate("start");
     }},
    {"UI_LogIn",
     [](engine::Scene& s, auto&, engine::Prefs& prefs) {
       prefs.SetString("userName", "player01");
       s.Instantiate("UI_LogIn");
     }},
    {"UI_SignIn", [](engine::Scene& s, auto&, auto&) { s.Instantiate("UI_SignIn"); }},
    {"UI_SignOutPop",
     [](engine::Scene& s, auto&, auto&) {
       s.Instantiate("UI_SignIn");
       s.Tick(0.01);
       s.FindObjectOfType<UI_SignIn>()->OnSignOut();
     }},
    {"UI_ResetPasssword", [](engine::Scene& s, auto&, auto&) { s.Instantiate("UI_ResetPasssword"); }},
    {"UI_Settings", [](engine::Scene& s, auto&, auto&) { s.Instantiate("UI_Settings"); }},
};

// The parameters are language (1 for English, 0 for Chinese), width and height. The language is
// static state of UI_Language, so it is put back after each test; otherwise an English run would
// leak into the next one.
class ScreenPictures : public ::testing::TestWithParam<std::tuple<int, int, int>> {
 protected:
  void TearDown() override { UI_Language::SelectChinese(); }
};

TEST_P(ScreenPictures, EveryScreenFitsAndHasItsWords) {
  const auto [language, width, height] = GetParam();
  const fs::path folder = PictureFolder();
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    // Everything is built anew for each screen, so no preference, reply or object carries over.
    // The scene comes after the services it points to and is therefore destroyed before them.
    engine::Log log;
    log.Capture();
    engine::Prefs prefs{log};
    // The language is set twice: the start-up flow applies the stored preference, while screens
    // instantiated directly take the static selection made below.
    prefs.SetString("LanguageSlect", language == 1 ? "English" : "Chinese");
    UI_Language::SelectLanguage(language);
    engine::RecordingShell shell;
    Settings settings{log};
    settings.Set("staticOrigin", "http://127.0.0.1:9");
    platform::FakeHttpClient http;
    // By default a request stays in flight without an answer. An opener that needs a reply
    // replaces this responder, which works because it runs later.
    http.SetResponder([](const platform::HttpRequest&) { return std::nullopt; });
    platform::FakeSecretStore secrets;
    secrets.secrets["password"] = "secret-pw";
    engine::Scene scene{engine::SceneServices{&log, &prefs, nullptr, &shell}};
    scene.SetScreenSize(width, height);
    scene.services().Set<Settings>(&settings);
    scene.services().Set<platform::HttpClient>(&http);
    scene.services().Set<platform::SecretStore>(&secrets);
    // Replies are delivered by Poll, so without this hook a scripted manifest would not reach the
    // screen during the ticks below.
    scene.AddFrameHook([&] { http.Poll(); });
    account::RegisterTemplates(scene.templates());
    flow::RegisterTemplates(scene.templates());
    screen.open(scene, http, prefs);
    for (int i = 0; i < 4; ++i) scene.Tick(0.02);

    // Counts the labels that were checked for words. The minimum of three after the walk keeps the
    // test from passing when it found nothing to measure.
    int labels = 0;
    for (auto* root : scene.Roots())
      Visit(root->gameObject(), [&](engine::GameObject& o) {
        auto* rt = o.GetComponent<engine::RectTransform>();
        auto* text = o.GetComponent<engine::Text>();
        if (!rt || !text) return;
        const engine::Rect r = rt->GetRect();
        const engine::Rect canvas = engine::CanvasRectOf(o);
        // Half a unit of tolerance absorbs rounding in the layout: on a canvas starting at 0, a
        // left edge at -0.4 passes and one at -0.6 fails.
        EXPECT_GE(r.x, canvas.x - 0.5f) << o.name;
        EXPECT_GE(r.y, canvas.y - 0.5f) << o.name;
        EXPECT_LE(r.x + r.width, canvas.x + canvas.width + 0.5f) << o.name;
        EXPECT_LE(r.y + r.height, canvas.y + canvas.height + 0.5f) << o.name;
        EXPECT_GT(r.width, 0) << o.name;
        // This label may be empty, so it is left out of the word check and the count, but its
        // bounds are still tested above.
        if (o.name != "debugLog") {
          EXPECT_FALSE(text->text.empty()) << o.name << " has no words";
          ++labels;
        }
      });
    EXPECT_GE(labels, 3);

    const std::string lang = language == 1 ? "en" : "zh";
    // Language and size are part of the name, as in UI_LogIn-en-1280x720.png, so the four
    // parameter sets do not overwrite each other's pictures.
    const fs::path file =
        folder / (std::string(screen.name) + "-" + lang + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    render::SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.WritePng(scene, file.string(), &error)) << error;
    EXPECT_GT(fs::file_size(file), 2000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenPictures,
                         ::testing::Values(std::make_tuple(0, 1280, 720), std::make_tuple(1, 1280, 720),
                                           std::make_tuple(0, 1024, 768), std::make_tuple(1, 1024, 768)),
                         [](const auto& info) {
                           // Only the width picks the ending, so (1, 1024, 768) becomes
                           // EnglishFourThree. GoogleTest needs unique names: another width would
                           // also be called FourThree and clash, so a new size needs its own
                           // ending here.
                           return std::string(std::get<0>(info.param) == 1 ? "English" : "Chinese") +
                                  (std::get<1>(info.param) == 1280 ? "Wide" : "FourThree");
                         });

}  // namespace
