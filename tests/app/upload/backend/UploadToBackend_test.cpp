// A play uploaded from the end panel to the reference backend through the app's cloud client: a backend that is
// down keeps the play, the next upload sends it, and a resend of the same record is not stored twice.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/cloud/CloudFunRequest.h"
#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "server/testing/LocalBackend.h"

namespace fs = std::filesystem;

namespace {

// Empty markers that stand in for real screens. Counting Menu objects is how a test learns that
// the end panel has finished.
class Menu : public engine::Component {};
class Again : public engine::Component {};

class UploadToBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    PW_Score::sportType = "Stepper";
    PW_Score::gameType = "PlaneWar";
    server::testing::LocalBackend::Options options;
    options.staticFiles = false;
    options.folderPrefix = "bx-upload-e2e-";
    backend = std::make_unique<server::testing::LocalBackend>(std::move(options));
    dir = backend->Dir();
    port = backend->Port();
    const auto signIn = backend->Service().Handle("/gameSignIn", R"({"userName":"player01","password":"secret-pw"})", "127.0.0.1");
    userId = signIn.body.value("_id", "");
    ASSERT_FALSE(userId.empty()) << signIn.body.dump();

    log.Capture();
    settings.Set("outboxFile", (dir / "outbox.json").string());
    prefs.SetString("_id", userId);
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->AddFrameHook([this] { http->Poll(); });
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<Menu>(); });
    reg.Register("Again", [](engine::GameObject& r) { r.AddComponent<Again>(); });
    reg.Register("PWUI_GameEnd", [](engine::GameObject& r) {
      auto& p = r.AddComponent<PWUI_GameEnd>();
      score::LayoutGameEndPanel(r, p);
      p.p_PlaneWare = r.scene().templates().Get("Again");
    });
  }
  void TearDown() override {
    scene.reset();
    http.reset();  // its kept-alive connections would hold the server's threads until they time out
    backend.reset();
    DeviceSingletons::Reset();
  }
  // Plays one game's worth of tallies into a panel and exits it; true once the menu is back.
  bool PlayAndExit(int32_t count, float seconds, int32_t score) {
    PW_Score::SportCount = count;
    PW_Score::SportTime = seconds;
    PW_Score::GameScore = score;
    scene->Instantiate("PWUI_GameEnd")->GetComponent<PWUI_GameEnd>()->OnExit();
    const size_t menus = scene->FindObjectsOfType<Menu>().size();
    return platform::testing::TickUntil(*scene, [&] { return scene->FindObjectsOfType<Menu>().size() > menus; });
  }
  std::vector<CloudSportData> Stored() {
    return backend->Store().QuerySportRecords(server::RecordQuery{userId, "Stepper", 0, INT64_MAX, 100});
  }
  std::string Live() const { return "http://127.0.0.1:" + std::to_string(port); }

  fs::path dir;
  std::unique_ptr<server::testing::LocalBackend> backend;
  int port = -1;
  std::string userId;

  // Declared before prefs and settings because both are constructed from it; members are
  // initialised in this order.
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<platform::CurlHttpClient> http = std::make_unique<platform::CurlHttpClient>();
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(UploadToBackend, APlayMadeWhileTheBackendIsDownArrivesOnceWithTheNextUpload) {
  settings.Set("cloudOrigin", "http://127.0.0.1:1");  // nothing listens there
  // The exit must succeed even though the upload cannot: the player gets the menu back and the
  // play stays in the outbox.
  ASSERT_TRUE(PlayAndExit(10, 30.7f, 2));
  auto& outbox = UploadOutboxAgent::Ensure(*scene).Outbox();
  ASSERT_EQ(outbox.Size(), 1u);
  EXPECT_TRUE(Stored().empty());

  settings.Set("cloudOrigin", Live());
  ASSERT_TRUE(PlayAndExit(12, 59.9f, 5));
  // The menu can be back before both records are sent, so the test waits for the outbox to empty
  // before it looks at the database.
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return outbox.Size() == 0; }));
  auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  // Sorting by count fixes the order, 10 before 12, whatever order the records arrived or are
  // returned in.
  std::sort(stored.begin(), stored.end(), [](auto& a, auto& b) { return a.sportData < b.sportData; });
  EXPECT_EQ(stored[0].sportData, 10);
  // Seconds are cut, not rounded: 30.7 is stored as 30 and 59.9 below as 59.
  EXPECT_EQ(stored[0].sportTime, 30);
  EXPECT_EQ(stored[0].gameData, 2);
  EXPECT_EQ(stored[1].sportData, 12);
  EXPECT_EQ(stored[1].sportTime, 59);
  EXPECT_EQ(stored[1].gameType, "PlaneWar");
}

TEST_F(UploadToBackend, SendingTheSameRecordAgainStoresItOnce) {
  settings.Set("cloudOrigin", Live());
  auto& agent = UploadOutboxAgent::Ensure(*scene);
  CloudSportData rec;
  rec.userid = userId;
  rec.sportType = "Stepper";
  rec.gameType = "PlaneWar";
  rec.sportData = 7;
  const std::string id = agent.Outbox().Add(CloudFunPath::gameAddSportData, rec.ToJson());
  const std::string body = wire::ToText(agent.Outbox().Find(id)->body);
  // The reply of the first send is lost on the way back; the app cannot tell and sends again.
  std::vector<std::string> replies;
  for (int i = 0; i < 2; ++i)
    agent.StartRoutine(agent.Transport().Post(CloudFunPath::gameAddSportData, body,
                                              [&](const std::string& r) { replies.push_back(r); }));
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return replies.size() == 2; }));
  EXPECT_NE(replies[0], "Error");
  EXPECT_NE(replies[1], "Error");
  EXPECT_EQ(Stored().size(), 1u);
}

}  // namespace
