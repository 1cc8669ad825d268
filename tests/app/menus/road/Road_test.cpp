// The road scene walks a new user from the start to today's records against the reference backend: each
// screen is reported in order, the plays reach the backend under the account the road made, and the totals
// printed last are the ones stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <filesystem>

#include "app/device/DeviceLink.h"
#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "app/menus/RoadScene.h"
#include "app/registry/AppTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "platform/http/CurlHttpClient.h"
#include "engine/ui/Graphic.h"
#include "render/SceneRenderer.h"
#include "platform/http/testing/SceneLoop.h"
#include "server/Clock.h"
#include "server/testing/LocalBackend.h"

namespace fs = std::filesystem;

namespace {

// Pictures the screen as the renderer draws it, and once more with every text emptied: the pixels that differ
// are the texts' ink.
class PicturingShell : public engine::RecordingShell {
 public:
  // Not owned. Whoever builds a new scene must point this at it; while it is null a capture is
  // noted but fails.
  engine::Scene* scene = nullptr;
  // Path and count of text pixels for each picture that was written. A failed capture adds nothing
  // here, though its path is still in captures.
  std::vector<std::pair<std::string, long>> inks;
  bool CaptureScreen(const std::string& path) override {
    captures.push_back(path);
    if (!scene || !renderer_.WritePng(*scene, path)) return false;
    const auto with = renderer_.RenderImage(*scene);
    // Holds each text's words while they are blanked. They are put back before the call returns,
    // so the running scene goes on unchanged.
    std::vector<std::pair<engine::Text*, std::string>> kept;
    for (auto* t : scene->FindObjectsOfType<engine::Text>()) {
      kept.emplace_back(t, t->text);
      t->text.clear();
    }
    const auto without = renderer_.RenderImage(*scene);
    for (auto& [t, text] : kept) t->text = text;
    inks.emplace_back(path, Differing(with.get(), without.get()));
    return true;
  }
  // Counts the pixels in which any of the four bytes differ, so both images must use four bytes
  // per pixel. Images of unequal size give -1, which fails every "more than 300" check made on the
  // result.
  static long Differing(cairo_surface_t* a, cairo_surface_t* b) {
    // Cairo may hold back drawing, so both surfaces are flushed before their bytes are read
    // directly.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
    // A row can be padded beyond w * 4 bytes, so rows are stepped by each image's own stride.
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += std::memcmp(da + y * sa + x * 4, db + y * sb + x * 4, 4) != 0;
    return n;
  }

 private:
  render::SceneRenderer renderer_;
};

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    UI_Language::SelectChinese();
    server::testing::LocalBackend::Options options;
    options.clock = &clock;
    options.folderPrefix = "bx-road-";
    backend = std::make_unique<server::testing::LocalBackend>(std::move(options));
    dir = backend->Dir();
    port = backend->Port();

