#include "app/web/WebTest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/FakeHttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/RawSocketServer.h"
#include "platform/http/testing/StalledListener.h"
#include "platform/http/testing/SceneLoop.h"

namespace {

using platform::testing::ClosedPort;

using engine::LogLevel;
using platform::testing::LoopbackReply;
using platform::testing::LoopbackRequest;
using platform::testing::LoopbackServer;
using platform::testing::RawSocketServer;
using platform::testing::TickUntil;

// A menu-like screen with a child "WebTest", over whichever client the test installs.
class WebTestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log});
    UseClient(&http);
    engine::GameObject& menu = scene->CreateObject("Menu");
    runner = &menu.AddComponent<engine::Component>();
    web = &scene->CreateObject("WebTest", &menu).AddComponent<WebTest>();
    scene->Tick(0.01);
  }
  void TearDown() override { scene.reset(); }
  void UseClient(platform::HttpClient* client) { scene->services().Set<platform::HttpClient>(client); }
  std::function<void(const std::string&)> Collect() {
    return [this](const std::string& w) { words.push_back(w); };
  }
  bool LogHas(LogLevel level, const std::string& text) const {
    for (const auto& e : log.Captured())
      if (e.level == level && e.text == text) return true;
    return false;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& e : log.Captured()) out.push_back(e.text);
    return out;
  }

  LoopbackServer server;
  engine::Log log;
  platform::CurlHttpClient http;
  std::unique_ptr<engine::Scene> scene;
  engine::Component* runner = nullptr;
  WebTest* web = nullptr;
  std::vector<std::string> words;
};

class WebTestLive : public WebTestFixture {
 protected:
  void SetUp() override {
    WebTestFixture::SetUp();
    scene->AddFrameHook([this] { http.Poll(); });
  }
};

