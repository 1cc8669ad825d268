// The road scene walks a new user from the start to today's records against the reference backend: each
// screen is reported in order, the plays reach the backend under the account the road made, and the totals
// printed last are the ones stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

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
#include "engine/Shell.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "server/Clock.h"
#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/OutboxMailer.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"

namespace fs = std::filesystem;

namespace {

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    UI_Language::SelectChinese();
    dir = fs::temp_directory_path() / ("bx-road-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    storage = std::make_unique<server::SqliteStorage>((dir / "cloud.db").string());
    mailer = std::make_unique<server::OutboxMailer>(dir / "mail", "test@localhost");
    server::ServiceSettings fast;
    fast.argon2 = server::Argon2Params::Fast();
    fast.WithoutRateLimits();
    service = std::make_unique<server::CloudService>(*storage, *mailer, clock, serverLog.Log(), fast);
    server::ServerSettings ss;
    ss.port = 0;
    ss.threads = 2;
    ss.accessLog = false;
    ss.staticDir = dir / "static";
    server::CloudServer::EnsureDefaultManifest(ss.staticDir, serverLog.Log());
    backend = std::make_unique<server::CloudServer>(*service, serverLog.Log(), ss);
    port = backend->Bind();
    ASSERT_GT(port, 0);
    listener = std::thread([this] { backend->Listen(); });

    log.Capture();
    settings.Set("device", "sim");
    settings.Set("simSeed", "7");
    settings.Set("pwSeed", "7");
    settings.Set("outboxFile", (dir / "outbox.json").string());
    settings.Set("cloudOrigin", "http://127.0.0.1:" + std::to_string(port));
    settings.Set("staticOrigin", "http://127.0.0.1:" + std::to_string(port));
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->AddFrameHook([this] { http->Poll(); });
    RegisterAppTemplates(scene->templates());
    DeviceLink::Ensure(*scene);
  }
  void TearDown() override {
    scene.reset();
    http.reset();
    if (backend) backend->Stop();
    if (listener.joinable()) listener.join();
    backend.reset();
    service.reset();
    storage.reset();
    DeviceSingletons::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Index of the first report at or after `from` that starts with `line`, or npos.
  size_t Find(const std::string& line, size_t from = 0) const {
    for (size_t i = from; i < shell.reports.size(); ++i)
      if (shell.reports[i].rfind(line, 0) == 0) return i;
    return std::string::npos;
  }

  fs::path dir;
  server::SystemClock clock;  // the road asks for today's records by the wall clock
  server::CapturedLog serverLog;
  std::unique_ptr<server::SqliteStorage> storage;
  std::unique_ptr<server::OutboxMailer> mailer;
  std::unique_ptr<server::CloudService> service;
  std::unique_ptr<server::CloudServer> backend;
  std::thread listener;
  int port = -1;

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  engine::RecordingShell shell;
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
  for (const char* line : {"UI_Agreement", "UI_Update: manifest version 2, no upgrade offered", "UI_SignIn",
                           "account: roaduser01", "UI_SportSlect", "UI_Blutooth", "BlutoothScan", "ButtonFun: VormekAnd_12", "gameMode: Stepper",
                           "UIG_ModeSlect", "UIG_Stepper", "PW_GameMain", "PWUI_GameEnd", "UIG_ModeSlect",
                           "UIG_Stepper", "UI_Score", "UI_Score this week:", "records today:"}) {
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
  const auto stored = storage->QuerySportRecords(server::RecordQuery{userId, "Stepper", 0, INT64_MAX, 100});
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
  backend->Stop();
  listener.join();
  backend.reset();
  engine::GameObject* road = scene->Instantiate("road");
  auto* driver = road->GetComponent<menus::RoadDriver>();
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return driver->Finished(); }, 0.01, 60));
  EXPECT_TRUE(driver->Failed());
  EXPECT_EQ(shell.reports.back().rfind("road stopped: the backend did not make the account 'roaduser01': ", 0), 0u)
      << shell.reports.back();
  EXPECT_TRUE(prefs.GetString("_id").empty());
}

}  // namespace