    log.Capture();
    settings.Set("device", "sim");
    settings.Set("simSeed", "7");
    settings.Set("pwSeed", "7");
    settings.Set("outboxFile", (dir / "outbox.json").string());
    settings.Set("cloudOrigin", "http://127.0.0.1:" + std::to_string(port));
    settings.Set("staticOrigin", "http://127.0.0.1:" + std::to_string(port));
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    shell.scene = scene.get();
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->AddFrameHook([this] { http->Poll(); });
    RegisterAppTemplates(scene->templates());
    DeviceLink::Ensure(*scene);
  }
  void TearDown() override {
    scene.reset();
    http.reset();
    backend.reset();
    DeviceSingletons::Reset();
  }
  // Index of the first report at or after `from` that starts with `line`, or npos.
  size_t Find(const std::string& line, size_t from = 0) const {
    for (size_t i = from; i < shell.reports.size(); ++i)
      if (shell.reports[i].rfind(line, 0) == 0) return i;
    return std::string::npos;
  }

  fs::path dir;
  server::SystemClock clock;  // the road asks for today's records by the wall clock
  std::unique_ptr<server::testing::LocalBackend> backend;
  int port = -1;

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  PicturingShell shell;
  std::unique_ptr<platform::CurlHttpClient> http = std::make_unique<platform::CurlHttpClient>();
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(Road, WalksFromTheStartToTodaysRecords) {
  engine::GameObject* road = scene->Instantiate("road");
  ASSERT_NE(road, nullptr);
  auto* driver = road->GetComponent<menus::RoadDriver>();
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return driver->Finished(); }, 0.01, 240));
  ASSERT_FALSE(driver->Failed()) << shell.reports.back();

  // One line per screen, in the order of the road.
  size_t at = 0;
  // Every screen is pressed and typed into as a user would: the popup's Tab and Escape, settings and back to
  // one menu, the game's tile, the end panel's buttons, the records by their button and closed by Escape.
  for (const char* line : {"UI_Agreement", "UI_UserAgreementDoc", "UI_UserAgreementDoc: Tab stays inside, Escape closes",
                           "UI_Update: manifest version 2, no upgrade offered", "UI_SignIn",
                           "account: roaduser01", "UI_SportSlect", "UI_Blutooth", "BlutoothScan", "ButtonFun: VormekAnd_12", "gameMode: Stepper",
                           "UIG_ModeSlect", "UIG_Stepper", "UI_Settings", "UI_Settings: back to one menu", "PW_GameMain",
                           "PWUI_GameEnd", "UIG_ModeSlect", "UIG_Stepper", "UI_Score", "UI_Score this week:",
                           "UI_Score: Escape closes", "records today:"}) {
    const size_t i = Find(line, at);
    ASSERT_NE(i, std::string::npos) << "missing after report " << at << ": " << line;
    at = i + 1;
  }
  EXPECT_EQ(at, shell.reports.size()) << "the totals come last";
  EXPECT_TRUE(shell.quitRequested);
  EXPECT_EQ(prefs.GetString("gameMode"), "Stepper");
  EXPECT_EQ(prefs.GetString("userName"), "roaduser01");

  // What the backend holds under the road's account is what the last line says.
  const std::string userId = prefs.GetString("_id");
  ASSERT_FALSE(userId.empty());
  const auto stored = backend->Store().QuerySportRecords(server::RecordQuery{userId, "Stepper", 0, INT64_MAX, 100});
  ASSERT_EQ(stored.size(), 1u) << "the plays' sums go up in one upload on exit";
  EXPECT_EQ(stored[0].gameType, "PlaneWar");
  const auto& totals = driver->Totals();
  EXPECT_EQ(totals.plays, 1);
  EXPECT_EQ(totals.seconds, stored[0].sportTime);
  EXPECT_EQ(totals.moves, stored[0].sportData);
  EXPECT_EQ(totals.points, stored[0].gameData);
  EXPECT_GE(totals.seconds, 50) << "about a minute of play";
  EXPECT_GT(totals.moves, 0);
  EXPECT_EQ(shell.reports.back(), totals.Line());
}

TEST_F(Road, ADeadBackendStopsTheRoadWithAClearLine) {
  backend->Stop();  // the port closes; the folder the app writes to stays
  engine::GameObject* road = scene->Instantiate("road");
  auto* driver = road->GetComponent<menus::RoadDriver>();
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return driver->Finished(); }, 0.01, 60));
  EXPECT_TRUE(driver->Failed());
  EXPECT_EQ(shell.reports.back().rfind("road stopped: the backend did not make the account 'roaduser01': ", 0), 0u)
      << shell.reports.back();
  EXPECT_TRUE(prefs.GetString("_id").empty());
}