TEST_F(WebTestLive, AnswersAreSortedIntoOkAndFailWithTheirLogLines) {
  server.AddRedirectChain();
  struct Case {
    std::string path;
    int status;
    const char* word;
    std::string line;
  } cases[] = {
      {"/ok", 200, "ok", ""},
      {"/empty", 204, "ok", ""},
      {"/missing", 404, "fail", "HTTP 404 Not Found (状态码: 404)"},
      {"/broken", 500, "fail", "HTTP 500 Internal Server Error (状态码: 500)"},
      {"/hop/5", 0, "ok", ""},
      {"/hop/6", 0, "fail", "Redirect limit exceeded: more than 5 redirects (状态码: 302)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string body = c.status == 204 ? "" : "body";
    if (c.status)
      server.Route("GET", c.path, [c, body](const LoopbackRequest&) { return LoopbackReply{c.status, body}; });
    words.clear();
    const std::string url = server.Url(c.path);
    runner->StartRoutine(web->CheckLink(url, Collect(), 20));
    ASSERT_TRUE(TickUntil(*scene, [&] { return !words.empty(); }));
    scene->Tick(0.01);
    ASSERT_EQ(words, std::vector<std::string>{c.word});
    if (c.line.empty()) EXPECT_TRUE(LogHas(LogLevel::Info, "链接可用: " + url));
    else
      EXPECT_TRUE(LogHas(LogLevel::Error, "链接不可用: " + url + " - 错误: " + c.line)) << testing::PrintToString(Lines());
  }
}

TEST_F(WebTestLive, ProbeIdentifiesAsADesktopBrowser) {
  server.Route("GET", "/ua", [](const LoopbackRequest&) { return LoopbackReply{200, ""}; });
  runner->StartRoutine(web->CheckLink(server.Url("/ua"), Collect(), 20));
  ASSERT_TRUE(TickUntil(*scene, [&] { return !words.empty(); }));
  EXPECT_EQ(server.Requests().at(0).Header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/91.0.4472.124 Safari/537.36");
  EXPECT_EQ(server.Requests().at(0).method, "GET");
}

TEST_F(WebTestLive, NoConnectionIsAFailWithStatusZero) {
  const std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  runner->StartRoutine(web->CheckLink(url, Collect(), 20));
  ASSERT_TRUE(TickUntil(*scene, [&] { return !words.empty(); }));
  EXPECT_EQ(words, std::vector<std::string>{"fail"});
  bool found = false;
  for (const auto& e : log.Captured())
    found = found || (e.level == LogLevel::Error && e.text.starts_with("链接不可用: " + url + " - 错误: ") &&
                      e.text.ends_with("(状态码: 0)"));
  EXPECT_TRUE(found) << ::testing::PrintToString(Lines());
}

TEST_F(WebTestLive, SilentServerTimesOutOnFrameTimeAndTheRequestIsGivenUp) {
  RawSocketServer silent;
  const std::string url = silent.Origin() + "/feed";
  scene->Tick(0.125);
  runner->StartRoutine(web->CheckLink(url, Collect(), 0.5f));
  // Frames of 0.125 s, the starting one included: the limit is reached after four frames' time, and the word
  // comes on the fourth frame after the start.
  for (int i = 0; i < 3; ++i) scene->Tick(0.125);
  EXPECT_TRUE(words.empty());
  scene->Tick(0.125);
  ASSERT_EQ(words, std::vector<std::string>{"timeout"});
  EXPECT_TRUE(LogHas(LogLevel::Error, "链接请求超时: " + url));
  scene->Tick(0.125);
  EXPECT_EQ(http.InFlight(), 0u);
  EXPECT_EQ(words.size(), 1u);
}

TEST_F(WebTestLive, ZeroTimeoutAnswersTimeoutOnTheStartingFrame) {
  server.Route("GET", "/ok", [](const LoopbackRequest&) { return LoopbackReply{200, ""}; });
  runner->StartRoutine(web->CheckLink(server.Url("/ok"), Collect(), 0));
  EXPECT_EQ(words, std::vector<std::string>{"timeout"});
  scene->Tick(0.01);
  EXPECT_EQ(http.InFlight(), 0u);
}

TEST_F(WebTestFixture, NothingHappensUntilTheRoutineIsStarted) {
  platform::FakeHttpClient fake;
  UseClient(&fake);
  engine::Routine r = web->CheckLink("http://127.0.0.1:1/", Collect(), 1);
  scene->Tick(0.01);
  EXPECT_TRUE(fake.Sent().empty());
  EXPECT_FALSE(web->countFlag);
}

TEST_F(WebTestFixture, StopwatchAddsUpChecksThatEndInOnCheck) {
  platform::FakeHttpClient fake;
  fake.SetResponder([](const platform::HttpRequest&) { return platform::FakeHttpClient::Ok("page"); });
  UseClient(&fake);
  scene->AddFrameHook([&fake] { fake.Poll(); });
  auto onCheck = [this](const std::string& w) { web->OnCheck(w); };

  runner->StartRoutine(web->CheckLink("http://a.example/", onCheck, 5));
  EXPECT_TRUE(web->countFlag);
  scene->Tick(0.25);
  EXPECT_FALSE(web->countFlag);
  runner->StartRoutine(web->CheckLink("http://b.example/", onCheck, 5));
  scene->Tick(0.5);
  scene->Tick(0.5);  // stopped: adds nothing

  const std::vector<std::string> want = {"链接可用: http://a.example/", "ok", "time:0.25",
                                         "链接可用: http://b.example/", "ok", "time:0.75"};
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(web->time_c, 0.75f);
  ASSERT_EQ(fake.Sent().size(), 2u);
  EXPECT_EQ(fake.Sent()[0].maxRedirects, 5);
  EXPECT_FALSE(fake.Sent()[0].keepBody);
}

TEST_F(WebTestFixture, OtherSinkLeavesTheStopwatchRunning) {
  platform::FakeHttpClient fake;
  fake.SetResponder([](const platform::HttpRequest&) { return platform::FakeHttpClient::Ok(""); });
  UseClient(&fake);
  scene->AddFrameHook([&fake] { fake.Poll(); });
  runner->StartRoutine(web->CheckLink("http://a.example/", Collect(), 5));
  scene->Tick(0.5);
  scene->Tick(0.5);
  EXPECT_EQ(words, std::vector<std::string>{"ok"});
  EXPECT_TRUE(web->countFlag);
  EXPECT_EQ(web->time_c, 1.0f);
}

TEST_F(WebTestFixture, ReplyOnTheFrameTheTimeRunsOutCountsAsCompleted) {
  platform::FakeHttpClient fake;
  UseClient(&fake);
  runner->StartRoutine(web->CheckLink("http://a.example/", Collect(), 0.5f));
  scene->Tick(0.25);
  scene->Tick(0.25);  // elapsed reaches the limit here; the reply is looked at once more
  EXPECT_TRUE(words.empty());
  ASSERT_TRUE(fake.Reply(platform::FakeHttpClient::Ok("")));
  scene->Tick(0.25);
  EXPECT_EQ(words, std::vector<std::string>{"ok"});
}

TEST_F(WebTestFixture, ScreenDestroyedMidCheckReportsNothing) {
  platform::FakeHttpClient fake;
  UseClient(&fake);
  scene->AddFrameHook([&fake] { fake.Poll(); });
  runner->StartRoutine(web->CheckLink("http://a.example/", Collect(), 5));
  scene->Tick(0.1);
  runner->gameObject().Destroy();
  scene->Tick(0.1);
  scene->Tick(0.1);
  EXPECT_EQ(fake.Abandoned(), 1u);
  EXPECT_TRUE(words.empty());
}

TEST_F(WebTestFixture, WithoutHttpClientTheCheckFails) {
  UseClient(nullptr);
  runner->StartRoutine(web->CheckLink("http://a.example/", Collect(), 5));
  EXPECT_EQ(words, std::vector<std::string>{"fail"});
}

TEST(WebTestFloatText, ShortestTextThatReadsBack) {
  const std::pair<float, const char*> cases[] = {
      {0.f, "0"}, {3.f, "3"}, {0.5f, "0.5"}, {1.25f, "1.25"}, {0.1f, "0.1"}, {0.1f + 0.2f, "0.3"}, {12.34f, "12.34"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(WebTest::FloatText(v), text);
}

}  // namespace
