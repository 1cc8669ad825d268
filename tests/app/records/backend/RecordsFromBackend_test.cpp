// Records uploaded to the reference backend at known instants come back into the right local days of the
// week asked for, with the totals the screen prints.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "app/records/FixedCalendar.h"
#include "app/records/RecordsTemplates.h"
#include "app/records/ScoreLadder.h"
#include "app/records/ScorePanel.h"
#include "app/records/RecordsTestSupport.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "server/testing/LocalBackend.h"

namespace fs = std::filesystem;
using recordstest::Utc;

namespace {

class RecordsFromBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    UI_Language::SelectEnglish();
    server::testing::LocalBackend::Options options;
    options.staticFiles = false;
    options.folderPrefix = "bx-records-e2e-";
    backend = std::make_unique<server::testing::LocalBackend>(std::move(options));
    dir = backend->Dir();
    port = backend->Port();
    const auto signIn = backend->Service().Handle("/gameSignIn", R"({"userName":"runner01","password":"secret-pw"})", "127.0.0.1");
    userId = signIn.body.value("_id", "");
    ASSERT_FALSE(userId.empty()) << signIn.body.dump();

    log.Capture();
    settings.Set("cloudOrigin", "http://127.0.0.1:" + std::to_string(port));
    prefs.SetString("_id", userId);
    prefs.SetString("gameMode", "Stepper");
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(http.get());
    scene->services().Set<RecordsCalendar>(&calendar);
    scene->AddFrameHook([this] { http->Poll(); });
    records::RegisterTemplates(scene->templates());
  }
  void TearDown() override {
    scene.reset();
    http.reset();
    backend.reset();
    DeviceSingletons::Reset();
    UI_Language::SelectChinese();
  }
  // An upload the backend stamps with the given instant.
  void Upload(const char* utc, int seconds, const char* sport = "Stepper") {
    backend->clock.Set(Utc(utc));
    CloudSportData r;
    r.userid = userId;
    r.sportType = sport;
    r.gameType = "PlaneWar";
    r.sportTime = seconds;
    r.sportData = 10;
    r.gameData = 3;
    const auto reply = backend->Service().Handle("/gameAddSportData", r.ToText(), "127.0.0.1");
    ASSERT_EQ(reply.body.value("state", ""), "add_success") << reply.body.dump();
  }
  bool WaitAnswered() {
    return platform::testing::TickUntil(*scene, [&] { return panel->Status() != UI_Language::RecordsLoading; });
  }

  fs::path dir;
  std::unique_ptr<server::testing::LocalBackend> backend;
  int port = -1;
  std::string userId;

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  // Wednesday 6 March 2024, 13:00 in Berlin.
  FixedCalendar calendar{"Europe/Berlin", recordstest::At(Utc("2024-03-06 12:00:00.000"))};
  std::unique_ptr<platform::CurlHttpClient> http = std::make_unique<platform::CurlHttpClient>();
  std::unique_ptr<engine::Scene> scene;
  ScorePanel* panel = nullptr;
  ScoreLadder* ladder = nullptr;
};

TEST_F(RecordsFromBackend, ThisWeeksRecordsInTheirLocalDaysAndThePreviousWeekApart) {
  Upload("2024-03-03 23:30:00.000", 1800);  // Monday 00:30 in Berlin, still Sunday in UTC
  Upload("2024-03-06 07:00:00.000", 1800);
  Upload("2024-03-06 08:00:00.000", 900, "HandGrip");  // another device's
  Upload("2024-02-28 10:00:00.000", 600);              // the week before
  Upload("2024-03-10 22:59:59.999", 60);               // the week's last millisecond, Sunday 23:59:59.999 local

  engine::GameObject* root = scene->Instantiate("UI_Score");
  panel = root->Find("ScorePanel")->GetComponent<ScorePanel>();
  ladder = root->Find("ScoreLadder")->GetComponent<ScoreLadder>();
  ASSERT_TRUE(WaitAnswered());
  EXPECT_EQ(panel->Status(), "");
  // The week counts 1800 + 1800 + 60 = 3660 s, or 61 minutes, over three active days: 20.33 each.
  // Counting the HandGrip record would add 15 minutes, and the February one 10.
  EXPECT_EQ(panel->SumText("sportTime"), "time:61.00m");
  EXPECT_EQ(panel->MeanText("sportTime"), "time:20.33m/D");
  ASSERT_EQ(ladder->Values().size(), 7u);
  EXPECT_FLOAT_EQ(ladder->Values()[0], 30);  // Monday
  EXPECT_FLOAT_EQ(ladder->Values()[2], 30);  // Wednesday
  EXPECT_FLOAT_EQ(ladder->Values()[6], 1);   // Sunday

  ASSERT_TRUE(root->Find("ScorePanel/TimeSlect/Previous")->GetComponent<engine::Button>()->Click());
  ASSERT_TRUE(WaitAnswered());
  // The first upload has the UTC date 3 March, which looks like part of this week, but locally it
  // is Monday the 4th. A total of 10 minutes shows that it was not counted here as well.
  EXPECT_EQ(panel->PeriodText(), "Feb 26 ~ Mar 3");
  EXPECT_EQ(panel->SumText("sportTime"), "time:10.00m");
  EXPECT_FLOAT_EQ(ladder->Values()[2], 10);  // Wednesday 28 February
}

// A backend that holds more records of the period than one reply carries says so, and the screen does too
// rather than showing short sums as if they were whole.
TEST_F(RecordsFromBackend, ACutReplyIsSaidOnTheScreen) {
  server::testing::LocalBackend::Options options;
  options.staticFiles = false;
  options.storage = &backend->Store();
  options.settings.maxQueryRows = 2;
  server::testing::LocalBackend small(std::move(options));
  settings.Set("cloudOrigin", small.Origin());
  Upload("2024-03-04 07:00:00.000", 600);
  Upload("2024-03-05 07:00:00.000", 600);
  Upload("2024-03-06 07:00:00.000", 600);

  engine::GameObject* root = scene->Instantiate("UI_Score");
  panel = root->Find("ScorePanel")->GetComponent<ScorePanel>();
  ASSERT_TRUE(WaitAnswered());
  EXPECT_EQ(panel->Status(), UI_Language::RecordsCut);
  EXPECT_EQ(panel->SumText("sportTime"), "time:20.00m") << "the newest two";
}

}  // namespace