// Every screen of the road pictured in Chinese and in English under <build>/captures/road/<language>: each
// picture carries text ink (the screen's words are drawn), and the start-up, menu and records screens read
// differently in the two languages.
TEST_F(Road, PicturesEveryScreenInBothLanguages) {
  const char* bin = std::getenv("BX_BINARY_DIR");
  // Without the variable the pictures go under the test's own directory and disappear with it in
  // TearDown.
  const fs::path root = fs::path(bin && *bin ? bin : dir.string()) / "captures" / "road";
  std::map<std::string, std::map<std::string, std::string>> pictures;  // language -> screen -> file
  for (const std::string language : {"zh", "en"}) {
    SCOPED_TRACE(language);
    const fs::path folder = root / language;
    std::error_code ec;
    // Clears pictures from an earlier run; with the error code, a removal that fails does not
    // throw.
    fs::remove_all(folder, ec);
    settings.Set("roadCaptures", folder.string());
    settings.Set("roadPlaySeconds", "5");
    if (language == "en") {
      // The earlier pass wiped the preferences, so the choice is stored anew, and the live
      // language is switched along with it.
      prefs.SetString("LanguageSlect", "English");
      UI_Language::SelectEnglish();
    }
    // The shell outlives the scene, so the first language's entries would otherwise be counted
    // again for the second.
    shell.inks.clear();
    shell.reports.clear();
    engine::GameObject* road = scene->Instantiate("road");
    auto* driver = road->GetComponent<menus::RoadDriver>();
    // The backend and its accounts stay up for both passes, so each language signs up under its
    // own name, such as roadzh01. It is set before the first frame runs.
    driver->userName = "road" + language + "01";
    ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return driver->Finished(); }, 0.01, 240));
    ASSERT_FALSE(driver->Failed()) << shell.reports.back();
    // The last picture is taken a couple of frames after its screen opens.
    platform::testing::TickUntil(
        *scene,
        [&] {
          return std::any_of(shell.captures.begin(), shell.captures.end(),
                             [](const std::string& p) { return p.ends_with("_UI_Score.png"); });
        },
        0.01, 5);
    std::cout << "road pictures (" << language << "): " << folder.string() << std::endl;
    ASSERT_GE(shell.inks.size(), 10u);
    for (const auto& [path, ink] : shell.inks) {
      EXPECT_TRUE(fs::exists(path)) << path;
      EXPECT_GT(ink, 300) << path << " shows no words";
      const std::string file = fs::path(path).filename().string();
      // Drops three leading characters and the ".png". A name such as "05_UI_Score.png" has 15
      // characters, so 8 are kept from index 3: "UI_Score". A screen pictured twice keeps its
      // later file.
      pictures[language][file.substr(3, file.size() - 7)] = path;
    }
    for (const char* screen : {"UI_Agreement", "UI_SignIn", "UI_SportSlect", "UI_Blutooth", "BlutoothScan",
                               "UIG_Stepper", "PW_GameMain", "PWUI_GameEnd", "UI_Score"})
      EXPECT_TRUE(pictures[language].count(screen)) << screen << " was not pictured";
    // A new user for the second language.
    scene.reset();
    // The account id and the stored language live here, so the next pass begins with neither.
    prefs.DeleteAll();
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    // Services, frame hook and templates belong to the scene and are set up again as in SetUp; the
    // client and the backend carry on.
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    shell.scene = scene.get();
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->AddFrameHook([this] { http->Poll(); });
    RegisterAppTemplates(scene->templates());
    DeviceLink::Ensure(*scene);
  }
  UI_Language::SelectChinese();
  for (const char* screen : {"UI_Agreement", "UI_SignIn", "UI_SportSlect", "UI_Blutooth", "UI_Score"}) {
    const auto zh = pictures["zh"][screen], en = pictures["en"][screen];
    // Looking up a screen that was not pictured gives an empty path, so this stops before Cairo is
    // asked to load it.
    ASSERT_FALSE(zh.empty() || en.empty()) << screen;
    render::SurfacePtr a(cairo_image_surface_create_from_png(zh.c_str()));
    render::SurfacePtr b(cairo_image_surface_create_from_png(en.c_str()));
    EXPECT_GT(PicturingShell::Differing(a.get(), b.get()), 300) << screen << " reads the same in both languages";
  }
}

}  // namespace
