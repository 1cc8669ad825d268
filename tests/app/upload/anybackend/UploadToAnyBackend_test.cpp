// The end panel's upload through the app's cloud client against a stub backend written here, one that answers
// "/gameAddSportData" the way any backend may: with anything, or with an HTTP error.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/device/DeviceSingletons.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/UploadKeptNotice.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "wire/CloudRecords.h"

namespace fs = std::filesystem;

namespace {

struct StubReply {
  int status = 200;
  std::string body;
  std::string retryAfter;
};

// A backend we did not write: one route, answers chosen by the test from the posted record.
class StubBackend {
 public:
  std::function<StubReply(const nlohmann::json& record)> answer = [](const nlohmann::json&) {
    return StubReply{200, R"({"id":"x"})", ""};
  };
  StubBackend() {
    server_.Post("/gameAddSportData", [this](const httplib::Request& req, httplib::Response& res) {
      const auto record = nlohmann::json::parse(req.body, nullptr, false);
      StubReply r;
      {
        std::lock_guard<std::mutex> lock(mu_);
        posts_.push_back(req.body);
        r = answer(record);
      }
      res.status = r.status;
      if (!r.retryAfter.empty()) res.set_header("Retry-After", r.retryAfter);
      if (!r.body.empty() || r.status != 204) res.set_content(r.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StubBackend() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Posts() {
    std::lock_guard<std::mutex> lock(mu_);
    return posts_;
  }
  // How many posts carried a record with this exercise count.
  int PostsOf(int sportData) {
    int n = 0;
    for (auto& p : Posts()) {
      auto j = nlohmann::json::parse(p, nullptr, false);
      n += j.is_object() && j.value("sportData", -1) == sportData;
    }
    return n;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::string> posts_;
  int port_ = 0;
};

class Menu : public engine::Component {};
class Again : public engine::Component {};

class UploadToAnyBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceSingletons::Reset();
    UI_Language::SelectEnglish();
    dir = fs::temp_directory_path() / ("bx-anybackend-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    log.Capture();
    settings.Set("outboxFile", (dir / "outbox.json").string());
    settings.Set("cloudOrigin", stub.Origin());
    prefs.SetString("_id", "user-1");
    MakeScene();
  }
  void MakeScene() {
    scene.reset();
    PW_Score::InitAll();
    PW_Score::sportType = "Stepper";
    PW_Score::gameType = "PlaneWar";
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
    http.reset();
    DeviceSingletons::Reset();
    UI_Language::SelectChinese();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  bool PlayAndExit(int32_t count) {
    PW_Score::SportCount = count;
    PW_Score::SportTime = 30.5f;
    PW_Score::GameScore = 4;
    scene->Instantiate("PWUI_GameEnd")->GetComponent<PWUI_GameEnd>()->OnExit();
    const size_t menus = scene->FindObjectsOfType<Menu>().size();
    return platform::testing::TickUntil(*scene, [&] { return scene->FindObjectsOfType<Menu>().size() > menus; });
  }
  static std::string FirstText(engine::GameObject& o) {
    for (auto* t : o.GetComponents<engine::Text>()) return t->text;
    for (auto* c : o.transform().Children())
      if (auto s = FirstText(c->gameObject()); !s.empty()) return s;
    return "";
  }
  // The newest notice's text ("" when there is none).
  std::string NoticeText() {
    engine::GameObject* notice = nullptr;
    for (auto* o : scene->FindObjectsOfType<engine::Text>())
      for (auto* p = &o->gameObject(); p; p = p->Parent())
        if (p->name == UploadKeptNotice::kObjectName && !p->IsDestroying()) notice = p;
    return notice ? FirstText(*notice) : "";
  }
  // Simulated time passes with nothing in flight, so no back-off is left unspent.
  void Idle(double simulatedSeconds) {
    for (double t = 0; t < simulatedSeconds; t += 1) scene->Tick(1);
  }
  UploadOutboxAgent& Agent() { return UploadOutboxAgent::Ensure(*scene); }
  std::string Dead() {
    std::ifstream in(Agent().Outbox().DeadLetterFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Puts plays with these exercise counts into the outbox, as earlier runs would have left them.
  void Waiting(std::initializer_list<int> counts) {
    UploadOutbox box(log, dir / "outbox.json");
    for (int c : counts) {
      CloudSportData r;
      r.userid = "user-1";
      r.sportData = c;
      box.Add(CloudFunPath::gameAddSportData, r.ToJson());
    }
  }

  StubBackend stub;
  fs::path dir;
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  std::unique_ptr<platform::CurlHttpClient> http = std::make_unique<platform::CurlHttpClient>();
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(UploadToAnyBackend, EveryAnswerTheFunctionAllowsDeliversThePlayExactlyOnce) {
  const StubReply shapes[] = {{200, "{}", ""},   {200, R"({"id":"rec-1"})", ""}, {200, "true", ""},
                              {200, "", ""},     {204, "", ""},                  {201, R"([{"ok":1}])", ""},
                              {200, " \n", ""},  {200, R"({"state":"add_success"})", ""}};
  int count = 100;
  for (const auto& shape : shapes) {
    ++count;
    stub.answer = [&](const nlohmann::json&) { return shape; };
    ASSERT_TRUE(PlayAndExit(count)) << shape.status << " " << shape.body;
    EXPECT_EQ(NoticeText(), UI_Language::UploadSent) << shape.body;
    EXPECT_EQ(Agent().Outbox().Size(), 0u) << shape.body;
    Idle(UploadOutboxAgent::kMaxBackoff * 2);
    EXPECT_EQ(stub.PostsOf(count), 1) << "sent once, not again: " << shape.status << " " << shape.body;
    EXPECT_FALSE(log.Contains("kept in the outbox")) << shape.body;
  }
  // What any backend is sent: the eight members in their order, then our client id.
  const auto first = nlohmann::ordered_json::parse(stub.Posts().front());
  std::vector<std::string> names;
  for (auto& [k, v] : first.items()) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"_id", "userid", "sportType", "gameType", "gameData", "sportData",
                                             "sportTime", "createTime", "clientId"}));
  EXPECT_EQ(first["_id"], "");
  EXPECT_EQ(first["createTime"], 0);
  EXPECT_EQ(first["sportTime"], 30);
  EXPECT_TRUE(log.Contains("delivered (answered 200, 14 bytes)"));
  EXPECT_TRUE(log.Contains("delivered (answered 204 with an empty body)"));
}

TEST_F(UploadToAnyBackend, WhatIsNotADeliveryKeepsThePlayAndTheNoticeSaysWhy) {
  struct Case {
    StubReply reply;
    std::string notice;
    std::string logged;
  } cases[] = {
      {{200, "<html>Please log in to the hotel network</html>", ""}, UI_Language::UploadNotAccepted, "that are not JSON"},
      {{302, "", ""}, UI_Language::UploadNotAccepted, "answered 302"},
      {{500, R"({"state":"add_success"})", ""}, UI_Language::UploadNotAccepted, "answered 500"},
      {{404, "", ""}, UI_Language::UploadWrongAddress, "answered 404"},
      {{429, "", "30"}, UI_Language::UploadNotAccepted, "answered 429"},
  };
  int count = 0;
  for (const auto& c : cases) {
    fs::remove(dir / "outbox.json");
    MakeScene();
    stub.answer = [&](const nlohmann::json&) { return c.reply; };
    ASSERT_TRUE(PlayAndExit(++count));
    EXPECT_EQ(NoticeText(), c.notice) << c.reply.status;
    EXPECT_EQ(Agent().Outbox().Size(), 1u) << c.reply.status;
    EXPECT_TRUE(log.Contains(c.logged)) << c.reply.status;
  }
  EXPECT_FALSE(log.Contains("unreachable"));
  // Nothing listening: then, and only then, the network is said to be unavailable.
  fs::remove(dir / "outbox.json");
  settings.Set("cloudOrigin", "http://127.0.0.1:1");
  MakeScene();
  ASSERT_TRUE(PlayAndExit(++count));
  EXPECT_EQ(NoticeText(), UI_Language::UploadKeptForLater);
  EXPECT_TRUE(log.Contains("no answer"));
}

TEST_F(UploadToAnyBackend, APoisonedPlayHoldsBackNoneOfTheOthers) {
  struct Case {
    int status;
    bool setAsideAtOnce;
  } cases[] = {{500, false}, {413, true}, {422, true}, {410, false}};
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Waiting({1, 2, 3, 4});
    stub.answer = [&](const nlohmann::json& r) {
      return r.value("sportData", 0) == 2 ? StubReply{c.status, R"({"error":"no"})", ""} : StubReply{200, "{}", ""};
    };
    const int before = stub.PostsOf(2), lastBefore = stub.PostsOf(4);
    MakeScene();
    Agent();
    ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return stub.PostsOf(4) > lastBefore && !Agent().IsFlushing(); }))
        << c.status;
    EXPECT_EQ(Agent().Outbox().Size(), c.setAsideAtOnce ? 0u : 1u) << c.status;
    EXPECT_EQ(stub.PostsOf(2) - before, 1) << c.status;
    EXPECT_TRUE(log.Contains("answered " + std::to_string(c.status))) << c.status;
    if (c.setAsideAtOnce) {
      const auto dead = nlohmann::json::parse(Dead());
      ASSERT_EQ(dead.size(), 1u) << c.status;
      EXPECT_EQ(dead[0]["body"]["sportData"], 2);
    } else {
      EXPECT_EQ(Agent().Outbox().Entries()[0].body["sportData"], 2);
      EXPECT_EQ(Agent().Outbox().Entries()[0].refusals, 1);
    }
  }
}

// The refusals before a record is set aside, at their exact boundary: the backend answers 500 to that record
// every time; it is sent kMaxRefusals times, kept until the last, and set aside once.
TEST_F(UploadToAnyBackend, AServerErrorEveryTimeSetsThePlayAsideAfterExactlyTheLimit) {
  Waiting({7});
  stub.answer = [](const nlohmann::json&) { return StubReply{503, "", ""}; };
  size_t keptAtLimitMinusOne = 0;
  Agent();
  ASSERT_TRUE(platform::testing::TickUntil(
      *scene,
      [&] {
        if (stub.PostsOf(7) == UploadOutboxAgent::kMaxRefusals - 1 && !Agent().IsSending(""))
          if (auto& e = Agent().Outbox().Entries(); !e.empty() && e[0].refusals == UploadOutboxAgent::kMaxRefusals - 1)
            keptAtLimitMinusOne = e.size();
        return Agent().Outbox().Size() == 0;
      },
      1.0));
  EXPECT_EQ(keptAtLimitMinusOne, 1u);
  EXPECT_EQ(stub.PostsOf(7), UploadOutboxAgent::kMaxRefusals);
  Idle(UploadOutboxAgent::kMaxBackoff * 2);
  EXPECT_EQ(stub.PostsOf(7), UploadOutboxAgent::kMaxRefusals) << "not sent again once set aside";
  const auto dead = nlohmann::json::parse(Dead());
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_NE(dead[0]["reason"].get<std::string>().find("answered 503"), std::string::npos);
  EXPECT_TRUE(log.Contains("may be wrong")) << "every record met the same 5xx";
}

TEST_F(UploadToAnyBackend, RetryAfterIsHonouredForTheWholeQueue) {
  Waiting({1, 2});
  int calls = 0;
  stub.answer = [&](const nlohmann::json&) {
    return ++calls == 1 ? StubReply{429, "", "120"} : StubReply{200, "{}", ""};
  };
  Agent();
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return stub.Posts().size() == 1 && !Agent().IsFlushing(); }, 0.5));
  const double refusedAt = scene->time().time;
  EXPECT_GE(Agent().QueueHeldUntil(), refusedAt + 119);
  ASSERT_TRUE(platform::testing::TickUntil(*scene, [&] { return Agent().Outbox().Size() == 0; }, 0.5));
  EXPECT_GE(scene->time().time - refusedAt, 119.0) << "nothing went out before the backend asked";
  EXPECT_EQ(stub.Posts().size(), 3u) << "the first again, then the second";
}

}  // namespace
