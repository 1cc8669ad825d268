#pragma once
// A scene with the records screen on a scripted HTTP client, a fixed clock and zone, and a logged-in user.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "app/records/FixedCalendar.h"
#include "app/records/RecordsTemplates.h"
#include "app/records/ScoreLadder.h"
#include "app/records/ScorePanel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "platform/http/FakeHttpClient.h"
#include "app/records/RecordsTestSupport.h"

namespace recordstest {

struct PanelScene {
  explicit PanelScene(const std::string& nowUtc = "2024-03-06 12:00:00.000", const std::string& zone = "Europe/Berlin")
      : calendar(zone, At(Utc(nowUtc))) {
    DeviceSingletons::Reset();
    UI_Language::SelectEnglish();
    log.Capture();
    settings.Set("cloudOrigin", "http://127.0.0.1:9");
    prefs.SetString("_id", "user-1");
    prefs.SetString("gameMode", "Stepper");
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    scene->services().Set<RecordsCalendar>(&calendar);
    scene->AddFrameHook([this] { http.Poll(); });
    records::RegisterTemplates(scene->templates());
  }
  ~PanelScene() {
    // The scene goes first, so its components are gone before the device singletons are reset. The
    // singletons and the language outlive this struct and would otherwise carry over into the next
    // test.
    scene.reset();
    DeviceSingletons::Reset();
    UI_Language::SelectChinese();
  }
  // The first query goes out here, so prefs and device modes it should see must be set before this
  // call.
  void Open() {
    root = scene->Instantiate("UI_Score");
    panel = root->Find("ScorePanel")->GetComponent<ScorePanel>();
    ladder = root->Find("ScoreLadder")->GetComponent<ScoreLadder>();
    scene->Tick(0.016);
  }
  void Click(const std::string& path) {
    auto* o = root->Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->GetComponent<engine::Button>()->Click()) << path;
    scene->Tick(0.016);
  }
  // Completes the oldest request in flight with this body and lets the reply land.
  void Reply(const std::string& body) {
    ASSERT_TRUE(http.Reply(platform::FakeHttpClient::Ok(body)));
    scene->Tick(0.016);
  }
  nlohmann::json Body(size_t i) const { return nlohmann::json::parse(http.Sent().at(i).body); }
  // Each record has a count of 20 and a score of 5, so two records total 40 and 10 whatever their
  // times.
  static std::string Records(std::initializer_list<std::pair<const char*, int>> at) {
    nlohmann::json data = nlohmann::json::array();
    for (auto& [utc, seconds] : at)
      data.push_back({{"_id", "r"}, {"userid", "user-1"}, {"sportType", "Stepper"}, {"gameType", "PlaneWar"},
                      {"gameData", 5}, {"sportData", 20}, {"sportTime", seconds}, {"createTime", Utc(utc)}});
    return nlohmann::json{{"affectedDocs", data.size()}, {"data", data}}.dump();
  }

  // The order of these members matters: prefs and settings take the log when they are built, and
  // the scene is given pointers to the members above it.
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  platform::FakeHttpClient http;
  FixedCalendar calendar;
  std::unique_ptr<engine::Scene> scene;
  engine::GameObject* root = nullptr;
  ScorePanel* panel = nullptr;
  ScoreLadder* ladder = nullptr;
};

}  // namespace recordstest
